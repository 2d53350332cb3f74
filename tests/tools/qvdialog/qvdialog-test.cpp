// qvdialog run as its users run it: options, steps on the command line and in
// scripts, exit status, messages and the JSON state, on fixture panel plug-ins
// loaded from a plug-in folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/program-run.h"
#include "tools/qvdialog/lp-submit.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string kPlugins = QVDIALOG_TEST_PLUGINS;
const std::string kFixtures = QVDIALOG_FIXTURES;

// What one run of qvdialog gave.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<Json> documents;  // the JSON documents on standard output

  // The last document: the final state with --json.
  const Json& last() const { return documents.back(); }
};

// A temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    char folderTemplate[] = "/tmp/qvdialog-test-XXXXXX";
    const char* made = mkdtemp(folderTemplate);
    EXPECT_NE(made, nullptr);
    path_ = made != nullptr ? made : "/tmp";
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reads a whole file.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Splits standard output into its JSON documents: each starts with "{" at the
// beginning of a line and ends with "}" alone on a line.
std::vector<Json> Documents(const std::string& out) {
  std::vector<Json> documents;
  std::istringstream lines(out);
  std::string line;
  std::string document;
  while (std::getline(lines, line)) {
    document += line + "\n";
    if (line == "}") {
      documents.push_back(Json::parse(document));
      document.clear();
    }
  }
  return documents;
}

// Runs qvdialog with `args` (after "--no-syslog"), `input` on standard input
// and the environment changed by `environment` (an empty value unsets).
ToolRun RunQvdialog(const std::vector<std::string>& args, const std::string& input = "",
                    const std::map<std::string, std::string>& environment = {}) {
  std::map<std::string, std::optional<std::string>> changes = {{"QVDIALOG_PLUGINS", std::nullopt}};
  for (const auto& [name, value] : environment) {
    changes[name] = value.empty() ? std::nullopt : std::optional<std::string>(value);
  }
  std::vector<std::string> words = {QVDIALOG_PATH, "--no-syslog"};
  words.insert(words.end(), args.begin(), args.end());
  const qvtest::ProgramRun program = qvtest::RunProgram(words, input, changes);
  EXPECT_FALSE(program.signaled) << "qvdialog ended by a signal";

  ToolRun run;
  run.status = program.status;
  run.out = program.out;
  run.err = program.err;
  run.documents = Documents(run.out);
  return run;
}

// Runs qvdialog on the fixture plug-ins with the JSON state.
ToolRun RunOnFixtures(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), {"--plugins", kPlugins, "--json"});
  return RunQvdialog(args, input);
}

// The fixture panel of that name in a state.
const Json& Panel(const Json& state, const std::string& name) {
  for (const Json& panel : state["panels"]) {
    if (panel["name"] == name) {
      return panel;
    }
  }
  static const Json none;
  ADD_FAILURE() << "no panel " << name;
  return none;
}

// A control of the fixture finishing panel.
const Json& Finishing(const Json& state, const std::string& field) {
  return Panel(state, "finishing")["controls"][field];
}

// The model dictionary of queue "default".
const Json& Model(const Json& state, const std::string& queue = "default") {
  return state["printSettings"]["750"][queue];
}

