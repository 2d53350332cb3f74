// Printing from the dialog session: a panel that refuses, the job options an
// accepted print takes from the print settings and gives out for lp -o, the
// settings keys that cannot be job options, and the preset an accepted print
// stores.

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "session-test-support.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/session-state.h"

namespace sessiontest {
namespace {

using Output = DialogSession::Output;

// The options an lp -o text gives, as cupsParseOptions reads them.
std::map<std::string, std::string> ParsedOptions(const std::string& text) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &options);
  std::map<std::string, std::string> parsed;
  for (int i = 0; i < count; ++i) {
    parsed[options[i].name] = options[i].value;
  }
  cupsFreeOptions(count, options);
  return parsed;
}

// The strings at the top level of the print settings.
std::map<std::string, std::string> TopLevelStrings(DialogSession& session) {
  const Json settings = qv::session::SessionState(session)["printSettings"];
  std::map<std::string, std::string> strings;
  for (const auto& [key, value] : settings.items()) {
    if (value.is_string()) {
      strings[key] = value.get<std::string>();
    }
  }
  return strings;
}

// Secure printing without an ID: the security panel will not let it print.
TEST_F(DialogSessionTest, RefusingPanelStopsThePrintAndIsRecorded) {
  SessionConfig config = Config();
  config.preset = "office";
  std::unique_ptr<DialogSession> session = Start(config);
  session->select("waitModePopUp", "secure", "window");

  const StepRecord refused = session->print("Print button");
  ExpectRecord(refused, "print", "Print button", "refused", "panel security refused to print",
               "security");
  EXPECT_TRUE(session->printRefused());
  EXPECT_FALSE(session->jobOptions());
  EXPECT_FALSE(session->lpOptions());
  EXPECT_TRUE(Said(Output::PrintResult).empty());
  EXPECT_EQ(session->alerts(),
            std::vector<std::string>{"The ID field is empty. Secure Print requires the ID.\n"});
  EXPECT_FALSE(std::filesystem::exists(
      qv::session::PresetStore(qv::session::PresetStore::DefaultFolder()).pathOf("office")));

  // With the ID and a password the same print goes.
  session->type("secureIDEditText", "1234", "window");
  session->type("securePasswordEditText", "pw", "window");
  EXPECT_EQ(session->print("Print button").result, "ok");
  EXPECT_FALSE(session->printRefused());
  ASSERT_TRUE(session->jobOptions());
  EXPECT_EQ((*session->jobOptions())["WaitMode"], "secure");
}

// Without a document the options go out for lp -o: every string at the top of
// the print settings, the panels' choices and the job's name among them.
TEST_F(DialogSessionTest, AcceptedPrintGivesOutTheJobOptionsForLp) {
  SessionConfig config = Config();
  config.title = "Q3 report \"final\"";
  std::unique_ptr<DialogSession> session = Start(config);
  session->select("outputBinPopUp", "FaceUp", "window");
  session->check("qvduplexCheckBox", true, "window");

  const StepRecord record = session->print("Print button");
  ExpectRecord(record, "print", "Print button", "ok", "", "");
  ASSERT_TRUE(session->jobOptions());
  ASSERT_TRUE(session->lpOptions());
  const auto options = session->jobOptions()->get<std::map<std::string, std::string>>();
  EXPECT_EQ(options, TopLevelStrings(*session));
  EXPECT_EQ(options.at("OutputBin"), "FaceUp");
  EXPECT_EQ(options.at("QVDuplex"), "True");
  EXPECT_EQ(options.at(qv::session::kJobNameKey), "Q3 report \"final\"");
  EXPECT_EQ(options.count("750"), 0u);
  EXPECT_EQ(Said(Output::PrintResult), std::vector<std::string>{*session->lpOptions()});
  EXPECT_EQ(ParsedOptions(*session->lpOptions()), options);
  EXPECT_FALSE(session->job());
  EXPECT_THROW(session->queryJob(), qv::session::HostError);
}

// A key lp -o could not carry is named in a notice and left out of the
// options; the other options go as ever.
TEST_F(DialogSessionTest, SettingsKeyThatCannotBeAnOptionNameIsANotice) {
  std::unique_ptr<DialogSession> session = Start();
  session->printSettings()->set("two words", "1");
  session->printSettings()->set("a=b", "2");
  session->printSettings()->set("", "3");

  EXPECT_EQ(session->print("Print button").result, "ok");
  EXPECT_EQ(
      Said(Output::Notice),
      (std::vector<std::string>{"print: \"two words\" cannot be a job option name; not submitted",
                                "print: \"a=b\" cannot be a job option name; not submitted",
                                "print: \"\" cannot be a job option name; not submitted"}));
  ASSERT_TRUE(session->lpOptions());
  const auto parsed = ParsedOptions(*session->lpOptions());
  EXPECT_EQ(parsed.count("two"), 0u);
  EXPECT_EQ(parsed.count("words"), 0u);
  EXPECT_EQ(parsed.count("a"), 0u);
  EXPECT_EQ(parsed.at("OutputBin"), "Standard");
}

// A session started from a new preset stores it after an accepted print (and
// only then); the next session starts from it.
TEST_F(DialogSessionTest, AcceptedPrintStoresThePresetTheNextSessionStartsFrom) {
  SessionConfig config = Config();
  config.preset = "office";
  config.title = "report.ps";
  const std::string path =
      qv::session::PresetStore(qv::session::PresetStore::DefaultFolder()).pathOf("office");
  {
    std::unique_ptr<DialogSession> session = Start(config);
    EXPECT_EQ(Said(Output::Notice),
              std::vector<std::string>{"preset office is new: " + path +
                                       " is written after an accepted print or a save step"});
    session->select("outputBinPopUp", "FaceUp", "window");
    EXPECT_FALSE(std::filesystem::exists(path));

    ExpectRecord(session->print("Print button"), "print", "Print button", "ok",
                 "stored as preset office", "");
  }
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const qv::DictionaryRef stored =
      qv::session::PresetStore(qv::session::PresetStore::DefaultFolder()).read("office");
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->contains(qv::session::kJobNameKey));

  config.title.reset();
  std::unique_ptr<DialogSession> next = Start(config);
  EXPECT_EQ(SelectedChoice(*next, "outputBinPopUp"), "FaceUp");
}

// Saving a panel's values stores the preset too.
TEST_F(DialogSessionTest, SavingAPanelStoresThePreset) {
  SessionConfig config = Config();
  config.preset = "office";
  std::unique_ptr<DialogSession> session = Start(config);
  session->check("qvcollateCheckBox", true, "window");
  ExpectRecord(session->panel(DialogSession::PanelAction::Save, "finishing", "window"),
               "save finishing", "window", "ok", "stored as preset office", "finishing");
  const qv::DictionaryRef stored =
      qv::session::PresetStore(qv::session::PresetStore::DefaultFolder()).read("office");
  ASSERT_TRUE(stored);
  const qv::DictionaryRef model = stored->get("750").asDictionary();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->get("default").asDictionary()->get("QVCollate").stringValue(), "True");
}

}  // namespace
}  // namespace sessiontest
