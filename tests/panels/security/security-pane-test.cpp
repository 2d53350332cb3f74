// The security panel loaded from its bundle as the print dialog loads it, on
// headless widgets: its tables, the enabling rules at each job handling, the
// summary, the entries remembered encoded in the model dictionary, the
// print-time and leave-time checks with their alerts, two queues, restoring,
// stored entries that do not decode, and a password field of the wrong class.

#include "panels/security/security-pane.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "panels/support/panel-host.h"
#include "panels/support/panel-probe.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/unicode-text.h"
#include "pdeframework/host/user-info.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"

namespace qvtest {
namespace {

// Names the model dictionary the tests read through host.modelValue and write through host.model.
// WaitMode and the two check box keywords are stored there in plain text; the entry fields are
// stored under the longer keys below.
constexpr const char* kModel = "770";
// The name, ID and number keys hold the text as two hexadecimal digits per byte, so an ID of 1234
// is stored as 31323334. The two password keys hold enciphered text of 288 characters instead.
constexpr const char* kSecureName = "talverin.printers.770.secureName";
constexpr const char* kSecureKey = "talverin.printers.770.secureKey";
constexpr const char* kBoxFileName = "talverin.printers.770.boxFileName";
constexpr const char* kBoxNumber = "talverin.printers.770.boxNumber";
constexpr const char* kUserName = "talverin.printers.770.userName";
constexpr const char* kUserKey = "talverin.printers.770.userKey";

// The order matters: EnabledEntries walks this table, and its result is compared as a whole list
// with expectations written in the same order.
const char* const kEntryFields[] = {
    "secureIDEditText", "securePasswordEditText", "boxFileNameEditText", "boxNumberEditText",
    "userNameEditText", "userPasswordEditText",   "sectionNameEditText", "sectionPasswordEditText",
};
// BlackLabels depends on this order in the same way. The secure print and box groups start with a
// title label, which turns black together with the labels of its entries.
const char* const kGroupLabels[] = {
    "secureTitleStaticText",     "secureIDStaticText",     "securePasswordStaticText",
    "boxTitleStaticText",        "boxFileNameStaticText",  "boxNumberStaticText",
    "userNameStaticText",        "userPasswordStaticText", "sectionNameStaticText",
    "sectionPasswordStaticText",
};

// Asking for the headless class gives the tests userType, userEndEditing and isEditing, which
// stand in for the person at the keyboard.
qv::HeadlessTextField* Entry(PDEPanel& panel, const std::string& name) {
  return Field<qv::HeadlessTextField>(panel, name);
}

// `text` repeated `count` times.
std::string Repeat(const std::string& text, std::size_t count) {
  // A count of 0 gives the empty string; "3a" repeated 50 times gives 100 characters.
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += text;
  }
  return out;
}

// The user types into an entry field and presses Return.
void TypeAndCommit(PDEPanel& panel, const std::string& name, const std::string& text) {
  // The callers first pick the job handling or set the check box that enables the field. A failed
  // ASSERT here ends only this helper: the failure is recorded, but the calling test goes on.
  qv::HeadlessTextField* field = Entry(panel, name);
  ASSERT_EQ(field->userType(text), qv::UserActionResult::Done) << name;
  // Typing alone leaves the editing open; ending it is what brings the text into the model
  // dictionary and the summary.
  ASSERT_EQ(field->userEndEditing(), qv::UserActionResult::Done) << name;
}

// The user picks a job handling by its choice keyword.
void PickJobHandling(PDEPanel& panel, const std::string& choice) {
  // The choice is the keyword, such as "secure", not the title the user reads, such as "Secure
  // Print".
  ASSERT_EQ(UserSelect(PopUp(panel, "waitModePopUp"), choice), qv::UserActionResult::Done)
      << choice;
}

// The user sets a check box.
void Check(PDEPanel& panel, const std::string& name, bool on) {
  ASSERT_EQ(CheckBoxField(panel, name)->userSetChecked(on), qv::UserActionResult::Done) << name;
}

// The entry fields enabled, in panel order.
std::vector<std::string> EnabledEntries(PDEPanel& panel) {
  // The result follows the table and not the order in which fields were enabled. Comparing the
  // whole list makes a field that is wrongly enabled fail the test just as a missing one does.
  std::vector<std::string> enabled;
  for (const char* name : kEntryFields) {
    if (Entry(panel, name)->isEnabled()) {
      enabled.push_back(name);
    }
  }
  return enabled;
}

// The group labels shown black, in panel order.
std::vector<std::string> BlackLabels(PDEPanel& panel) {
  std::vector<std::string> black;
  for (const char* name : kGroupLabels) {
    // A label in any other colour, such as the gray of a switched-off group, is left out.
    if (Label(panel, name)->textColor() == qv::TextColor::Black) {
      black.push_back(name);
    }
  }
  return black;
}

// The summary's display order.
std::vector<std::string> SummaryOrder(PDEPanel& panel) {
  std::vector<std::string> order;
  const qv::ArrayRef array = panel.summaryInfo()->get("Summary Display Order").asArray();
  // If the summary has no display order, the loop runs over an empty list, so the comparison in
  // the test fails instead of a null array being followed.
  for (const qv::Value& title : array ? array->items() : std::vector<qv::Value>{}) {
    // A title that is not a string becomes "?", which keeps its place in the list and shows up in
    // the failed comparison.
    order.push_back(title.stringValue().value_or("?"));
  }
  return order;
}

// The alerts shown since the last call, each its message text.
std::vector<std::string> TakeAlerts() {
  std::vector<std::string> texts;
  // The alerts are kept by the process-wide platform object and not by the panel, so a test that
  // counts them must take the earlier ones first.
  for (const qv::AlertRecord& alert : qv::PlatformProcess::current().takeShownAlerts()) {
    texts.push_back(alert.messageText);
  }
  return texts;
}

// The sample key configuration the tests run with.
const qv::KeyConfig& SampleKeys() {
  // Loaded on the first call and kept until the program ends, so the returned reference stays
  // valid for each caller.
  static const qv::KeyConfigResult loaded = qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
  EXPECT_TRUE(loaded.config.has_value()) << loaded.error;
  return *loaded.config;
}

// Whether a text has the form of an enciphered value: 72 groups "3h3l".
bool IsEncipheredValue(const std::string& text) {
  // Each group is four characters, so the whole value has 72 * 4 = 288. regex_match must cover the
  // entire text: one character too many, or a plain letter such as "p", makes it fail.
  static const std::regex kForm("(3[0-9a-f]3[0-9a-f]){72}");
  return std::regex_match(text, kForm);
}

// Fixture for the plain tests here and, through PrintCheckTest, for the parameterised ones.
// googletest builds a new one for each test, so platform_ is made before the test body and
// destroyed after it.
class SecurityPaneTest : public testing::Test {
 protected:
  // Drops alerts an earlier test left behind, which would otherwise be counted in this one.
  // Members are built before the constructor body runs, so platform_ is already in place here.
  SecurityPaneTest() { TakeAlerts(); }
  QuietEnglishPlatform platform_;
};

// Uses ProbedPanel and not a plain PDEPanel, because the control table and the key rows are read
// straight from SecurityPane.
TEST_F(SecurityPaneTest, TablesAndKeys) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  ProbedPanel<SecurityPane> panel(host, kSecurityBundle);
  ASSERT_TRUE(panel.made());