// Whether a log line was written.
bool Logged(const Json& state, const std::string& line) {
  for (const Json& entry : state["log"]) {
    if (entry == line) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Steps that run: each case's steps, exit status and what the state shows.

struct StepCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::function<void(const Json& state)> check;
};

const StepCase kStepCases[] = {
    {"SelectByChoiceStoresTheKeyword",
     {"select", "staplePopUp", "double"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "staplePopUp")["selected"], 2);
       EXPECT_EQ(Model(state)["Staple"], "double");
       EXPECT_EQ(state["steps"][0]["result"], "ok");
       EXPECT_EQ(state["steps"][0]["panel"], "finishing");
     }},
    {"SelectByIndex",
     {"select", "staplePopUp", "#1"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "staplePopUp")["selected"], 1);
       EXPECT_EQ(Model(state)["Staple"], "single");
     }},
    {"CheckEnablesTheItemItGoverns",
     {"check", "duplexCheckBox", "on", "select", "staplePopUp", "booklet"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "duplexCheckBox")["state"], 1);
       EXPECT_EQ(Finishing(state, "staplePopUp")["items"][3]["enabled"], true);
       EXPECT_EQ(Model(state)["QVDuplex"], "True");
       EXPECT_EQ(Model(state)["Staple"], "booklet");
     }},
    {"CheckOffAgain",
     {"check", "duplexCheckBox", "on", "check", "duplexCheckBox", "off"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "duplexCheckBox")["state"], 0);
       EXPECT_EQ(Model(state)["QVDuplex"], "False");
     }},
    {"TypeCallsBackPerCharacter",
     {"type", "jobNameEditText", "a+b"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "jobNameEditText")["text"], "ab");
       EXPECT_EQ(Finishing(state, "editCountStaticText")["text"], "3 changes");
       // Still being edited: the action has not run yet.
       EXPECT_EQ(Model(state)["talverin.fixture.jobName"], "");
     }},
    {"PasteCallsBackOnce",
     {"paste", "jobNameEditText", "a+b"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "jobNameEditText")["text"], "ab");
       EXPECT_EQ(Finishing(state, "editCountStaticText")["text"], "1 changes");
     }},
    {"EraseCallsBackPerCharacter",
     {"type", "jobNameEditText", "abcd", "erase", "jobNameEditText", "3"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "jobNameEditText")["text"], "a");
       EXPECT_EQ(Finishing(state, "editCountStaticText")["text"], "7 changes");
     }},
    {"CommitRunsTheAction",
     {"type", "jobNameEditText", "Report", "commit", "jobNameEditText"},
     0,
     [](const Json& state) { EXPECT_EQ(Model(state)["talverin.fixture.jobName"], "Report"); }},
    {"AnotherControlEndsEditingFirst",
     {"type", "jobNameEditText", "Memo", "check", "duplexCheckBox", "on"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Model(state)["talverin.fixture.jobName"], "Memo");
       EXPECT_EQ(Model(state)["QVDuplex"], "True");
     }},
    {"SecureFieldShowsOnlyItsLength",
     {"check", "secureCheckBox", "on", "type", "pinEditText", "4711", "commit", "pinEditText"},
     0,
     [](const Json& state) {
       const Json& pin = Finishing(state, "pinEditText");
       EXPECT_EQ(pin["secure"], true);
       EXPECT_TRUE(pin["text"].is_null());
       EXPECT_EQ(pin["length"], 4);
       EXPECT_EQ(state["steps"][1]["step"], "type pinEditText ****");
       EXPECT_EQ(state.dump().find("4711"), std::string::npos);
       EXPECT_EQ(Model(state)["talverin.fixture.pinLength"], "4");
     }},
    {"TextThatIsNotUTF8IsRefused",
     {"type", "jobNameEditText",
      "a\xff"
      "b"},
     2,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][0]["result"], "error");
       EXPECT_EQ(state["steps"][0]["message"], "type jobNameEditText: the text is not UTF-8");
       // The state stays UTF-8: the step shows the byte replaced.
       EXPECT_NE(state["steps"][0]["step"].get<std::string>().find("\xEF\xBF\xBD"),
                 std::string::npos);
       EXPECT_EQ(state["panels"][0]["controls"]["jobNameEditText"]["text"], "");
     }},
    {"DisabledFieldIgnoresTyping",
     {"type", "pinEditText", "4711"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][0]["result"], "ignored");
       EXPECT_EQ(state["steps"][0]["reason"], "ignored-disabled");
       EXPECT_EQ(Finishing(state, "pinEditText")["length"], 0);
     }},
    {"HiddenFieldIgnoresTyping",
     {"type", "hiddenEditText", "x"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][0]["result"], "ignored");
       EXPECT_EQ(state["steps"][0]["reason"], "ignored-hidden");
       EXPECT_EQ(Finishing(state, "hiddenEditText")["hidden"], true);
       EXPECT_EQ(Finishing(state, "hiddenEditText")["text"], "");
     }},
    {"DisabledItemIgnoresTheChoice",
     {"select", "staplePopUp", "booklet"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][0]["result"], "ignored");
       EXPECT_EQ(state["steps"][0]["reason"], "ignored-item-disabled");
       EXPECT_EQ(Finishing(state, "staplePopUp")["selected"], 0);
       EXPECT_EQ(Finishing(state, "staplePopUp")["items"][3]["enabled"], false);
       EXPECT_EQ(Model(state)["Staple"], "none");
     }},
    {"PanelOperations",
     {"show", "finishing", "hide", "finishing", "save", "setup", "restore", "finishing", "summary",
      "finishing"},
     0,
     [](const Json& state) {
       EXPECT_TRUE(Logged(state, "[Fixture FixtureFinishing] willShow"));
       for (const Json& step : state["steps"]) {
         EXPECT_EQ(step["result"], "ok") << step.dump();
       }
       const Json& summary = Panel(state, "finishing")["summary"];
       EXPECT_EQ(summary["order"],
                 Json::parse(R"(["Staple","QVDuplex","talverin.fixture.secure"])"));
       EXPECT_EQ(summary["entries"]["Staple"], "None");
       EXPECT_TRUE(Panel(state, "setup")["summary"].is_null());
     }},
    {"HideAsksThePanelBeforeEndingEditing",
     {"check", "secureCheckBox", "on", "type", "pinEditText", "12", "hide", "finishing", "type",
      "jobNameEditText", "Memo", "hide", "finishing"},
     0,
     [](const Json& state) {
       // The panel abandoned the PIN's editing: its action never ran.
       EXPECT_EQ(Model(state)["talverin.fixture.pinLength"], "0");
       EXPECT_EQ(Model(state)["talverin.fixture.jobName"], "Memo");
     }},
    {"SummaryShowsTheNewChoice",
     {"select", "staplePopUp", "single", "summary", "finishing"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Panel(state, "finishing")["summary"]["entries"]["Staple"], "Single");
     }},
    {"PrintMakesTopLevelStringsJobOptions",
     {"select", "staplePopUp", "single", "select", "mediaTypePopUp", "Transparency", "print"},
     0,
     [](const Json& state) {
       const Json& options = state["jobOptions"];
       EXPECT_EQ(options["Staple"], "single");
       EXPECT_EQ(options["MediaType"], "Transparency");
       EXPECT_EQ(options["QVDuplex"], "False");
       EXPECT_FALSE(options.contains("750"));
       EXPECT_EQ(state["printSettings"]["Staple"], "single");
       EXPECT_EQ(state["steps"][2]["result"], "ok");
     }},
    {"PrintRefused",
     {"check", "secureCheckBox", "on", "print"},
     3,
     [](const Json& state) {
       EXPECT_TRUE(state["jobOptions"].is_null());
       EXPECT_EQ(state["steps"][1]["result"], "refused");
       EXPECT_EQ(state["steps"][1]["panel"], "finishing");
       EXPECT_EQ(state["alerts"], Json::parse(R"(["Enter a PIN for secure printing."])"));
       EXPECT_FALSE(state["printSettings"].contains("Staple"));
     }},
    {"PrintAcceptedAfterARefusal",
     {"check", "secureCheckBox", "on", "print", "check", "secureCheckBox", "off", "print"},
     0,
     [](const Json& state) { EXPECT_EQ(state["jobOptions"]["talverin.fixture.secure"], "False"); }},
    {"PaperChangeReachesThePanel",
     {"paper", "Env10", "297x684", "select", "staplePopUp", "single"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "paperStaticText")["text"], "Env10 (1 changes)");
       EXPECT_EQ(Finishing(state, "staplePopUp")["enabled"], false);
       EXPECT_EQ(Finishing(state, "stapleStaticText")["color"], "gray");
       EXPECT_EQ(state["steps"][1]["result"], "ignored");
       EXPECT_EQ(state["steps"][1]["reason"], "ignored-disabled");
     }},
    {"FinishingAndSetupShareTheModelDictionary",
     {"select", "mediaTypePopUp", "Transparency", "select", "staplePopUp", "double"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Model(state)["MediaType"], "Transparency");
       EXPECT_EQ(Model(state)["Staple"], "double");
       EXPECT_EQ(state["steps"][0]["panel"], "setup");
     }},
    {"DestinationSwitchRecreatesThePanels",
     {"--ppd-for", "other=" + kFixtures + "/other-model.ppd", "select", "staplePopUp", "double",
      "destination", "other"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "ppdStaticText")["text"], "TALVERIN 750 other");
       EXPECT_EQ(Finishing(state, "staplePopUp")["selected"], 0);
       EXPECT_EQ(Model(state)["Staple"], "double");
       EXPECT_EQ(Model(state, "other")["Staple"], "none");
       EXPECT_TRUE(Logged(state, "[Fixture FixtureFinishing] destroyed"));
       EXPECT_TRUE(Logged(state, "[Fixture FixtureFinishing] created for other"));
       EXPECT_EQ(state["destination"]["queueId"], "other");
     }},
    {"DestinationWithTheSamePPD",
     {"destination", "second"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "ppdStaticText")["text"], "TALVERIN 770");
       EXPECT_EQ(state["destination"]["ppd"], QVDIALOG_SAMPLE_PPD);
     }},
    {"DestinationWithoutPPDOpensNoPanel",
     {"--ppd-for", "broken=" + kFixtures + "/not-a-ppd.ppd", "destination", "broken"},
     0,
     [](const Json& state) {
       EXPECT_TRUE(state["panels"].empty());
       EXPECT_TRUE(state["destination"]["ppd"].is_null());
       EXPECT_EQ(state["steps"][0]["result"], "ok");
     }},
    {"CloseDestroysThePanels",
     {"close"},
     0,
     [](const Json& state) {
       EXPECT_TRUE(state["panels"].empty());
       EXPECT_TRUE(Logged(state, "[Fixture FixtureSetup] destroyed"));
     }},
    {"PanelsOption",
     {"--panels", "setup"},
     0,
     [](const Json& state) {
       ASSERT_EQ(state["panels"].size(), 1u);
       EXPECT_EQ(state["panels"][0]["name"], "setup");
       EXPECT_EQ(state["panels"][0]["title"], "Fixture Setup");
       EXPECT_EQ(state["panels"][0]["kind"], "talverin.test.qvdialog.Setup");
     }},
    {"PaperOptionsReachTheDialog",
     {"--paper", "Letter:612x792", "--fit-to-page", "--destination-paper", "A4", "--orientation",
      "2"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "paperStaticText")["text"], "Letter (0 changes)");
       EXPECT_EQ(state["printSettings"]["com.apple.print.PageToPaperMappingType"], 2);
       EXPECT_EQ(state["printSettings"]["com.apple.print.PaperInfo.PMPaperName"], "A4");
     }},
    {"PresetSettings",
     {"--settings", kFixtures + "/settings-preset.plist"},
     0,
     [](const Json& state) {
       EXPECT_EQ(Finishing(state, "staplePopUp")["selected"], 2);
       EXPECT_EQ(Finishing(state, "duplexCheckBox")["state"], 1);
       EXPECT_EQ(state["printSettings"]["com.example.preset"], "office");
     }},
};

