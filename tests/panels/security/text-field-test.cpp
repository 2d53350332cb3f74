// The security panel's entry fields on headless widgets: the edit rule while
// the user types, pastes and erases (width, filtering, Form C, the insertion
// point), the beginning and end of editing, and the set-up passes.

#include "panels/security/text-field.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/host/unicode-text.h"

namespace {

// The key of a row, not its title, decides the width of an entry. EntryField titles every row
// "Entry", yet the cases below stop secureName at 8, userName at 64, boxFileName at 30 and
// boxNumber at 9.
constexpr const char* kSecureName = "talverin.printers.770.secureName";
constexpr const char* kSecureKey = "talverin.printers.770.secureKey";
constexpr const char* kBoxFileName = "talverin.printers.770.boxFileName";
constexpr const char* kBoxNumber = "talverin.printers.770.boxNumber";
constexpr const char* kUserName = "talverin.printers.770.userName";

// `text` repeated `count` times.
std::string Repeat(const std::string& text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += text;
  }
  return out;
}

// One entry field of the panel with its value table row, set up as the panel
// sets its fields up and filled with `text`.
class EntryField {
 public:
  explicit EntryField(const char* key, bool secure = false, const std::string& text = "")
      : field(secure ? qv::ControlKind::SecureTextField : qv::ControlKind::TextField, "entry") {
    // Attaching has to come before the set-up, which hands the row and the width to the behaviour
    // it finds on the field.
    behaviour = qv::TextFieldAttach(&field);
    rows[0] = {&field, PanelItemEditText, key, "Entry", text, 0};
    QVTextFieldSetup(rows);
    // A text set from code is not taken as an edit and does not reach the behaviour, so the
    // behaviour is told separately. Row, field and behaviour then agree before the first gesture.
    field.setStringValue(text);
    behaviour->setOldValue(text);
  }
  // Row 0 points at this object's own field, and the behaviour points at row 0, so a copy would be
  // left with pointers into the object it was copied from.
  EntryField(const EntryField&) = delete;
  EntryField& operator=(const EntryField&) = delete;

  std::size_t insertionPoint() const { return field.selectedRange().location; }
  const std::optional<std::string>& value() const { return rows[0].value; }

  qv::HeadlessTextField field;
  PanelValueTableRow rows[2] = {{},
                                {nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0}};
  QVTextField* behaviour = nullptr;
};

// The two gestures meet the width rule differently. Typing is judged character by character:
// "56789" after "1234" keeps 5 to 8 and loses only the 9. A paste is one change: ten characters
// into an empty entry of width 8 leave it empty, not cut to eight.
enum class Gesture { Type, Paste };

// Positions count UTF-16 units, not characters or width: 32 supplementary ideographs end at 64,
// and an emoji typed after 29 letters ends at 31 although it adds only 1 to the width.
struct EditCase {
  const char* name;
  const char* key;
  std::string start;
  std::size_t at;  // the insertion point before the gesture
  Gesture gesture;
  std::string input;
  std::string text;       // the field's text afterwards, which is also the row's value
  std::size_t insertion;  // the insertion point afterwards
};

const std::string kKana = "\u30AB";
const std::string kIdeograph = "\u6F22";
const std::string kSupplementaryIdeograph = "\U00020B9F";