  // Listed in table order, since the loop below compares record i with row i.
  const std::pair<std::int32_t, const char*> records[] = {
      {400, "waitModePopUp"},
      {401, "userAuthenticationCheckBox"},
      {402, "sectionManagementCheckBox"},
      {450, "waitModeStaticText"},
  };
  CTbl* table = panel->controlTable();
  // An ASSERT, because the loop reads four records by index and must not start on a shorter table.
  ASSERT_EQ(PDEControlDataTblGetCount(table), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PDEControlDataID(PDEControlDataGetByIndex(table, i)), records[i].first);
    EXPECT_EQ(RecordControlName(PDEControlDataGetByIndex(table, i)), records[i].second);
  }

  ASSERT_EQ(panel->keyRows(), 3);
  EXPECT_STREQ(panel->keys()[0].keyword, "WaitMode");
  // Guards the next line, which follows the pointer.
  ASSERT_NE(panel->keys()[0].related, nullptr);
  // 450 is the ID of waitModeStaticText in the records above, so this ties the WaitMode row to the
  // label of its pop-up. The QVAuthentication row has no related controls.
  EXPECT_EQ(panel->keys()[0].related->ids[0], 450);
  EXPECT_STREQ(panel->keys()[1].keyword, "QVAuthentication");
  EXPECT_EQ(panel->keys()[1].related, nullptr);
  EXPECT_STREQ(panel->keys()[2].keyword, "QVSectionManagement");
  // Row 3 lies just past the three counted rows: it is the end marker, recognised by its empty
  // keyword.
  EXPECT_EQ(panel->keys()[3].keyword[0], '\0');

  // The three keywords of the key rows come first, then one for each entry field, in the order of
  // kEntryFields.
  EXPECT_EQ(panel->supportedPPDOptionKeys(),
            (std::vector<std::string>{"WaitMode", "QVAuthentication", "QVSectionManagement",
                                      "SecureID", "SecurePass", "BoxFileName", "BoxNumber",
                                      "UserName", "UserPass", "SectionName", "SectionPass"}));
  EXPECT_EQ(panel->panelKind(), "talverin.print.pde.770.Security");
}

