// The headless text fields: text, colour, selection, and the user's editing
// with the field editor and the three editing callbacks.

#include "pdeframework/controls/headless-text-field.h"

#include <gtest/gtest.h>

#include "pdeframework/host/unicode-text.h"

namespace qv {
namespace {

// Records the callbacks it gets, answering as told.
class RecordingDelegate : public TextFieldDelegate {
 public:
  // This is asked before the first edit goes in, so the event carries the old text: typing "c"
  // into "ab" records "begin:ab".
  bool textShouldBeginEditing(TextField& field, FieldEditor& editor) override {
    EXPECT_EQ(&editor.field(), &field);
    events.push_back("begin:" + editor.string());
    return allowBegin;
  }
  void textDidChange(TextField& field) override {
    events.push_back("change:" + field.stringValue());
  }
  bool textShouldEndEditing(TextField& field, FieldEditor&) override {
    events.push_back("end:" + field.stringValue());
    return allowEnd;
  }
  std::vector<std::string> events;
  bool allowBegin = true;
  bool allowEnd = true;
};

// A delegate that undoes any change making the text longer than `max`
// characters, putting the insertion point back where the change went.
class MaxLengthDelegate : public TextFieldDelegate {
 public:
  // The limit is compared with UTF16Length, so it counts UTF-16 units: a character such as U+20000
  // uses up two of them.
  explicit MaxLengthDelegate(std::size_t max) : max_(max) {}
  bool textShouldBeginEditing(TextField& field, FieldEditor&) override {
    // The text at the start of editing is the first accepted one, so a first change that is too
    // long has something to go back to.
    accepted_ = field.stringValue();
    return true;
  }
  void textDidChange(TextField& field) override {
    const std::string text = field.stringValue();
    if (UTF16Length(text) > max_) {
      // The insertion point stands behind the new text, so taking off the net growth leads back.
      // With "Z" typed at 4 in "abcdefgh", the text has 9 units, the growth is 1 and the point is
      // 5, which gives 4.
      const std::size_t grown = UTF16Length(text) - UTF16Length(accepted_);
      const std::size_t at = field.selectedRange().location;
      // The text must go back before the selection is set, because setting the text moves the
      // insertion point to its end.
      field.setStringValue(accepted_);
      field.setSelectedRange({at - grown, 0});
      return;
    }
    accepted_ = text;
  }

 private:
  std::size_t max_;
  std::string accepted_;
};

TEST(TextFieldTest, KindsAndProgrammaticState) {
  HeadlessTextField label(ControlKind::StaticText, "boxTitleStaticText");
  HeadlessTextField entry(ControlKind::TextField);
  HeadlessTextField secure(ControlKind::SecureTextField);
  EXPECT_FALSE(label.isEditable());
  EXPECT_TRUE(entry.isEditable());
  EXPECT_TRUE(secure.isSecure());
  // A kind that is no text field is turned into a plain TextField rather than refused.
  EXPECT_EQ(HeadlessTextField(ControlKind::CheckBox).kind(), ControlKind::TextField);

  label.setTextColor(TextColor::Gray);
  EXPECT_EQ(label.textColor(), TextColor::Gray);
  EXPECT_TRUE(label.isEnabled());  // graying does not disable

  entry.setStringValue("Zoë");
  EXPECT_EQ(entry.stringValue(), "Zoë");
  // Ranges count UTF-16 units, not bytes: "Zoë" takes four bytes in UTF-8, but its end is at 3.
  EXPECT_EQ(entry.selectedRange(), (TextRange{3, 0}));
  // A range is cut to fit the text. From location 1 only 2 of the 10 units exist, which gives {1,
  // 2}; location 9 lies past the end, so it becomes the empty range at 3.
  entry.setSelectedRange({1, 10});
  EXPECT_EQ(entry.selectedRange(), (TextRange{1, 2}));
  entry.setSelectedRange({9, 1});
  EXPECT_EQ(entry.selectedRange(), (TextRange{3, 0}));
  EXPECT_FALSE(entry.abortEditing());
}

TEST(TextFieldTest, IntValueReadsTheLeadingInteger) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading spaces and a sign are accepted, and reading stops at the first character that is no
  // digit, so "12ab" gives 12. Text without a leading number gives 0, and a number too large for
  // an int stops at the nearest limit instead of wrapping.
  const Case cases[] = {{"007", 7},
                        {"0", 0},
                        {"000", 0},
                        {"abc", 0},
                        {"12ab", 12},
                        {"  -4", -4},
                        {"+9", 9},
                        {"", 0},
                        {"99999999999", 2147483647},
                        {"-99999999999", -2147483648}};
  HeadlessTextField field(ControlKind::TextField);
  for (const Case& c : cases) {
    field.setStringValue(c.text);
    EXPECT_EQ(field.intValue(), c.value) << c.text;
  }
  field.setIntValue(-12);
  EXPECT_EQ(field.stringValue(), "-12");
}

TEST(TextFieldTest, EditingCallsTheDelegateInOrder) {
  HeadlessTextField field(ControlKind::TextField, "secureIDEditText");
  field.setStringValue("ab");
  auto owned = std::make_unique<RecordingDelegate>();
  // The field owns the delegate once it is moved in, so this pointer is good for as long as the
  // field keeps it.
  RecordingDelegate* delegate = owned.get();
  field.setDelegate(std::move(owned));
  int actions = 0;
  field.setAction([&](Control&) { ++actions; });

  // The typed text goes in one character at a time, so this single call causes two change events.
  // A paste goes in as a whole and causes one.
  EXPECT_EQ(field.userType("c\xF0\xA0\x80\x80"), UserActionResult::Done);  // c, then U+20000
  EXPECT_TRUE(field.isEditing());
  ASSERT_NE(field.currentEditor(), nullptr);
  // The position is 5 because a, b and c take one unit each and U+20000 takes a surrogate pair.
  EXPECT_EQ(field.currentEditor()->selectedRange(), (TextRange{5, 0}));
  EXPECT_EQ(field.userDeleteBackward(), UserActionResult::Done);  // the whole pair
  EXPECT_EQ(field.userSelect({0, 1}), UserActionResult::Done);
  // The selected "a" of "abc" is replaced, giving "XYbc". Deleting forward from the start then
  // removes the "X" and leaves "Ybc".
  EXPECT_EQ(field.userPaste("XY"), UserActionResult::Done);
  EXPECT_EQ(field.userSelect({0, 0}), UserActionResult::Done);
  EXPECT_EQ(field.userDeleteForward(), UserActionResult::Done);
  EXPECT_EQ(field.userEndEditing(), UserActionResult::Done);

  // The begin callback comes once, before the first change, however many edits follow. Moving the
  // selection adds no event.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"begin:ab", "change:abc", "change:abc\xF0\xA0\x80\x80",
                                      "change:abc", "change:XYbc", "change:Ybc", "end:Ybc"}));
  // The action belongs to the end of editing, so the four edits together send just one.
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(field.isEditing());
  EXPECT_EQ(field.currentEditor(), nullptr);
  EXPECT_EQ(field.userEndEditing(), UserActionResult::IgnoredNotEditing);
}