// Cases print as their names.
void PrintTo(const StepCase& c, std::ostream* out) {
  *out << c.name;
}

class StepTest : public testing::TestWithParam<StepCase> {};

TEST_P(StepTest, RunsAndShowsTheState) {
  const StepCase& c = GetParam();
  const ToolRun run = RunOnFixtures(c.args);
  ASSERT_EQ(run.status, c.status) << run.err;
  ASSERT_FALSE(run.documents.empty()) << run.out;
  c.check(run.last());
}

INSTANTIATE_TEST_SUITE_P(Qvdialog, StepTest, testing::ValuesIn(kStepCases),
                         [](const testing::TestParamInfo<StepCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Runs that fail: exit status and the name in the message.

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;  // standard input (for --script -)
  int status;
  std::string named;  // what the message must name
};

const FailureCase kFailureCases[] = {
    {"UnknownField", {"select", "nosuchPopUp", "x"}, "", 2, "nosuchPopUp"},
    {"UnknownChoice", {"select", "staplePopUp", "triple"}, "", 2, "triple"},
    {"ChoiceIndexOutOfRange", {"select", "staplePopUp", "#4"}, "", 2, "#4"},
    {"StepOnAControlOfAnotherKind", {"check", "staplePopUp", "on"}, "", 2, "staplePopUp"},
    {"UnknownPanel", {"show", "bogus"}, "", 2, "bogus"},
    {"PanelNotOpen", {"summary", "security"}, "", 2, "security"},
    {"UnknownStep", {"frobnicate"}, "", 2, "frobnicate"},
    {"MissingArgument", {"select", "staplePopUp"}, "", 2, "select"},
    {"CheckNeitherOnNorOff", {"check", "duplexCheckBox", "maybe"}, "", 2, "maybe"},
    {"EraseCountNotANumber", {"erase", "jobNameEditText", "two"}, "", 2, "two"},
    {"PaperSizeMalformed", {"paper", "A4", "595by842"}, "", 2, "595by842"},
    {"ScriptUnterminatedQuote",
     {"--script", "-"},
     "select staplePopUp single\ntype jobNameEditText 'open\n",
     2,
     "standard input:2"},
    {"ScriptUnknownStep", {"--script", "-"}, "# a comment\n\nfly away\n", 2, "standard input:3"},
    {"ScriptMissing", {"--script", "/nonexistent/steps"}, "", 2, "/nonexistent/steps"},
    {"FieldAfterClose", {"close", "select", "staplePopUp", "single"}, "", 2, "staplePopUp"},
    {"SettingsMissing",
     {"--settings", "/nonexistent/settings.plist"},
     "",
     2,
     "/nonexistent/settings.plist"},
    {"SettingsMalformed",
     {"--settings", kFixtures + "/malformed-settings.plist"},
     "",
     2,
     "malformed-settings.plist"},
    {"SettingsNotADictionary",
     {"--settings", kFixtures + "/array-settings.plist"},
     "",
     2,
     "array-settings.plist"},
    {"UnknownOption", {"--bogus"}, "", 2, "--bogus"},
    {"UnknownPanelOption", {"--panels", "finishing,bogus"}, "", 2, "bogus"},
    {"PrintToWithoutJob", {"--print-to", "office"}, "", 2, "--job"},
    {"PaperOptionMalformed", {"--paper", "A4"}, "", 2, "A4"},
    {"PPDNotAPPD", {"--ppd", kFixtures + "/not-a-ppd.ppd"}, "", 1, "not-a-ppd.ppd"},
    {"PPDMissing", {"--ppd", "/nonexistent/printer.ppd"}, "", 1, "/nonexistent/printer.ppd"},
    {"PanelNotInstalled", {"--panels", "security"}, "", 1, "SecurityPane.plugin"},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ExitsWithItsStatusAndNamesTheCulprit) {
  const FailureCase& c = GetParam();
  const ToolRun run = RunOnFixtures(c.args, c.input);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Qvdialog, FailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// Plug-in folders that yield no plug-in: exit status 1 and the folder or bundle named.
TEST(QvdialogPlugIns, UnloadablePlugInsExitWithStatusOne) {
  TempFolder empty;
  const struct {
    std::string folder;
    std::string named;
  } cases[] = {
      {kFixtures + "/broken-plugins", "SecurityPane.plugin"},
      {empty.path(), empty.path()},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunQvdialog({"--plugins", c.folder, "--json"});
    EXPECT_EQ(run.status, 1) << c.folder;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

// QVDIALOG_PLUGINS names the folder; --plugins wins over it.
TEST(QvdialogPlugIns, EnvironmentNamesTheFolderAndTheOptionWins) {
  const ToolRun fromEnvironment = RunQvdialog({"--json"}, "", {{"QVDIALOG_PLUGINS", kPlugins}});
  ASSERT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
  EXPECT_EQ(fromEnvironment.last()["panels"].size(), 2u);

  const ToolRun overridden = RunQvdialog({"--plugins", kFixtures + "/broken-plugins", "--json"}, "",
                                         {{"QVDIALOG_PLUGINS", kPlugins}});
  EXPECT_EQ(overridden.status, 1);
}

// A step error stops the steps; the final state still shows what ran.
TEST(QvdialogSteps, ErrorStopsTheStepsAndIsRecorded) {
  const ToolRun run = RunOnFixtures(
      {"select", "staplePopUp", "single", "select", "staplePopUp", "triple", "print"});
  ASSERT_EQ(run.status, 2);
  const Json& steps = run.last()["steps"];
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1]["result"], "error");
  EXPECT_NE(steps[1]["message"].get<std::string>().find("triple"), std::string::npos);
  EXPECT_TRUE(run.last()["jobOptions"].is_null());
}

// "state" prints the state where it stands; --json adds the final one.
TEST(QvdialogSteps, StateStepPrintsTheStateThen) {
  const ToolRun run = RunOnFixtures(
      {"select", "staplePopUp", "single", "state", "select", "staplePopUp", "double"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.documents.size(), 2u);
  EXPECT_EQ(Finishing(run.documents[0], "staplePopUp")["selected"], 1);
  EXPECT_EQ(Finishing(run.documents[1], "staplePopUp")["selected"], 2);
}

// A script: comments, blank lines, quotes and the command line's steps after it.
TEST(QvdialogSteps, ScriptSplitsWordsAsAShellDoes) {
  const std::string script =
      "# the job's name\n"
      "\n"
      "type jobNameEditText \"Quarterly \\\"Q3\\\" report\"   # trailing comment\n"
      "commit jobNameEditText\n"
      "type jobNameEditText ' it'\\''s'\n";
  const ToolRun run = RunOnFixtures({"--script", "-", "check", "duplexCheckBox", "on"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Model(run.last())["talverin.fixture.jobName"], "Quarterly \"Q3\" report it's");
  EXPECT_EQ(run.last()["steps"][0]["origin"], "standard input:3");
  EXPECT_EQ(run.last()["steps"][3]["step"], "check duplexCheckBox on");
}

// --save-settings writes a private file that --settings starts from again.
TEST(QvdialogSettings, SavedSettingsRoundTrip) {
  TempFolder folder;
  const std::string saved = folder.file("preset.plist");
  std::ofstream(saved) << "old contents";
  chmod(saved.c_str(), 0644);

  const ToolRun first = RunOnFixtures({"--save-settings", saved, "select", "staplePopUp", "double",
                                       "select", "mediaTypePopUp", "Transparency"});
  ASSERT_EQ(first.status, 0) << first.err;
  struct stat info {};
  ASSERT_EQ(stat(saved.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const ToolRun second = RunOnFixtures({"--settings", saved});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Finishing(second.last(), "staplePopUp")["selected"], 2);
  EXPECT_EQ(Panel(second.last(), "setup")["controls"]["mediaTypePopUp"]["selected"], 1);
  EXPECT_EQ(second.last()["printSettings"], first.last()["printSettings"]);
}

// A settings file that cannot be written: exit status 2, the old file kept.
TEST(QvdialogSettings, UnwritableSaveFileIsNamed) {
  const ToolRun run = RunOnFixtures({"--save-settings", "/nonexistent/dir/out.plist"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/nonexistent/dir/out.plist"), std::string::npos) << run.err;
}

// --print-to runs lp (the first on PATH) with one -o per job option, no shell.
TEST(QvdialogPrintTo, AcceptedPrintSubmitsTheJobWithLp) {
  TempFolder folder;
  const std::string lp = folder.file("lp");
  const std::string record = folder.file("lp-arguments");
  std::ofstream(lp) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record
                    << "'\necho 'request id is office-1 (1 file(s))'\n";
  chmod(lp.c_str(), 0755);
  const std::string job = folder.file("report.ps");
  std::ofstream(job) << "%!PS\n";

  const ToolRun run =
      RunQvdialog({"--plugins", kPlugins, "--json", "--print-to", "office", "--job", job,
                   "--panels", "finishing", "type", "jobNameEditText", "Q3 report", "print"},
                  "", {{"PATH", folder.path() + ":" + std::getenv("PATH")}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.documents.size(), 1u);  // lp's own output went to standard error
  const std::string arguments = Slurp(record);
  EXPECT_EQ(arguments.rfind("-d\noffice\n", 0), 0u) << arguments;
  EXPECT_NE(arguments.find("-o\nStaple=none\n"), std::string::npos) << arguments;
  EXPECT_NE(arguments.find("-o\ntalverin.fixture.jobName=\"Q3 report\"\n"), std::string::npos)
      << arguments;
  EXPECT_NE(arguments.find("--\n" + job + "\n"), std::string::npos) << arguments;
}

// A refused print submits nothing; a failing lp is exit status 1.
TEST(QvdialogPrintTo, RefusedOrFailedSubmission) {
  TempFolder folder;
  const std::string lp = folder.file("lp");
  const std::string record = folder.file("lp-ran");
  std::ofstream(lp) << "#!/bin/sh\ntouch '" << record << "'\nexit 1\n";
  chmod(lp.c_str(), 0755);
  const std::map<std::string, std::string> path = {
      {"PATH", folder.path() + ":" + std::getenv("PATH")}};
  const std::vector<std::string> base = {"--plugins", kPlugins, "--print-to",
                                         "office",    "--job",  folder.file("none.ps")};

  std::vector<std::string> refused = base;
  refused.insert(refused.end(), {"check", "secureCheckBox", "on", "print"});
  EXPECT_EQ(RunQvdialog(refused, "", path).status, 3);
  EXPECT_FALSE(std::filesystem::exists(record));

  std::vector<std::string> failed = base;
  failed.push_back("print");
  const ToolRun run = RunQvdialog(failed, "", path);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::filesystem::exists(record));
  EXPECT_NE(run.err.find("office"), std::string::npos) << run.err;
}

// Each -o argument reads back through cupsParseOptions as the value it carries.
TEST(QvdialogPrintTo, OptionArgumentsReadBackThroughCups) {
  const struct {
    std::string value;
    std::string argument;
  } cases[] = {
      {"single", "Staple=single"},
      {"Q3 report", "n=\"Q3 report\""},
      {"say \"hi\"", "n=\"say \\\"hi\\\"\""},
      {"back\\slash", "n=\"back\\\\slash\""},
      {"it's", "n=\"it's\""},
      {"", "n=\"\""},
      {"{a=b}", "n=\"{a=b}\""},
      {"0102030405060708", "n=0102030405060708"},
  };
  for (const auto& c : cases) {
    const std::string name = c.argument.substr(0, c.argument.find('='));
    const std::string argument = qvdialog::LpOptionArgument(name, c.value);
    EXPECT_EQ(argument, c.argument);
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(argument.c_str(), 0, &options);
    EXPECT_EQ(count, 1) << argument;
    const char* value = cupsGetOption(name.c_str(), count, options);
    EXPECT_EQ(value != nullptr ? std::string(value) : "<none>", c.value) << argument;
    cupsFreeOptions(count, options);
  }
  EXPECT_FALSE(qvdialog::IsJobOptionName("two words"));
  EXPECT_FALSE(qvdialog::IsJobOptionName("a=b"));
  EXPECT_TRUE(qvdialog::IsJobOptionName("talverin.printers.770.secureName"));
}

}  // namespace