TEST_F(SecurityPaneTest, ControlsAreFilledFromThePPDAndTheStrings) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->panelName(), "Security");
  qv::HeadlessPopUpButton* waitMode = PopUp(*panel, "waitModePopUp");
  ASSERT_EQ(waitMode->numberOfItems(), 6);
  EXPECT_EQ(waitMode->itemAtIndex(1)->title(), "Secure Print");
  EXPECT_EQ(SelectedChoice(waitMode), "normal");
  EXPECT_EQ(Label(*panel, "waitModeStaticText")->stringValue(), "Job Handling:");
  EXPECT_EQ(Label(*panel, "secureTitleStaticText")->stringValue(), "Secure Print");
  EXPECT_EQ(Label(*panel, "boxNumberStaticText")->stringValue(), "Box Number:");
  EXPECT_EQ(CheckBoxField(*panel, "userAuthenticationCheckBox")->title(), "User Authentication");
  // Hidden and disabled are separate states: under "normal" these fields are disabled, yet all of
  // them stay visible.
  for (const char* name : kEntryFields) {
    EXPECT_FALSE(Entry(*panel, name)->isHidden()) << name;
    EXPECT_EQ(Entry(*panel, name)->stringValue(), "") << name;
  }
  EXPECT_TRUE(Entry(*panel, "userPasswordEditText")->isSecure());
  EXPECT_FALSE(Entry(*panel, "userNameEditText")->isSecure());

  // The language is changed before the second panel is made, and that new panel shows the German
  // strings. The first panel is not looked at again.
  qv::PlatformProcess::current().setPreferredLanguages({"de"});
  std::unique_ptr<PDEPanel> german = host.makePanel(kSecurityBundle);
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->panelName(), "Sicherheit");
  EXPECT_EQ(Label(*german, "boxNumberStaticText")->stringValue(), "Boxnummer:");
  EXPECT_EQ(Label(*german, "boxTitleStaticText")->stringValue(), "In Box speichern");
}

// What the panel should show after one job handling is picked. Each list is complete and in panel
// order, so an extra item fails as well as a missing one.
struct PositionCase {
  const char* choice;
  std::vector<std::string> enabled;
  std::vector<std::string> black;
  std::vector<std::string> summary;
};

// Each job handling enables its entry fields and blackens their labels; the
// summary lists the entries that apply.
TEST_F(SecurityPaneTest, JobHandlingPositionsEnableTheirFields) {
  // "secure" enables two fields but adds only "ID" to the summary: the password has no line there.
  // "store" and "storeprint" expect the same fields and lines, as do "normal" and "wait".
  const PositionCase cases[] = {
      {"normal", {}, {}, {"Job Handling", "User Authentication", "Section Management"}},
      {"secure",
       {"secureIDEditText", "securePasswordEditText"},
       {"secureTitleStaticText", "secureIDStaticText", "securePasswordStaticText"},
       {"Job Handling", "ID", "User Authentication", "Section Management"}},
      {"store",
       {"boxFileNameEditText", "boxNumberEditText"},
       {"boxTitleStaticText", "boxFileNameStaticText", "boxNumberStaticText"},
       {"Job Handling", "File Name", "Box Number", "User Authentication", "Section Management"}},
      {"storeprint",
       {"boxFileNameEditText", "boxNumberEditText"},
       {"boxTitleStaticText", "boxFileNameStaticText", "boxNumberStaticText"},
       {"Job Handling", "File Name", "Box Number", "User Authentication", "Section Management"}},
      {"wait", {}, {}, {"Job Handling", "User Authentication", "Section Management"}},
  };
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  // One panel runs through all the cases, so each step also checks that the previous job handling
  // is undone: going from "storeprint" to "wait" must disable both box fields and take their lines
  // out of the summary.
  for (const PositionCase& position : cases) {
    SCOPED_TRACE(position.choice);
    PickJobHandling(*panel, position.choice);
    EXPECT_EQ(EnabledEntries(*panel), position.enabled);
    EXPECT_EQ(BlackLabels(*panel), position.black);
    EXPECT_EQ(SummaryOrder(*panel), position.summary);
    // Picking an item stores the choice at once, without a save.
    EXPECT_EQ(host.modelValue("WaitMode", kModel), position.choice);
  }
}