TEST(TextFieldTest, DelegateMayRefuseToBeginOrEnd) {
  HeadlessTextField field(ControlKind::SecureTextField);
  auto owned = std::make_unique<RecordingDelegate>();
  RecordingDelegate* delegate = owned.get();
  field.setDelegate(std::move(owned));
  int actions = 0;
  field.setAction([&](Control&) { ++actions; });

  delegate->allowBegin = false;
  EXPECT_EQ(field.userType("x"), UserActionResult::Refused);
  EXPECT_EQ(field.stringValue(), "");

  delegate->allowBegin = true;
  delegate->allowEnd = false;
  EXPECT_EQ(field.userType("x"), UserActionResult::Done);
  // A refused end leaves the field in editing and sends no action, so the user can go on
  // correcting the text.
  EXPECT_EQ(field.userEndEditing(), UserActionResult::Refused);
  EXPECT_TRUE(field.isEditing());
  // Aborting ends the editing without asking the delegate, which still refuses. That is why the
  // last event below is the one from the refused attempt and the action count stays 0.
  EXPECT_TRUE(field.abortEditing());  // no callback, text kept
  EXPECT_EQ(field.stringValue(), "x");
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(delegate->events.back(), "end:x");
}

TEST(TextFieldTest, DisabledHiddenAndStaticFieldsIgnoreTheUser) {
  HeadlessTextField label(ControlKind::StaticText);
  EXPECT_EQ(label.userType("x"), UserActionResult::IgnoredNotEditable);
  HeadlessTextField field(ControlKind::TextField);
  field.setEnabled(false);
  EXPECT_EQ(field.userType("x"), UserActionResult::IgnoredDisabled);
  EXPECT_EQ(field.userPaste("x"), UserActionResult::IgnoredDisabled);
  // The field is enabled again before it is hidden, so the next result can come only from the
  // hiding.
  field.setEnabled(true);
  field.setHidden(true);
  EXPECT_EQ(field.userBeginEditing(), UserActionResult::IgnoredHidden);
  EXPECT_EQ(field.stringValue(), "");
  EXPECT_FALSE(field.isEditing());
}

TEST(TextFieldTest, CallbacksCanUndoAnOverlongChange) {
  HeadlessTextField field(ControlKind::TextField);
  // The limit equals the length of the starting text, so any net growth is undone.
  field.setDelegate(std::make_unique<MaxLengthDelegate>(8));
  field.setStringValue("abcdefgh");

  // A ninth character typed in the middle is undone; the insertion point goes
  // back to where it went.
  ASSERT_EQ(field.userSelect({4, 0}), UserActionResult::Done);
  EXPECT_EQ(field.userType("Z"), UserActionResult::Done);
  EXPECT_EQ(field.stringValue(), "abcdefgh");
  EXPECT_EQ(field.selectedRange(), (TextRange{4, 0}));

  // A paste that makes it too long is undone as a whole.
  ASSERT_EQ(field.userSelect({0, 2}), UserActionResult::Done);
  // Replacing "ab" with "1234" makes 8 - 2 + 4 = 10 units. The growth is 2 and the insertion point
  // is 4, so it goes back to 2, the end of the former selection; the selection itself is not
  // restored.
  EXPECT_EQ(field.userPaste("1234"), UserActionResult::Done);
  EXPECT_EQ(field.stringValue(), "abcdefgh");
  EXPECT_EQ(field.selectedRange(), (TextRange{2, 0}));
}

}  // namespace
}  // namespace qv
