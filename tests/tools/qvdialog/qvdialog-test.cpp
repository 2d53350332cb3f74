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
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/program-run.h"
#include "support/temp-folder.h"
#include "tools/dialog-session/job-submission.h"

namespace {

using Json = nlohmann::ordered_json;

// Each test starts qvdialog as a separate process and judges it only by its exit status, its two
// output streams and the files it leaves. A case's words pass through RunOnFixtures or
// RunWithPresets to RunQvdialog, which cuts standard output into JSON documents. The last document
// is the final state, and the small lookup functions Panel, Finishing, Model and Logged read it.
// Two tables hold the runs that differ only in arguments and expected result, and single tests
// cover files, standard input, printing and presets.
const std::string kPlugins = QVDIALOG_TEST_PLUGINS;
// Both folders must be defined above the case tables: objects of one source file are initialized
// from top to bottom, and the tables build paths from kFixtures while they are being initialized.
const std::string kFixtures = QVDIALOG_FIXTURES;

// What one run of qvdialog gave.
struct ToolRun {
  // Stays -1, which no exit status can be, until RunQvdialog copies the real one.
  int status = -1;
  std::string out;
  std::string err;
  // Empty when the run wrote no JSON, as when it fails at start or runs without --json. Since
  // last() calls back(), which is undefined on an empty vector, check the status or the size
  // first. The reference it returns lives only as long as this ToolRun.
  std::vector<Json> documents;  // the JSON documents on standard output

  // The last document: the final state with --json.
  const Json& last() const { return documents.back(); }
};

using qvtest::TempFolder;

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
    // Only the outermost closing brace stands in the first column; inner ones are indented, and a
    // newline inside a JSON string is escaped, so no value can end a document early. Text before a
    // document would be parsed with it and make parse throw, which fails the test. Text after the
    // last document is dropped, and plain lp options give no documents at all.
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
  // A folder set in the environment of whoever runs the tests must not reach qvdialog, so the
  // variable is removed first. The loop runs afterwards, so a test that passes QVDIALOG_PLUGINS
  // itself still gets its value.
  std::map<std::string, std::optional<std::string>> changes = {{"QVDIALOG_PLUGINS", std::nullopt}};
  for (const auto& [name, value] : environment) {
    changes[name] = value.empty() ? std::nullopt : std::optional<std::string>(value);
  }
  std::vector<std::string> words = {QVDIALOG_PATH, "--no-syslog"};
  words.insert(words.end(), args.begin(), args.end());
  const qvtest::ProgramRun program = qvtest::RunProgram(words, input, changes);
  // Not fatal, because the ASSERT macros return without a value and so cannot be used in a
  // function that returns one. The run goes on to be returned, and the caller's own check of the
  // status follows.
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
  // Put in front so that the case's options and steps keep their order behind it. Steps take the
  // words that follow them, so options added at the end could be read as part of a step.
  args.insert(args.begin(), {"--plugins", kPlugins, "--json"});
  return RunQvdialog(args, input);
}

// The fixture panel of that name in a state.
const Json& Panel(const Json& state, const std::string& name) {
  // The lookups here use the const operator[], which never inserts but requires the key to exist.
  // For a key that may be absent the tests ask contains() instead.
  for (const Json& panel : state["panels"]) {
    if (panel["name"] == name) {
      return panel;
    }
  }
  // Static because a reference is returned. The value is null, so a further lookup by key, as in
  // Finishing, throws and ends the test after the failure has named the panel.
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
  // Settings are kept per model and, below that, per print queue, so two queues of one model do
  // not share choices. Pass the queue id after a "destination" step; the default argument still
  // reads the first queue's dictionary.
  return state["printSettings"]["750"][queue];
}

// Whether a log line was written.
bool Logged(const Json& state, const std::string& line) {
  // The whole line must match, not a part of it: "created for other" alone would not find
  // "[Fixture FixtureFinishing] created for other".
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
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its table.
  const char* name;
  std::vector<std::string> args;
  int status;
  // Called with the final state only after the exit status has matched, so it may rely on a
  // document being there. It returns nothing, which lets it use the ASSERT macros; these then
  // leave the check, not the whole test.
  std::function<void(const Json& state)> check;
};