TEST_F(SecurityPaneTest, SwitchingFromSecurePrintToABox) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  PickJobHandling(*panel, "secure");
  TypeAndCommit(*panel, "secureIDEditText", "1234");
  EXPECT_EQ(panel->summaryInfo()->get("ID").stringValue(), "1234");

  PickJobHandling(*panel, "store");
  EXPECT_EQ(EnabledEntries(*panel),
            (std::vector<std::string>{"boxFileNameEditText", "boxNumberEditText"}));
  // Fetched again after the switch, so that it reflects the new job handling.
  const qv::DictionaryRef summary = panel->summaryInfo();
  // An entry that does not apply is absent from the summary, while one that applies but is empty
  // is present: "File Name" gives "", and an empty box number gives "0".
  EXPECT_TRUE(summary->get("ID").isNone());
  EXPECT_EQ(summary->get("File Name").stringValue(), "");
  EXPECT_EQ(summary->get("Box Number").stringValue(), "0");
  // The ID stays remembered.
  EXPECT_EQ(Entry(*panel, "secureIDEditText")->stringValue(), "1234");
  // The bytes of "1234" are 31 32 33 34 in hexadecimal. Changing the job handling disables the
  // field but does not clear what is stored.
  EXPECT_EQ(host.modelValue(kSecureName, kModel), "31323334");
}

TEST_F(SecurityPaneTest, AuthenticationOffKeepsItsRememberedValues) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  // Switched on first, because the user name and password fields take part only while
  // authentication is on.
  Check(*panel, "userAuthenticationCheckBox", true);
  TypeAndCommit(*panel, "userNameEditText", "ada");
  TypeAndCommit(*panel, "userPasswordEditText", "lovelace");
  EXPECT_EQ(panel->summaryInfo()->get("User Name").stringValue(), "ada");

  Check(*panel, "userAuthenticationCheckBox", false);
  EXPECT_FALSE(Entry(*panel, "userNameEditText")->isEnabled());
  EXPECT_FALSE(Entry(*panel, "userPasswordEditText")->isEnabled());
  EXPECT_EQ(Label(*panel, "userNameStaticText")->textColor(), qv::TextColor::Gray);
  // With authentication off, "User Name" leaves the list, while the line for the check box itself
  // stays and reads "Off".
  EXPECT_EQ(SummaryOrder(*panel), (std::vector<std::string>{"Job Handling", "User Authentication",
                                                            "Section Management"}));
  EXPECT_EQ(panel->summaryInfo()->get("User Authentication").stringValue(), "Off");

  EXPECT_EQ(host.modelValue("QVAuthentication", kModel), "False");
  // "ada" is 61 64 61 in hexadecimal; switching authentication off does not remove it.
  EXPECT_EQ(host.modelValue(kUserName, kModel), "616461");
  // Kept in a variable so that the value published for the job can be compared with this same text
  // further down.
  const std::optional<std::string> key = host.modelValue(kUserKey, kModel);
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(IsEncipheredValue(*key));
  // Printing copies the model's entries to the top-level settings, the remembered user name and
  // password included. QVAuthentication is stored as "False" beside them.
  ASSERT_TRUE(panel->shouldPrint());
  EXPECT_EQ(host.settings()->get(kUserName).stringValue(), "616461");
  EXPECT_EQ(host.settings()->get(kUserKey).stringValue(), key);
}

// A box number typed as 007 is shown as 7 and printed as 7; an empty one or
// one that is no number is shown as 0.
TEST_F(SecurityPaneTest, BoxNumberIsANumber) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  PickJobHandling(*panel, "store");
  EXPECT_EQ(panel->summaryInfo()->get("Box Number").stringValue(), "0");

  TypeAndCommit(*panel, "boxNumberEditText", "007");
  EXPECT_EQ(Entry(*panel, "boxNumberEditText")->stringValue(), "007");
  EXPECT_EQ(panel->summaryInfo()->get("Box Number").stringValue(), "7");
  // The model keeps the text as typed, 30 30 37 for "007", so the field can show it unchanged.
  // Only the summary and the printed value use the number.
  EXPECT_EQ(host.modelValue(kBoxNumber, kModel), "303037");
  ASSERT_TRUE(panel->shouldPrint());
  // The number 7 is written as the text "7", whose one byte is 37 in hexadecimal.
  EXPECT_EQ(host.settings()->get(kBoxNumber).stringValue(), "37");
  // An empty file name is written as the empty string, not encoded.
  EXPECT_EQ(host.settings()->get(kBoxFileName).stringValue(), "");

  // A stored box number that is no number is shown as stored, counted 0.
  host.model(kModel)->set(kBoxNumber, "616263");
  // The value was put into the model behind the panel's back, so the panel must be restored before
  // its field shows it. 616263 decodes to "abc".
  ASSERT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(Entry(*panel, "boxNumberEditText")->stringValue(), "abc");
  EXPECT_EQ(panel->summaryInfo()->get("Box Number").stringValue(), "0");
}