// Most cases sit right at a limit. Ideographs, Greek and Cyrillic count 2, so 32 of them fill
// userName's 64 and 15 fill boxFileName's 30, while Latin-1 letters count 1. An "e" with a
// combining acute pasted after 29 letters fits because composing comes before counting: 29 + 1 =
// 30, where two separate characters would make 31. Filtering also comes before counting:
// "12a3-4567890" loses "a" and "-", and of the ten digits left the tenth is undone. "x+y"z" pasted
// at 1 goes in as "xyz", which puts the insertion point at 1 + 3 = 4.
const EditCase kEditCases[] = {
    {"NinthCharacterOfTheIdIsUndone", kSecureName, "1234", 4, Gesture::Type, "56789", "12345678",
     8},
    {"PasteTooWideLeavesTheEntry", kSecureName, "", 0, Gesture::Paste, "abcdefghij", "", 0},
    {"KanaIntoSixCharactersIsFilteredOut", kSecureName, "abcdef", 6, Gesture::Type, kKana, "abcdef",
     6},
    {"KanaIntoSevenCharactersIsUndone", kSecureName, "abcdefg", 7, Gesture::Type, kKana, "abcdefg",
     7},
    {"KanaInsideIsUndoneAtItsPlace", kSecureName, "abcdefg", 2, Gesture::Type, kKana, "abcdefg", 2},
    {"UserNameTakes64Ascii", kUserName, "", 0, Gesture::Type, Repeat("a", 65), Repeat("a", 64), 64},
    {"UserNameTakes32Ideographs", kUserName, "", 0, Gesture::Type, Repeat(kIdeograph, 33),
     Repeat(kIdeograph, 32), 32},
    {"UserNameTakes32Greek", kUserName, "", 0, Gesture::Type, Repeat("\u03B1", 33),
     Repeat("\u03B1", 32), 32},
    {"BoxFileNameTakes30LatinOne", kBoxFileName, "", 0, Gesture::Type, Repeat("\u00E9", 31),
     Repeat("\u00E9", 30), 30},
    {"BoxFileNameTakes15Cyrillic", kBoxFileName, "", 0, Gesture::Type, Repeat("\u0416", 16),
     Repeat("\u0416", 15), 15},
    {"DecomposedAcuteIsComposed", kBoxFileName, "caf", 3, Gesture::Type, "e\u0301", "caf\u00E9", 4},
    {"DecomposedAcutePastedCountsOne", kBoxFileName, Repeat("a", 29), 29, Gesture::Paste, "e\u0301",
     Repeat("a", 29) + "\u00E9", 30},
    {"PlusIsRemoved", kBoxFileName, "abcdef", 3, Gesture::Type, "+", "abcdef", 3},
    {"QuoteIsRemoved", kUserName, "abcdef", 3, Gesture::Type, "\"", "abcdef", 3},
    {"CircumflexIsRemoved", kSecureKey, "abcdef", 0, Gesture::Type, "^", "abcdef", 0},
    {"PasteLosesItsFilteredCharacters", kSecureName, "ab", 1, Gesture::Paste, "x+y\"z", "axyzb", 4},
    {"BoxNumberTakesNineDigits", kBoxNumber, "", 0, Gesture::Type, "12a3-4567890", "123456789", 9},
    {"SupplementaryIdeographCountsTwo", kUserName, "", 0, Gesture::Type,
     Repeat(kSupplementaryIdeograph, 33), Repeat(kSupplementaryIdeograph, 32), 64},
    {"SupplementaryEmojiCountsOne", kBoxFileName, Repeat("a", 29), 29, Gesture::Type, "\U0001F600",
     Repeat("a", 29) + "\U0001F600", 31},
    {"SupplementaryOutOfAnAsciiEntry", kSecureName, "ab", 2, Gesture::Type, "\U0001F600", "ab", 2},
    {"MegabytePasteIsRefusedAtOnce", kUserName, "keep", 4, Gesture::Paste,
     std::string(1 << 20, 'x'), "keep", 4},
};

// Names a case in test output.
void PrintTo(const EditCase& edit, std::ostream* out) {
  *out << edit.name;
}

class EditRuleTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditRuleTest, KeepsWidthAndCharacters) {
  const EditCase& edit = GetParam();
  EntryField entry(edit.key, std::string(edit.key) == kSecureKey, edit.start);
  ASSERT_EQ(entry.field.userSelect({edit.at, 0}), qv::UserActionResult::Done);
  const qv::UserActionResult result = edit.gesture == Gesture::Type
                                          ? entry.field.userType(edit.input)
                                          : entry.field.userPaste(edit.input);
  // Done means that the gesture was carried out, not that the text changed: refused pastes and
  // filtered characters give it too.
  EXPECT_EQ(result, qv::UserActionResult::Done);
  EXPECT_EQ(entry.field.stringValue(), edit.text);
  EXPECT_EQ(entry.insertionPoint(), edit.insertion);
  EXPECT_EQ(entry.field.selectedRange().length, 0u);
  // The row's value is an optional, and an empty optional does not equal "", so cases that end
  // empty also require the row to hold a value.
  EXPECT_EQ(entry.value(), edit.text);
  EXPECT_EQ(entry.behaviour->lastAcceptedText(), edit.text);
}

INSTANTIATE_TEST_SUITE_P(Entries, EditRuleTest, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<EditCase>& info) {
                           // GoogleTest builds the test's name from this, so case names must be
                           // unique and made of letters and digits.
                           return std::string(info.param.name);
                         });

// This suite and the parameterized one share only their name. The table's cases run as
// Entries/EditRuleTest, while a plain TEST has no parameter to read.
TEST(EditRuleTest, ErasingIsAChangeLikeAnyOther) {
  // No selection is made here: the insertion point already stands at the end of the text, so the
  // first erasure takes the "c".
  EntryField entry(kSecureName, false, "abc");
  ASSERT_EQ(entry.field.userDeleteBackward(), qv::UserActionResult::Done);
  EXPECT_EQ(entry.value(), "ab");
  ASSERT_EQ(entry.field.userDeleteBackward(), qv::UserActionResult::Done);
  ASSERT_EQ(entry.field.userDeleteBackward(), qv::UserActionResult::Done);
  // The empty entry has width 0: it is accepted as it is.
  EXPECT_EQ(entry.field.stringValue(), "");
  EXPECT_EQ(entry.value(), "");
  EXPECT_EQ(entry.behaviour->lastAcceptedText(), "");
}