// The staple menu used throughout has four items, counted from 0: none, single, double and
// booklet. "#1" therefore means single, and booklet, item 3, starts disabled.
const StepCase kStepCases[] = {
    {"SelectByChoiceStoresTheKeyword",
     {"select", "staplePopUp", "double"},
     0,
     [](const Json& state) {
       // The menu shows the choice as an index while the settings hold its keyword, so both are
       // checked: a change could move the menu without storing anything. The step names no panel,
       // and qvdialog reports the one in which it found the control.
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
       // Without the "check" step, booklet is disabled and the choice is ignored, as
       // DisabledItemIgnoresTheChoice shows. The order of the two steps is what is tested here.
       EXPECT_EQ(Finishing(state, "duplexCheckBox")["state"], 1);
       EXPECT_EQ(Finishing(state, "staplePopUp")["items"][3]["enabled"], true);
       EXPECT_EQ(Model(state)["QVDuplex"], "True");
       EXPECT_EQ(Model(state)["Staple"], "booklet");
     }},
    {"CheckOffAgain",
     {"check", "duplexCheckBox", "on", "check", "duplexCheckBox", "off"},
     0,
     [](const Json& state) {
       // Switching off stores "False" and does not remove the key, so the model dictionary tells
       // off from never set only by the panel's defaults.
       EXPECT_EQ(Finishing(state, "duplexCheckBox")["state"], 0);
       EXPECT_EQ(Model(state)["QVDuplex"], "False");
     }},
    {"TypeCallsBackPerCharacter",
     {"type", "jobNameEditText", "a+b"},
     0,
     [](const Json& state) {
       // The field drops the "+", but the panel is still called for it: three characters typed
       // give three changes and a text of two.
       EXPECT_EQ(Finishing(state, "jobNameEditText")["text"], "ab");
       EXPECT_EQ(Finishing(state, "editCountStaticText")["text"], "3 changes");
       // Still being edited: the action has not run yet.
       EXPECT_EQ(Model(state)["talverin.fixture.jobName"], "");
     }},
    {"PasteCallsBackOnce",
     {"paste", "jobNameEditText", "a+b"},
     0,
     [](const Json& state) {
       // The same text as in the typing case, with the same result in the field, but the panel is
       // called once for the whole paste.
       EXPECT_EQ(Finishing(state, "jobNameEditText")["text"], "ab");
       EXPECT_EQ(Finishing(state, "editCountStaticText")["text"], "1 changes");
     }},
    {"EraseCallsBackPerCharacter",
     {"type", "jobNameEditText", "abcd", "erase", "jobNameEditText", "3"},
     0,
     [](const Json& state) {
       // Four characters typed and three erased are 4 + 3 = 7 calls, and the first letter remains.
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
       // There is no "commit" step: using the check box ends the editing of the text field, which
       // runs its action and stores the name.
       EXPECT_EQ(Model(state)["talverin.fixture.jobName"], "Memo");
       EXPECT_EQ(Model(state)["QVDuplex"], "True");
     }},
    {"SecureFieldShowsOnlyItsLength",
     {"check", "secureCheckBox", "on", "type", "pinEditText", "4711", "commit", "pinEditText"},
     0,
     [](const Json& state) {
       const Json& pin = Finishing(state, "pinEditText");
       // The text is null, not empty, so a reader of the state can tell a hidden value from no
       // value; the length still shows that four characters arrived. The recorded step carries one
       // asterisk for each character.
       EXPECT_EQ(pin["secure"], true);
       EXPECT_TRUE(pin["text"].is_null());
       EXPECT_EQ(pin["length"], 4);
       EXPECT_EQ(state["steps"][1]["step"], "type pinEditText ****");
       // Searches the whole state, so the PIN may not turn up in the log, the settings or a step
       // either.
       EXPECT_EQ(state.dump().find("4711"), std::string::npos);
       EXPECT_EQ(Model(state)["talverin.fixture.pinLength"], "4");
     }},
    {"TextThatIsNotUTF8IsRefused",
     {"type", "jobNameEditText",
      "a\xff"
      "b"},
     2,
     [](const Json& state) {
       // The bad text is an error (exit status 2), not an ignored step, yet the final state is
       // still written. In the arguments the literal is split after \xff because a following "b"
       // would be read as part of the hexadecimal escape.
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
       // An ignored step is not a failure: the exit status stays 0 and the reason tells why
       // nothing happened. A script that needs the step to take effect has to read the result.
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
       // Here the menu is enabled and only the item is not, hence a reason of its own. A disabled
       // menu gives "ignored-disabled", as in PaperChangeReachesThePanel.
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
       // Arrays compare in order, so this also fixes the sequence in which the summary lists its
       // keys. Its entries hold the titles shown to the user ("None"), while the model dictionary
       // holds the keywords ("none").
       EXPECT_EQ(summary["order"],
                 Json::parse(R"(["Staple","QVDuplex","talverin.fixture.secure"])"));
       EXPECT_EQ(summary["entries"]["Staple"], "None");
       // No "summary" step named this panel, and the field is present as null.
       EXPECT_TRUE(Panel(state, "setup")["summary"].is_null());
     }},
    {"HideAsksThePanelBeforeEndingEditing",
     {"check", "secureCheckBox", "on", "type", "pinEditText", "12", "hide", "finishing", "type",
      "jobNameEditText", "Memo", "hide", "finishing"},
     0,
     [](const Json& state) {
       // The panel abandoned the PIN's editing: its action never ran.
       EXPECT_EQ(Model(state)["talverin.fixture.pinLength"], "0");
       // Contrast with the PIN: the job name was also still being edited at the second "hide", and
       // there the editing was ended normally, so its action ran and stored the text.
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
       // Only an accepted print copies the panel's choices to the top level of the settings, and
       // the strings there become job options. The "750" entry is a dictionary, which has no form
       // as a single option value, so it must not appear.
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
       // A refusal has its own exit status, 3, apart from the 2 of a wrong step, and gives the
       // panel's text as an alert. The settings stay without top-level copies. The next case shows
       // that a later accepted print brings the status back to 0.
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
       // The count tells a paper set before the dialog opened from one changed later: this "paper"
       // step gives 1, while the --paper option in PaperOptionsReachTheDialog gives 0. With this
       // envelope the whole staple menu is disabled, so the "select" that follows is ignored.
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
       // The two menus belong to different panels, and each writes its key into the same
       // dictionary. If one panel replaced the dictionary instead of adding to it, the media type
       // stored first would be gone.
       EXPECT_EQ(Model(state)["MediaType"], "Transparency");
       EXPECT_EQ(Model(state)["Staple"], "double");
       EXPECT_EQ(state["steps"][0]["panel"], "setup");
     }},
    {"DestinationSwitchRecreatesThePanels",
     {"--ppd-for", "other=" + kFixtures + "/other-model.ppd", "select", "staplePopUp", "double",
      "destination", "other"},
     0,
     [](const Json& state) {
       // The text comes from the PPD that --ppd-for gave to this queue. The new panel starts at
       // item 0 from the new queue's own dictionary, while "double" stays stored for the queue
       // that was left.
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
       // No --ppd-for names this queue, so it keeps the PPD the dialog started with.
       EXPECT_EQ(Finishing(state, "ppdStaticText")["text"], "TALVERIN 770");
       EXPECT_EQ(state["destination"]["ppd"], QVDIALOG_SAMPLE_PPD);
     }},
    {"DestinationWithoutPPDOpensNoPanel",
     {"--ppd-for", "broken=" + kFixtures + "/not-a-ppd.ppd", "destination", "broken"},
     0,
     [](const Json& state) {
       // Switching to a queue whose PPD cannot be read is not an error: the step is "ok" and the
       // dialog merely has no panels. The same file given with --ppd ends the run with status 1,
       // as PPDNotAPPD shows.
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
       // Fatal because the next lines index the first panel; on an empty array that would be
       // undefined.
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
       // No step runs in this case, so the menu and the check box show what the panels read from
       // the file when they were created. The foreign key checked last must pass through, although
       // no fixture control uses it.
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

// The order of the checks matters: the status comes first, with standard error as the explanation,
// then the presence of a document, because last() needs one, and only then the case's own check.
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
  // Subject to the same naming rules as in StepCase.
  const char* name;
  std::vector<std::string> args;
  std::string input;  // standard input (for --script -)
  // In this table 2 goes with wrong options, steps, scripts and settings files, and 1 with a
  // document, PPD or panel plug-in that cannot be used. So "bogus" as a panel gives 2, but
  // "security", a known panel that is not installed, gives 1.
  int status;
  std::string named;  // what the message must name
};

// Most rows sit just past a limit. "#4" is the first index beyond the four staple items 0 to 3. In
// InputWithoutALineLeft the first "input" takes the only line, "Memo", and the second finds none.
// In InputWhileTheScriptReadsStandardInput the script already owns standard input, so an "input"
// step there cannot have a line of its own.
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
    {"SettingsModelEntryNotADictionary",
     {"--settings", kFixtures + "/model-entry-not-dictionary.plist"},
     "",
     2,
     "the model entry \"750\" is not a dictionary of per-queue dictionaries"},
    {"SettingsModelQueueNotADictionary",
     {"--settings", kFixtures + "/model-queue-not-dictionary.plist"},
     "",
     2,
     "the model entry \"770\" holds \"default\", which is not a dictionary"},
    {"UnknownOption", {"--bogus"}, "", 2, "--bogus"},
    {"UnknownPanelOption", {"--panels", "finishing,bogus"}, "", 2, "bogus"},
    {"PrintToIsGone", {"--print-to", "office"}, "", 2, "--printer"},
    {"FileWithoutPrinter", {"--file", "report.ps"}, "", 2, "--printer"},
    {"WaitWithoutFile", {"--printer", "office", "--wait"}, "", 2, "--file"},
    {"PrinterWithPPD", {"--printer", "office", "--ppd", "x.ppd"}, "", 2, "--ppd"},
    {"PresetWithSettings", {"--preset", "office", "--settings", "x.plist"}, "", 2, "--settings"},
    {"PresetNameLeavesTheFolder", {"--preset", "../office"}, "", 2, "../office"},
    {"ListingTakesNoSteps", {"--list-presets", "print"}, "", 2, "--list-presets"},
    {"TwoListings", {"--list-presets", "--list-printers"}, "", 2, "--list-printers"},
    {"InputWhileTheScriptReadsStandardInput",
     {"--script", "-"},
     "input jobNameEditText\n",
     2,
     "standard input:1"},
    {"InputWithoutALineLeft",
     {"input", "jobNameEditText", "input", "jobNameEditText"},
     "Memo\n",
     2,
     "jobNameEditText"},
    {"InputNotUTF8", {"input", "jobNameEditText"}, "Memo\xff\n", 2, "not UTF-8"},
    {"DocumentMissing",
     {"--printer", "office", "--file", "/nonexistent/report.ps"},
     "",
     1,
     "/nonexistent/report.ps"},
    {"DocumentIsAFolder", {"--printer", "office", "--file", "/tmp"}, "", 1, "/tmp"},
    {"PaperOptionMalformed", {"--paper", "A4"}, "", 2, "A4"},
    {"PPDNotAPPD", {"--ppd", kFixtures + "/not-a-ppd.ppd"}, "", 1, "not-a-ppd.ppd"},
    {"PPDMissing", {"--ppd", "/nonexistent/printer.ppd"}, "", 1, "/nonexistent/printer.ppd"},
    {"PanelNotInstalled", {"--panels", "security"}, "", 1, "SecurityPane.plugin"},
};

// GoogleTest finds this function through the type's namespace, so it must stay in the same one as
// FailureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ExitsWithItsStatusAndNamesTheCulprit) {
  const FailureCase& c = GetParam();
  const ToolRun run = RunOnFixtures(c.args, c.input);
  // Neither check is fatal, so a wrong status does not hide a wrong message.
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Qvdialog, FailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// Plug-in folders that yield no plug-in: exit status 1 and the folder or bundle named.
TEST(QvdialogPlugIns, UnloadablePlugInsExitWithStatusOne) {
  // Declared outside the loop because the second case needs the folder to exist while qvdialog
  // searches it. Its path is new in each run, so finding it in the message proves that the folder
  // searched is named.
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
    // A run that fails before the dialog opens writes no state, even with --json. A script must
    // look at the exit status before it parses the output.
    EXPECT_TRUE(run.out.empty());
  }
}