TEST_F(SecurityPaneTest, PasswordIsStoredOnlyEnciphered) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  PickJobHandling(*panel, "secure");
  TypeAndCommit(*panel, "secureIDEditText", "1234");
  TypeAndCommit(*panel, "securePasswordEditText", "pw12");

  // A copy of the stored text, used below for decoding and for the comparison with the printed
  // value.
  const std::optional<std::string> stored = host.modelValue(kSecureKey, kModel);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(IsEncipheredValue(*stored));
  // The form checked above already rules out the plain password, since "p" and "w" cannot occur in
  // it. These two lines look for its reversible encodings inside the longer text.
  EXPECT_EQ(stored->find(qv::MfpEncode("pw12")), std::string::npos);
  EXPECT_EQ(stored->find(qv::AsciiEncode(qv::MfpEncode("pw12"))), std::string::npos);
  // The group and second must come from the same configuration as the keys, or the decoding below
  // would not give the password back.
  const qv::KeySelector selector = SampleKeys().selector();
  EXPECT_EQ(QVCFStringDecodeWithDecrypt(SampleKeys(), *stored, selector.group, selector.second),
            "pw12");
  // The field still holds the password, read back from what was stored.
  EXPECT_EQ(Entry(*panel, "securePasswordEditText")->stringValue(), "pw12");

  ASSERT_TRUE(panel->shouldPrint());
  // The job receives the very text that is stored; printing does not encipher the password again.
  EXPECT_EQ(host.settings()->get(kSecureKey).stringValue(), stored);
  EXPECT_EQ(host.settings()->get(kSecureName).stringValue(), "31323334");
  EXPECT_EQ(host.settings()->get("WaitMode").stringValue(), "secure");
  // No summary entry holds it.
  const qv::DictionaryRef summary = panel->summaryInfo();
  // Walks all entries instead of asking for known titles, so a line added to the summary later is
  // checked too.
  for (const auto& [title, value] : summary->entries()) {
    EXPECT_NE(value.stringValue(), "pw12") << title.stringValue().value_or("");
  }
}

// One print-time case: the steps run on a newly made panel, then shouldPrint is called. Where
// several entries are missing, the alert is a single text with one line for each, and each line
// ends in a line break.
struct CheckCase {
  const char* name;
  std::function<void(PDEPanel&)> steps;
  std::string alert;  // the alert's message; empty: printing goes ahead
};

// Names a case in test output.
void PrintTo(const CheckCase& check, std::ostream* out) {
  *out << check.name;
}

// SecurityPaneTest already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class PrintCheckTest : public SecurityPaneTest, public testing::WithParamInterface<CheckCase> {};

const CheckCase kPrintChecks[] = {
    {"SecurePrintWithoutId", [](PDEPanel& panel) { PickJobHandling(panel, "secure"); },
     "The ID field is empty. Secure Print requires the ID.\n"},
    {"SecurePrintWithIdAndNoPassword",
     [](PDEPanel& panel) {
       // Picked before typing, since "secure" is what enables the ID field. The password stays
       // empty here, and that does not stop printing.
       PickJobHandling(panel, "secure");
       TypeAndCommit(panel, "secureIDEditText", "1234");
     },
     ""},
    {"BoxNumberZero",
     [](PDEPanel& panel) {
       PickJobHandling(panel, "store");
       // "000" is not empty but counts as the number 0, below the lowest allowed value 1, so the
       // range message is expected and not the one for an empty field.
       TypeAndCommit(panel, "boxNumberEditText", "000");
     },
     "The Box Number must be a number from 1 to 999999999.\n"},
    {"BoxNumberEmpty", [](PDEPanel& panel) { PickJobHandling(panel, "storeprint"); },
     "The Box Number field is empty. Store in Box requires the Box Number.\n"},
    {"UserAndSectionNamesMissing",
     [](PDEPanel& panel) {
       // Section management is switched on first, yet the alert names the user first: the lines
       // follow a fixed order, not the order of the user's steps.
       Check(panel, "sectionManagementCheckBox", true);
       Check(panel, "userAuthenticationCheckBox", true);
     },
     "The User Name field is empty. User Authentication requires the User Name.\n"
     "The Section Name field is empty. Section Management requires the Section Name.\n"},
    {"OneOfTwoMissing",
     [](PDEPanel& panel) {
       // The user name is filled in, so authentication adds no line. The ID line comes first
       // although secure print is picked last.
       Check(panel, "userAuthenticationCheckBox", true);
       TypeAndCommit(panel, "userNameEditText", "ada");
       Check(panel, "sectionManagementCheckBox", true);
       PickJobHandling(panel, "secure");
     },
     "The ID field is empty. Secure Print requires the ID.\n"
     "The Section Name field is empty. Section Management requires the Section Name.\n"},
    {"DisabledRequiredFieldsAreNotReported",
     [](PDEPanel& panel) {
       // Leaves a box number of 0 and an empty user name behind, then picks "wait", which enables
       // no entry field. Both would be reported if their fields were still in use.
       PickJobHandling(panel, "store");
       TypeAndCommit(panel, "boxNumberEditText", "0");
       Check(panel, "userAuthenticationCheckBox", true);
       Check(panel, "userAuthenticationCheckBox", false);
       PickJobHandling(panel, "wait");
     },
     ""},
    {"EmptyBoxFileNameIsFine",
     [](PDEPanel& panel) {
       // Of the two box fields only the number is required; 12 lies within 1 to 999999999.
       PickJobHandling(panel, "storeprint");
       TypeAndCommit(panel, "boxNumberEditText", "12");
     },
     ""},
};

