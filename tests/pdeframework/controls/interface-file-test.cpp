// Interface files: good ones connect fields and actions; bad ones connect
// nothing and say why in the log.

#include "pdeframework/controls/interface-file.h"

#include <gtest/gtest.h>

#include "pdeframework/context/system-log.h"

namespace qv {
namespace {

// Loads interface files into an owner and checks its fields, its actions and the log. The loader
// offers named objects to connectOutlet, asks actionNamed for handlers and hands the roots to
// adoptTopLevelObjects. A file that cannot be parsed or is invalid leaves the owner untouched,
// while an unknown handler or a field of the wrong kind costs only that one connection.
const std::string kUi = std::string(QV_FIXTURES) + "/ui/";

// An owner with a few fields and one action.
class Owner : public NibOwner {
 public:
  // The table is tied to the fields themselves, so a later connect by name fills the matching
  // pointer.
  Owner() {
    outlets_.add("pdeView", pdeView)
        .add("nameEditText", nameEditText)
        .add("mixedCheckBox", mixedCheckBox)
        .add("emptyPopUp", emptyPopUp)
        .add("looseEditText", looseEditText);
  }
  bool connectOutlet(std::string_view name, Control& object) override {
    return outlets_.connect(name, object);
  }
  ControlAction actionNamed(std::string_view handler) override {
    if (handler == "OwnerAction") {
      // The action captures this owner, so it must not run after the owner is gone; the owner
      // holds the controls in topLevel, which ties their lifetimes together.
      return [this](Control&) { ++actions; };
    }
    // An empty action tells the loader that the name is unknown; it logs that and leaves the
    // control without an action.
    return nullptr;
  }
  void adoptTopLevelObjects(std::vector<std::unique_ptr<Control>> objects) override {
    topLevel = std::move(objects);
  }

  View* pdeView = nullptr;
  TextField* nameEditText = nullptr;
  CheckBox* mixedCheckBox = nullptr;
  PopUpButton* emptyPopUp = nullptr;
  TextField* looseEditText = nullptr;
  // Owns the control trees; the plain pointers above only point into them and dangle once this is
  // cleared.
  std::vector<std::unique_ptr<Control>> topLevel;
  int actions = 0;

 private:
  OutletTable outlets_;
};

class InterfaceFileTest : public testing::Test {
 protected:
  // Keeps the expected complaints out of the test output. The log is shared by the process, so
  // TearDown has to switch it back on for other tests.
  void SetUp() override { SystemLog::shared().setStandardErrorEnabled(false); }
  void TearDown() override { SystemLog::shared().setStandardErrorEnabled(true); }
};

TEST_F(InterfaceFileTest, BadFilesConnectNothing) {
  struct Case {
    const char* file;
    const char* logged;
  };
  const Case cases[] = {
      {"malformed.ui", "not well formed: line"},
      {"duplicate-id.ui", "two objects have the id nameEditText"},
      {"no-class.ui", "an object has no class"},
      {"not-interface.ui", "the root element is not <interface>"},
      {"missing.ui", "cannot be read"},
  };
  for (const Case& c : cases) {
    Owner owner;
    // A new capture for each file makes the count below exact: one bad file gives one message, not
    // a chain of follow-up errors.
    LogCapture log;
    EXPECT_FALSE(LoadInterfaceFile(kUi + c.file, owner)) << c.file;
    EXPECT_EQ(owner.pdeView, nullptr) << c.file;
    EXPECT_EQ(owner.nameEditText, nullptr) << c.file;
    EXPECT_TRUE(owner.topLevel.empty()) << c.file;
    ASSERT_EQ(log.messages().size(), 1u) << c.file;
    EXPECT_NE(log.messages()[0].find(c.logged), std::string::npos) << log.messages()[0];
  }
}

TEST_F(InterfaceFileTest, UnknownHandlerIsLoggedAndTheRestLoads) {
  Owner owner;
  LogCapture log;
  ASSERT_TRUE(LoadInterfaceFile(kUi + "unknown-handler.ui", owner));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].find("has no handler NoSuchAction"), std::string::npos);

  ASSERT_NE(owner.mixedCheckBox, nullptr);
  EXPECT_EQ(owner.mixedCheckBox->state(), NSMixedState);
  EXPECT_EQ(owner.mixedCheckBox->title(), "Staple");
  EXPECT_FALSE(owner.mixedCheckBox->hasAction());
  ASSERT_NE(owner.emptyPopUp, nullptr);
  EXPECT_EQ(owner.emptyPopUp->indexOfSelectedItem(), 0);  // "active" out of range: unchanged
  EXPECT_EQ(owner.emptyPopUp->itemAtIndex(0)->representedObject(), std::nullopt);
  ASSERT_NE(owner.looseEditText, nullptr);
  EXPECT_EQ(owner.looseEditText->stringValue(), "loose");
  // This entry lies outside any view, so it has no superview and is handed over as one of the two
  // top-level objects.
  EXPECT_EQ(owner.looseEditText->superview(), nullptr);
  EXPECT_EQ(owner.topLevel.size(), 2u);
  EXPECT_EQ(owner.nameEditText, nullptr);  // no such object
}

TEST_F(InterfaceFileTest, FieldOfAnotherKindStaysUnconnected) {
  // The test plug-in's file: its "nameEditText" is an entry, and this owner's
  // "pdeView" a view; a check box field cannot take the entry.
  class CheckBoxOwner : public Owner {
   public:
    bool connectOutlet(std::string_view name, Control& object) override {
      if (name == "nameEditText") {
        // Takes this name before the base class sees it; otherwise Owner's text field would accept
        // the entry and there would be no mismatch.
        return table.connect(name, object);
      }
      return Owner::connectOutlet(name, object);
    }
    CheckBox* wrong = nullptr;
    // The add call returns the temporary table by reference, so its contents are moved out before
    // the temporary ends.
    OutletTable table = std::move(OutletTable().add("nameEditText", wrong));
  };
  CheckBoxOwner owner;
  LogCapture log;
  // The mismatch is logged, yet loading succeeds and the view is still connected with its
  // controls.
  ASSERT_TRUE(LoadInterfaceFile(std::string(QV_FIXTURES) + "/test-plugin/TestPane.ui", owner));
  EXPECT_EQ(owner.wrong, nullptr);
  EXPECT_TRUE(log.contains(
      "interface file: object nameEditText is a textfield, which its field cannot hold"));
  ASSERT_NE(owner.pdeView, nullptr);
  EXPECT_EQ(owner.pdeView->allControls().size(), 7u);
}

}  // namespace
}  // namespace qv