// QVDIALOG_PLUGINS names the folder; --plugins wins over it.
TEST(QvdialogPlugIns, EnvironmentNamesTheFolderAndTheOptionWins) {
  // Goes straight to RunQvdialog, as RunOnFixtures would add --plugins and hide what the variable
  // does. Two panels, finishing and setup, show that the folder was found and loaded.
  const ToolRun fromEnvironment = RunQvdialog({"--json"}, "", {{"QVDIALOG_PLUGINS", kPlugins}});
  ASSERT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
  EXPECT_EQ(fromEnvironment.last()["panels"].size(), 2u);

  // The variable names a good folder and the option a bad one. Had the variable won, or served as
  // a fallback, the run would have ended with 0.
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
  // Three steps are given and two recorded: the first succeeds, "triple" fails, and "print" never
  // starts, which the null job options confirm.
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
  // One document from the "state" step and one from --json at the end. The first must still show
  // item 1, so it was written between the two choices and not afterwards.
  ASSERT_EQ(run.documents.size(), 2u);
  EXPECT_EQ(Finishing(run.documents[0], "staplePopUp")["selected"], 1);
  EXPECT_EQ(Finishing(run.documents[1], "staplePopUp")["selected"], 2);
}

// A script: comments, blank lines, quotes and the command line's steps after it.
TEST(QvdialogSteps, ScriptSplitsWordsAsAShellDoes) {
  // The third line needs both kinds of escape: \" inside double quotes gives Quarterly "Q3"
  // report. In the last line ' it' followed by \' and 's' joins into one word, " it's", whose
  // leading space is kept. Typing after the commit adds to the text already there.
  const std::string script =
      "# the job's name\n"
      "\n"
      "type jobNameEditText \"Quarterly \\\"Q3\\\" report\"   # trailing comment\n"
      "commit jobNameEditText\n"
      "type jobNameEditText ' it'\\''s'\n";
  const ToolRun run = RunOnFixtures({"--script", "-", "check", "duplexCheckBox", "on"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  // The script does not commit the last piece; the "check" from the command line ends the editing.
  // That step comes fourth, after the three from the script, which shows that script steps run
  // first.
  EXPECT_EQ(Model(run.last())["talverin.fixture.jobName"], "Quarterly \"Q3\" report it's");
  EXPECT_EQ(run.last()["steps"][0]["origin"], "standard input:3");
  EXPECT_EQ(run.last()["steps"][3]["step"], "check duplexCheckBox on");
}

// --save-settings writes a private file that --settings starts from again.
TEST(QvdialogSettings, SavedSettingsRoundTrip) {
  TempFolder folder;
  const std::string saved = folder.file("preset.plist");
  // The temporary stream is closed at the end of the statement, so the old contents are on disk
  // before the mode is changed and qvdialog starts. The wider mode 0644 is set on purpose: the
  // saved file must end as 0600 and not inherit what was there.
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
  // Item 1 of the media menu is Transparency. Each panel stored one of the two choices, so the
  // file is shown to carry the settings of both.
  EXPECT_EQ(Panel(second.last(), "setup")["controls"]["mediaTypePopUp"]["selected"], 1);
  EXPECT_EQ(second.last()["printSettings"], first.last()["printSettings"]);
}

// A settings file that cannot be written: exit status 2, the old file kept.
TEST(QvdialogSettings, UnwritableSaveFileIsNamed) {
  // The missing parent folder makes the write fail whoever runs the test; a file made read-only
  // would not stop the superuser.
  const ToolRun run = RunOnFixtures({"--save-settings", "/nonexistent/dir/out.plist"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/nonexistent/dir/out.plist"), std::string::npos) << run.err;
}

// Only a regular file is replaced: a symbolic link, a FIFO or a folder is
// refused with exit status 2 and left as it was.
TEST(QvdialogSettings, SaveRefusesWhatIsNotARegularFile) {
  TempFolder folder;
  const std::string target = folder.file("target.plist");
  std::ofstream(target) << "kept";
  const std::string link = folder.file("link.plist");
  // The link leads to a good regular file, so following it would succeed and overwrite the target.
  // The contents checked at the end would reveal that.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string fifo = folder.file("fifo.plist");
  // A FIFO without a reader blocks whoever opens it for writing in the ordinary way, so a missing
  // check could show up as a run that hangs.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string subfolder = folder.file("folder.plist");
  ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);

  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {link, "is a symbolic link"},
      {fifo, "is not a regular file"},
      {subfolder, "is not a regular file"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunOnFixtures({"--save-settings", c.path});
    EXPECT_EQ(run.status, 2) << c.path;
    EXPECT_NE(run.err.find("--save-settings " + c.path + ": " + c.reason), std::string::npos)
        << run.err;
  }
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report the regular target even if the
  // link were intact.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Slurp(target), "kept");
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // The four entries are the target, the link, the FIFO and the subfolder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            4)
      << "no temporary file left behind";
}

// Property lists that would crash or exhaust the reader are refused on load
// with exit status 2.
TEST(QvdialogSettings, HostileSettingsAreRefused) {
  TempFolder folder;
  const std::string deep = folder.file("deep.plist");
  {
    std::ofstream file(deep);
    file << "<plist>";
    // The arrays are never closed, so the text is not well formed either. The expected reason is
    // the depth, which means the reader must stop at its limit and not reach the end of the file.
    for (int i = 0; i < 1000000; ++i) {
      file << "<array>";
    }
  }
  // Twenty arrays, each holding the next fourteen times: 14^20 values in a
  // few hundred bytes (two-byte offsets, one-byte references).
  auto bigEndian = [](std::size_t value, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; --i) {
      bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
  };
  std::string shared = "bplist00";
  std::string offsets;
  for (int level = 0; level <= 20; ++level) {
    // The offset is taken before the object is appended, since it must point to the object's first
    // byte. The header is 8 bytes and each array 15, so the offsets run 8, 23, 38 and so on up to
    // 308 for the last object.
    offsets += bigEndian(shared.size(), 2);
    // 0xAE marks an array of fourteen elements, and the fourteen bytes after it all refer to the
    // next object. The last object, 0x09, is the value true, which ends the chain. At 21 levels it
    // stays far below the depth limit, so only the count of values can refuse it: five levels down
    // there are already 14^5 = 537824.
    shared += level < 20 ? "\xAE" + std::string(14, static_cast<char>(level + 1)) : "\x09";
  }
  const std::size_t table = shared.size();
  // The trailer has to be exactly 32 bytes: six zero bytes, the offset size 2, the reference size
  // 1, then three 8-byte numbers for the object count 21, the top object 0 and the start of the
  // offset table. With the table at byte 309 the whole file is 309 + 42 + 32 = 383 bytes.
  shared += offsets + std::string(6, '\0') + bigEndian(2, 1) + bigEndian(1, 1) + bigEndian(21, 8) +
            bigEndian(0, 8) + bigEndian(table, 8);
  const std::string sharedPath = folder.file("shared.plist");
  std::ofstream(sharedPath, std::ios::binary) << shared;

  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {deep, "nested deeper than 512 levels"},
      {sharedPath, "more than 262144 values"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunOnFixtures({"--settings", c.path});
    EXPECT_EQ(run.status, 2) << c.path;
    EXPECT_NE(run.err.find("--settings " + c.path + ": property list "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

// "input" types the next line of standard input; a secure field's text is
// never shown.
TEST(QvdialogSteps, InputTypesTheNextLinesOfStandardInput) {
  // The lines are taken as they stand, unlike script words: the quotes stay, and the carriage
  // return before the newline is removed. The first "input" takes line one and the second line
  // two.
  const ToolRun run = RunOnFixtures({"check", "secureCheckBox", "on", "input", "jobNameEditText",
                                     "input", "pinEditText", "commit", "pinEditText"},
                                    "Quarterly \"Q3\" report\r\n4711\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Json& state = run.last();
  EXPECT_EQ(Finishing(state, "jobNameEditText")["text"], "Quarterly \"Q3\" report");
  EXPECT_EQ(Model(state)["talverin.fixture.pinLength"], "4");
  // The recorded step shows neither the text nor asterisks, because the text was never part of the
  // step.
  EXPECT_EQ(state["steps"][2]["step"], "input pinEditText");
  EXPECT_EQ(run.out.find("4711"), std::string::npos);
  EXPECT_EQ(run.err.find("4711"), std::string::npos);
}

// Without --file, an accepted print writes its options as the one argument
// of lp -o: cupsParseOptions reads back exactly the job options, awkward
// values included. With --json the state carries the same text.
TEST(QvdialogPrint, WithoutADocumentWritesTheOptionsForLp) {
  const std::vector<std::string> steps = {
      "paste", "jobNameEditText", "a,b \"q\" 'q' back\\slash\vvt\fff\rcr\nnl\ttab {x", "print"};
  std::vector<std::string> args = {"--plugins", kPlugins, "--title", "Q3 report"};
  args.insert(args.end(), steps.begin(), steps.end());
  const ToolRun plain = RunQvdialog(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Skips the first two words, --plugins and its folder, because RunOnFixtures adds them itself.
  // Otherwise both runs get the same arguments and differ only by --json, which makes their option
  // texts comparable.
  const ToolRun json = RunOnFixtures(std::vector<std::string>(args.begin() + 2, args.end()));
  ASSERT_EQ(json.status, 0) << json.err;
  const Json& state = json.last();
  EXPECT_EQ(plain.out, state["lpOptions"].get<std::string>() + "\n");
  EXPECT_TRUE(state["job"].is_null());

  cups_option_t* parsed = nullptr;
  const std::string text = state["lpOptions"];
  const int count = cupsParseOptions(text.c_str(), 0, &parsed);
  // An equal count catches a value that breaks apart: a space left unescaped would end the option
  // and start another one, which a comparison by name alone would not notice.
  EXPECT_EQ(count, static_cast<int>(state["jobOptions"].size())) << text;
  for (const auto& [name, value] : state["jobOptions"].items()) {
    const char* read = cupsGetOption(name.c_str(), count, parsed);
    // cupsGetOption returns null for an unknown name, and a std::string must not be built from
    // null. The text is copied here, before cupsFreeOptions releases it.
    EXPECT_EQ(read != nullptr ? std::string(read) : "<missing>", value.get<std::string>()) << name;
  }
  cupsFreeOptions(count, parsed);
  EXPECT_EQ(state["jobOptions"]["com.apple.print.JobInfo.PMJobName"], "Q3 report");
  EXPECT_EQ(state["jobOptions"]["talverin.fixture.jobName"], steps[2]);
}

// A scheduler that is not running: --printer and --list-printers say which
// one, exit status 1, and nothing is printed.
TEST(QvdialogPrint, SchedulerNotRunningIsNamed) {
  TempFolder folder;
  // The path is never created, so no scheduler can answer there. CUPS takes a CUPS_SERVER value
  // starting with a slash as a local socket, and the setting keeps the test away from a scheduler
  // on the machine.
  const std::string socket = folder.file("cups.sock");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--plugins", kPlugins, "--printer", "office", "print"},
        std::vector<std::string>{"--list-printers"}}) {
    const ToolRun run = RunQvdialog(args, "", {{"CUPS_SERVER", socket}});
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find(socket), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// ---------------------------------------------------------------------------
// Presets: settings kept between runs under a name.

// qvdialog with its presets in a folder of the test's.
ToolRun RunWithPresets(const TempFolder& config, std::vector<std::string> args,
                       const std::string& input = "") {
  args.insert(args.begin(), {"--plugins", kPlugins, "--json"});
  // XDG_CONFIG_HOME points into the test's folder, so runs that share one `config` see each
  // other's presets and the user's own are neither read nor changed.
  return RunQvdialog(args, input, {{"XDG_CONFIG_HOME", config.path()}});
}

// An accepted print stores the preset; the next run starts from it; a refused
// print or a run without print or save stores nothing.
TEST(QvdialogPresets, AcceptedPrintStoresAndTheNextRunStartsFromIt) {
  TempFolder config;
  const std::string file = config.file("talverin/presets/office.plist");
  const ToolRun refused =
      RunWithPresets(config, {"--preset", "office", "check", "secureCheckBox", "on", "print"});
  EXPECT_EQ(refused.status, 3);
  // The refused print runs first, while nothing is stored yet; afterwards a file left by it could
  // not be told from one written by the accepted print.
  EXPECT_FALSE(std::filesystem::exists(file));

  const ToolRun first =
      RunWithPresets(config, {"--preset", "office", "select", "staplePopUp", "double", "print"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.last()["steps"][1]["reason"].get<std::string>().find("stored as preset office"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(config.file("talverin/presets").c_str(), &info), 0);
  // The first store also creates the folder, and closes it to everyone else.
  // UnusablePresetStopsBeforeTheDialog shows why modes matter: a preset that others may write to
  // is not used.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // This run stores through "save" and does not print. It begins with item 2 from the first run
  // and adds the media type, which the third run then finds.
  const ToolRun second = RunWithPresets(
      config, {"--preset", "office", "select", "mediaTypePopUp", "Transparency", "save", "setup"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Finishing(second.last(), "staplePopUp")["selected"], 2);
  // The top-level copies of the first job's options stay out of the preset.
  EXPECT_FALSE(second.last()["printSettings"].contains("Staple"));

  const ToolRun third = RunWithPresets(config, {"--preset", "office"});
  EXPECT_EQ(Panel(third.last(), "setup")["controls"]["mediaTypePopUp"]["selected"], 1);

  const ToolRun list = RunQvdialog({"--list-presets"}, "", {{"XDG_CONFIG_HOME", config.path()}});
  EXPECT_EQ(list.out, "office\n");
  const ToolRun deleted =
      RunQvdialog({"--delete-preset", "office"}, "", {{"XDG_CONFIG_HOME", config.path()}});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_FALSE(std::filesystem::exists(file));
  const ToolRun again =
      RunQvdialog({"--delete-preset", "office"}, "", {{"XDG_CONFIG_HOME", config.path()}});
  // Deleting a name that no longer exists is an error and not a silent success.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("office"), std::string::npos) << again.err;
}

// A preset qvdialog must not use: exit status 1 naming the file, no panel
// step or print run, the file left as it was.
TEST(QvdialogPresets, UnusablePresetStopsBeforeTheDialog) {
  const struct {
    const char* name;
    std::string content;
    mode_t mode;
    const char* named;
  } cases[] = {
      {"malformed", "<plist><dict>", 0600, "not a property list"},
      {"array", Slurp(kFixtures + "/array-settings.plist"), 0600, "not a dictionary"},
      {"shared", Slurp(kFixtures + "/settings-preset.plist"), 0666, "writable by group or others"},
  };
  for (const auto& c : cases) {
    TempFolder config;
    const std::string folder = config.file("talverin/presets");
    std::filesystem::create_directories(folder);
    // create_directories leaves the modes to the umask. Setting 0700 on both levels keeps a loose
    // umask from adding a second reason for refusal.
    chmod(config.file("talverin").c_str(), 0700);
    chmod(folder.c_str(), 0700);
    const std::string file = folder + "/office.plist";
    std::ofstream(file) << c.content;
    // Set after the file is closed, because the mode of a newly created file also depends on the
    // umask, which would usually take the write bits out of 0666.
    chmod(file.c_str(), c.mode);

    const ToolRun run = RunWithPresets(config, {"--preset", "office", "print"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << c.name;
    EXPECT_EQ(Slurp(file), c.content) << c.name;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.mode) << c.name;
  }
}

// A preset or settings file larger than memory (a sparse terabyte) or one that
// never ends (a FIFO) is refused with its reason before it is read: no abort,
// no wait, no panel step, and the file left as it was.
TEST(QvdialogPresets, HugeOrEndlessFilesAreRefusedUnread) {
  TempFolder config;
  const std::string folder = config.file("talverin/presets");
  std::filesystem::create_directories(folder);
  chmod(config.file("talverin").c_str(), 0700);
  chmod(folder.c_str(), 0700);
  const std::string preset = folder + "/huge.plist";
  const std::string settings = config.file("huge-settings.plist");
  for (const std::string& path : {preset, settings}) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    // Extending with ftruncate writes no data, so the file takes next to no disk space on a file
    // system with sparse files. off_t{1} is needed because shifting a plain int by 40 bits is
    // undefined; the size is 2^40 = 1099511627776 bytes, the number in the expected messages.
    ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0) << path;
    close(fd);
  }
  const std::string fifo = config.file("endless.plist");
  // Nothing ever opens the FIFO for writing, so an ordinary open for reading would wait forever.
  // The type has to be checked without such an open.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    // The same huge file gives status 1 as a preset and 2 through --settings, in line with the
    // other tests. The limit in the messages is 64 * 1024 * 1024 = 67108864 bytes.
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--preset", "huge", "print"},
       1,
       preset + " is 1099511627776 bytes, more than the 67108864 bytes a settings file may hold"},
      {{"--settings", settings, "print"},
       2,
       "--settings " + settings +
           ": is 1099511627776 bytes, more than the 67108864 bytes a settings file may hold"},
      {{"--settings", fifo, "print"}, 2, "--settings " + fifo + ": is not a regular file"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunWithPresets(config, c.args);
    // args[1] is the preset name or the path, which tells the three runs apart when one fails.
    EXPECT_EQ(run.status, c.status) << c.args[1] << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  struct stat info {};
  ASSERT_EQ(stat(preset.c_str(), &info), 0);
  // The unchanged size shows that the refused preset was neither cut short nor replaced by the
  // "print" step that followed it.
  EXPECT_EQ(info.st_size, off_t{1} << 40);
}

}  // namespace