// The print-time check: a missing entry refuses printing with one alert and
// publishes nothing; otherwise the model dictionary goes to the top level.
TEST_P(PrintCheckTest, RefusesOnlyMissingEntries) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  GetParam().steps(*panel);
  // The steps themselves must not alert: typing "000" and committing it is accepted, and the
  // complaint waits until printing. This also makes sure that the alerts taken below come from
  // shouldPrint.
  ASSERT_TRUE(TakeAlerts().empty());

  const bool printed = panel->shouldPrint();
  const std::vector<std::string> alerts = TakeAlerts();
  if (GetParam().alert.empty()) {
    EXPECT_TRUE(printed);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(host.settings()->get("WaitMode").stringValue(), host.modelValue("WaitMode", kModel));
  } else {
    EXPECT_FALSE(printed);
    // Comparing with a list of one element checks both the text and that several missing entries
    // share one alert.
    EXPECT_EQ(alerts, std::vector<std::string>{GetParam().alert});
    // The choice is in the model dictionary by now, but a refused print must not copy it to the
    // top level.
    EXPECT_TRUE(host.settings()->get("WaitMode").isNone()) << "nothing is published";
  }
}

INSTANTIATE_TEST_SUITE_P(Security, PrintCheckTest, testing::ValuesIn(kPrintChecks),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           // googletest makes the test name from this, so names must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The leave-time check switches off what needs a missing name, stores
// "False" and disables the fields; saving still succeeds.
TEST_F(SecurityPaneTest, LeavingWithMissingNamesSwitchesTheChecksOff) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  Check(*panel, "userAuthenticationCheckBox", true);
  Check(*panel, "sectionManagementCheckBox", true);
  // Unlike the print-time check, which refuses, this one repairs the settings, tells the user and
  // still returns true.
  EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(TakeAlerts(),
            std::vector<std::string>{
                "User Authentication was turned off because the User Name field is empty.\n"
                "Section Management was turned off because the Section Name field is empty.\n"});
  EXPECT_EQ(CheckBoxField(*panel, "userAuthenticationCheckBox")->state(), qv::NSOffState);
  EXPECT_EQ(CheckBoxField(*panel, "sectionManagementCheckBox")->state(), qv::NSOffState);
  // Switching the check boxes off must also run the enabling rules, or the name and password
  // fields would stay open for typing.
  EXPECT_TRUE(EnabledEntries(*panel).empty());
  EXPECT_EQ(host.modelValue("QVAuthentication", kModel), "False");
  EXPECT_EQ(host.modelValue("QVSectionManagement", kModel), "False");
}