// Editing starts from the text the field shows, even when nobody told the
// field's behaviour of it: a change that is too wide falls back to that text.
TEST(EditRuleTest, EditingStartsFromTheShownText) {
  // The behaviour was last told "", and the eight characters are then set behind its back. Undoing
  // the ninth must bring back those eight; falling back to the recorded text would empty the
  // entry.
  EntryField entry(kSecureName);
  entry.field.setStringValue("12345678");
  ASSERT_EQ(entry.field.userType("9"), qv::UserActionResult::Done);
  EXPECT_EQ(entry.field.stringValue(), "12345678");
  EXPECT_EQ(entry.insertionPoint(), 8u);
}

// Ending the edit: an ordinary field shows its last accepted text again, a
// secure field keeps what it has.
TEST(EditRuleTest, EndingTheEditOfPlainAndSecureFields) {
  for (const bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "secure" : "plain");
    EntryField entry(secure ? kSecureKey : kSecureName, secure, "");
    int actions = 0;
    entry.field.setAction([&actions](qv::Control&) { ++actions; });
    ASSERT_EQ(entry.field.userType("ab1"), qv::UserActionResult::Done);
    // This replaces the shown text without an edit, so "ab1" stays the last accepted text and the
    // row's value. Only the ending tells the kinds apart: the plain field goes back to "ab1", the
    // secure one keeps "changed", and the row holds "ab1" for both.
    entry.field.setStringValue("changed");
    ASSERT_EQ(entry.field.userEndEditing(), qv::UserActionResult::Done);
    EXPECT_FALSE(entry.field.isEditing());
    // The count runs from before the typing, so typing and setting the text must not send the
    // action.
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(entry.field.stringValue(), secure ? "changed" : "ab1");
    EXPECT_EQ(entry.value(), "ab1");
  }
}

TEST(TextFieldSetupTest, RowsAndWidthsGoToTheEntryFieldsAndShownPasswordsHide) {
  qv::HeadlessTextField secureId(qv::ControlKind::TextField, "secureIDEditText");
  qv::HeadlessTextField securePassword(qv::ControlKind::SecureTextField, "securePasswordEditText");
  // This field and boxNumber cross kind and key: a password entry that shows its text, and a
  // secure field on an entry that is no password. Hiding must therefore depend on both.
  qv::HeadlessTextField userPassword(qv::ControlKind::TextField, "userPasswordEditText");
  qv::HeadlessTextField boxNumber(qv::ControlKind::SecureTextField, "boxNumberEditText");
  qv::HeadlessTextField label(qv::ControlKind::StaticText, "secureIDStaticText");
  for (qv::HeadlessTextField* field : {&secureId, &securePassword, &userPassword, &boxNumber}) {
    ASSERT_NE(qv::TextFieldAttach(field), nullptr);
  }
  EXPECT_EQ(qv::TextFieldAttach(&label), nullptr);
  // Attaching chooses the behaviour's class by the control's kind, so only the secure kind passes
  // this cast.
  EXPECT_EQ(dynamic_cast<QVSecureTextField*>(qv::TextFieldOf(&securePassword)),
            qv::TextFieldOf(&securePassword));
  EXPECT_EQ(dynamic_cast<QVSecureTextField*>(qv::TextFieldOf(&secureId)), nullptr);

  PanelValueTableRow table[] = {
      {&secureId, PanelItemEditText, kSecureName, "SecureID", std::nullopt, 0},
      {&securePassword, PanelItemEditText, kSecureKey, "SecurePass", std::nullopt, 0},
      {&userPassword, PanelItemEditText, "talverin.printers.770.userKey", "UserPass", std::nullopt,
       0},
      {&boxNumber, PanelItemEditText, kBoxNumber, "BoxNumber", std::nullopt, 0},
      {&label, PanelItemStaticText, nullptr, "SecureID", std::nullopt, 1},
      {nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0},
  };
  QVTextFieldSetup(table);
  QVTextFieldClassCheck(table);

  // Each behaviour gets its own row, not the start of the table; that row is where accepted edits
  // are stored.
  EXPECT_EQ(qv::TextFieldOf(&secureId)->table(), &table[0]);
  EXPECT_EQ(qv::TextFieldOf(&secureId)->maxLength(), 8);
  EXPECT_EQ(qv::TextFieldOf(&userPassword)->maxLength(), 32);
  EXPECT_EQ(qv::TextFieldOf(&boxNumber)->table(), &table[3]);
  EXPECT_EQ(qv::TextFieldOf(&boxNumber)->maxLength(), 9);
  // A password typed where it shows is not offered; a secure field is, and
  // so is a secure field on an entry that is not a password.
  EXPECT_TRUE(userPassword.isHidden());
  EXPECT_FALSE(securePassword.isHidden());
  EXPECT_FALSE(secureId.isHidden());
  EXPECT_FALSE(boxNumber.isHidden());
  EXPECT_FALSE(label.isHidden());
  // The passes must step over the label's row without giving it a behaviour.
  EXPECT_EQ(qv::TextFieldOf(&label), nullptr);
}

}  // namespace