// A missing ID switches the job handling back to the PPD's default; when that
// default is secure print itself, the next check reports the ID again.
TEST_F(SecurityPaneTest, LeavingWithoutIdGoesBackToThePPDDefault) {
  {
    // Each block has its own host and panel, so nothing stored in the first half reaches the
    // second.
    PanelHost host(kSamplePPD, "TALVERIN_770");
    std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
    ASSERT_NE(panel, nullptr);
    PickJobHandling(*panel, "secure");
    EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{
                                "Secure Print was turned off because the ID field is empty.\n"});
    // The sample PPD has "normal" as its default, which needs no ID, so the repaired panel is
    // consistent.
    EXPECT_EQ(SelectedChoice(PopUp(*panel, "waitModePopUp")), "normal");
    EXPECT_EQ(host.modelValue("WaitMode", kModel), "normal");
    EXPECT_TRUE(EnabledEntries(*panel).empty());
  }
  {
    PanelHost host(PanelFixture("secure-default.ppd"), "TALVERIN_770");
    std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(SelectedChoice(PopUp(*panel, "waitModePopUp")), "secure");
    // Falling back to the default gives "secure" again, and the ID is still empty. Each save
    // therefore shows one more alert, and printing stays refused.
    EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
    EXPECT_EQ(TakeAlerts().size(), 1u);
    EXPECT_EQ(SelectedChoice(PopUp(*panel, "waitModePopUp")), "secure");
    EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
    EXPECT_EQ(TakeAlerts().size(), 1u);
    EXPECT_FALSE(panel->shouldPrint());
  }
}

// Each queue has its own model dictionary: after picking another destination
// the panel shows that queue's remembered entries.
TEST_F(SecurityPaneTest, TwoQueuesKeepTheirOwnEntries) {
  PanelHost host(kSamplePPD, "office");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  PickJobHandling(*panel, "secure");
  TypeAndCommit(*panel, "secureIDEditText", "1111");
  // The panel is destroyed before the queue changes, so each panel works with one queue from its
  // making to its end.
  panel.reset();

  host.setQueue("lab");
  panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  // The model name "770" and the PPD are the same for both queues; the queue name alone separates
  // their entries.
  EXPECT_EQ(Entry(*panel, "secureIDEditText")->stringValue(), "");
  EXPECT_EQ(SelectedChoice(PopUp(*panel, "waitModePopUp")), "normal");
  PickJobHandling(*panel, "secure");
  TypeAndCommit(*panel, "secureIDEditText", "2222");
  panel.reset();

  host.setQueue("office");
  panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  // Shows 1111 and not the 2222 typed last, so the entries of "lab" did not overwrite those of
  // "office".
  EXPECT_EQ(Entry(*panel, "secureIDEditText")->stringValue(), "1111");
  EXPECT_EQ(SelectedChoice(PopUp(*panel, "waitModePopUp")), "secure");
  EXPECT_EQ(host.modelValue(kSecureName, kModel), "31313131");
}

// Restoring goes back to the PPD's defaults where nothing is stored; saving
// into an empty model dictionary writes every row and the user's full name.
TEST_F(SecurityPaneTest, RestoreAndSave) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  PickJobHandling(*panel, "secure");
  TypeAndCommit(*panel, "secureIDEditText", "77");

  // Removes the job handling alone: the restore then falls back to the PPD's "normal", while the
  // ID, still stored, keeps its 77.
  host.model(kModel)->remove(std::string("WaitMode"));
  ASSERT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(SelectedChoice(PopUp(*panel, "waitModePopUp")), "normal");
  EXPECT_EQ(Entry(*panel, "secureIDEditText")->stringValue(), "77");

  qv::DictionaryRef model = host.model(kModel);
  // Takes the last entry off until none is left, asking for the entries anew each time because
  // removing one changes them.
  while (!model->isEmpty()) {
    model->remove(model->entries().back().first);
  }
  // With "normal" picked and both check boxes off no entry is required, so the leave-time check
  // has nothing to switch off.
  EXPECT_TRUE(panel->saveValuesAndReturnError(nullptr));
  EXPECT_EQ(host.modelValue("talverin.printers.770.loginName", kModel), NSFullUserName());
  EXPECT_EQ(host.modelValue("WaitMode", kModel), "normal");
  // The ID is saved although its field is disabled under "normal": 77 is 37 37 in hexadecimal. The
  // empty file name is stored as an empty string, not left out.
  EXPECT_EQ(host.modelValue(kSecureName, kModel), "3737");
  EXPECT_EQ(host.modelValue(kBoxFileName, kModel), "");
}

// Stored entries that do not decode are shown as stored; a password that
// does not decode stays stored as it was.
TEST_F(SecurityPaneTest, StoredEntriesThatDoNotDecodeAreShownAsStored) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  // 100 characters, so it has the right kind of characters for an enciphered value but not the 288
  // it needs.
  const std::string shortKey = Repeat("3a", 50);
  const struct {
    const char* key;
    const char* field;
    std::string stored;
  } cases[] = {
      {kSecureName, "secureIDEditText", "123"},        // odd MFP text
      {kBoxFileName, "boxFileNameEditText", "<3"},     // a lone UTF-8 lead byte
      {kUserName, "userNameEditText", "caf\xC3\xA9"},  // not ASCII
      {kSecureKey, "securePasswordEditText", "zz!q"},  // bad hexadecimal
      {kUserKey, "userPasswordEditText", shortKey},    // wrong length
      {"talverin.printers.770.sectionKey", "sectionPasswordEditText", "\xFF\xFE"},  // not UTF-8
  };
  // Written after the panel was made, so the fields show these values only once the restore below
  // has run.
  for (const auto& entry : cases) {
    host.model(kModel)->set(entry.key, entry.stored);
  }
  // Entries that cannot be decoded do not make the restore fail.
  ASSERT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.field);
    // Leaves out the section password, whose two bytes are not valid UTF-8 and so cannot be
    // expected back as the same text.
    if (qv::IsValidUTF8(entry.stored)) {
      EXPECT_EQ(Entry(*panel, entry.field)->stringValue(), entry.stored);
    }
  }
  // Passwords that could not be read back stay stored exactly as they were.
  EXPECT_EQ(host.modelValue(kSecureKey, kModel), "zz!q");
  EXPECT_EQ(host.modelValue(kUserKey, kModel), shortKey);
  // With "normal" and both check boxes off nothing is required, and the undecodable entries do not
  // stop printing either.
  EXPECT_TRUE(panel->shouldPrint());
}

// A password entry in an ordinary entry field is hidden, so nothing can be
// typed where it shows; the secure ones stay.
TEST_F(SecurityPaneTest, PasswordFieldOfTheWrongClassIsHidden) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  // Loads a different bundle, in which userPasswordEditText is an ordinary text field.
  std::unique_ptr<PDEPanel> panel = host.makePanelAt(QV_SHOWN_PASSWORD_BUNDLE);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessTextField* shown = Entry(*panel, "userPasswordEditText");
  // Checks the bundle itself first: with a secure field here, the rest would not test the case
  // meant.
  EXPECT_FALSE(shown->isSecure());
  EXPECT_TRUE(shown->isHidden());
  EXPECT_FALSE(Entry(*panel, "securePasswordEditText")->isHidden());
  // Authentication is switched on so that the field's group is in use; the field must stay hidden
  // even then, and typing is ignored for that reason.
  Check(*panel, "userAuthenticationCheckBox", true);
  EXPECT_EQ(shown->userType("secret"), qv::UserActionResult::IgnoredHidden);
  EXPECT_EQ(shown->stringValue(), "");
}

// Leaving the panel abandons the editing of its enabled fields.
TEST_F(SecurityPaneTest, HidingAbandonsEditing) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSecurityBundle);
  ASSERT_NE(panel, nullptr);
  PickJobHandling(*panel, "secure");
  // Typed without ending the editing, so the field is still being edited when the panel is left.
  ASSERT_EQ(Entry(*panel, "secureIDEditText")->userType("12"), qv::UserActionResult::Done);
  // Confirms the starting state; without it the last check would also pass if editing had never
  // begun.
  ASSERT_TRUE(Entry(*panel, "secureIDEditText")->isEditing());
  EXPECT_TRUE(panel->shouldHide());
  EXPECT_FALSE(Entry(*panel, "secureIDEditText")->isEditing());
}

// Without the plug-in's strings (its bundle not found by identifier) the
// checks still report, in English, and still refuse printing.
TEST_F(SecurityPaneTest, ChecksReportWithoutThePlugInsStrings) {
  PanelHost host(kSamplePPD, "TALVERIN_770");
  std::shared_ptr<qv::Bundle> bundle =
      qv::Bundle::bundleWithPath(PanelHost::BundlePath(kSecurityBundle));
  ASSERT_NE(bundle, nullptr);
  // Made before the panel is initialised, since the message checked at the end is logged during
  // that step.
  qv::LogCapture log;
  PanelProbe<SecurityPane> panel;
  // The panel is set up by hand here and not by host.makePanel. The host is declared before it and
  // so is destroyed after it, which keeps the callback valid for the panel's whole life.
  ASSERT_TRUE(panel.initWithCallback(&host.callback(), bundle));
  PickJobHandling(panel, "secure");
  EXPECT_FALSE(panel.shouldPrint());
  // The same text as with the strings loaded, so the check does not depend on the bundle to say
  // what is missing.
  EXPECT_EQ(TakeAlerts(),
            std::vector<std::string>{"The ID field is empty. Secure Print requires the ID.\n"});
  EXPECT_TRUE(log.contains("init StaticText Error!"));
}

}  // namespace
}  // namespace qvtest
