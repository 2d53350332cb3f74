// qvprint run as its users run it, on a virtual display: the panel dialog
// cases through qvdialog and qvprint give the same state (print settings, job
// options, alerts, summaries and controls) and pass the same checks; the
// screenshots; Cancel and Print; no scheduler and missing plug-ins; no
// display at all.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "panels/finishing/finishing-dialog-cases.h"
#include "panels/security/security-dialog-cases.h"
#include "panels/setup/setup-dialog-cases.h"
#include "panels/support/dialog-run.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// How many words each step takes after its name.
std::size_t StepArity(const std::string& step) {
  static const std::map<std::string, std::size_t> arity = {
      {"select", 2},      {"check", 2}, {"type", 2},  {"paste", 2},   {"erase", 2},   {"commit", 1},
      {"show", 1},        {"hide", 1},  {"save", 1},  {"restore", 1}, {"summary", 1}, {"paper", 2},
      {"destination", 1}, {"print", 0}, {"state", 0}, {"close", 0}};
  const auto found = arity.find(step);
  return found != arity.end() ? found->second : 0;
}

// A word quoted for a script line.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// A temporary folder removed at the end.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/qvprint-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// qvdialog's arguments of a case for qvprint: the options as they are, the
// steps after them written into a script.
std::vector<std::string> AsScript(const std::vector<std::string>& args, const TempFolder& folder) {
  std::vector<std::string> options;
  std::size_t i = 0;
  while (i < args.size() && args[i].rfind("--", 0) == 0) {
    options.push_back(args[i]);
    if (args[i] != "--fit-to-page" && i + 1 < args.size()) {
      options.push_back(args[++i]);
    }
    ++i;
  }
  const std::string script = folder.path() + "/steps";
  std::ofstream out(script);
  while (i < args.size()) {
    const std::size_t count = StepArity(args[i]);
    out << args[i];
    for (std::size_t k = 1; k <= count && i + k < args.size(); ++k) {
      out << " " << Quoted(args[i + k]);
    }
    out << "\n";
    i += count + 1;
  }
  options.push_back("--script");
  options.push_back(script);
  return options;
}

// What both front ends must agree on.
Json Comparable(const Json& state) {
  Json panels = Json::array();
  for (const Json& panel : state["panels"]) {
    panels.push_back({{"name", panel["name"]},
                      {"title", panel["title"]},
                      {"controls", panel["controls"]},
                      {"summary", panel["summary"]}});
  }
  Json results = Json::array();
  for (const Json& step : state["steps"]) {
    results.push_back(step["result"]);
  }
  return {{"panels", panels},
          {"printSettings", state["printSettings"]},
          {"jobOptions", state["jobOptions"]},
          {"alerts", state["alerts"]},
          {"results", results}};
}

class QvprintParityTest : public testing::TestWithParam<DialogCase> {};

TEST_P(QvprintParityTest, SameStateAsQvdialog) {
  const TempFolder folder;
  const DialogRun headless = RunDialog(GetParam().args);
  const DialogRun desktop = RunFrontEnd(QVPRINT_PATH, AsScript(GetParam().args, folder));
  ASSERT_TRUE(headless.state.is_object()) << headless.err;
  ASSERT_TRUE(desktop.state.is_object()) << desktop.out << desktop.err;
  EXPECT_EQ(desktop.status, headless.status) << desktop.err;
  EXPECT_EQ(Comparable(desktop.state).dump(1), Comparable(headless.state).dump(1));
  GetParam().check(desktop.state);
}

std::string CaseName(const testing::TestParamInfo<DialogCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Security, QvprintParityTest, testing::ValuesIn(security_cases::Cases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Finishing, QvprintParityTest, testing::ValuesIn(finishing_cases::Cases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Setup, QvprintParityTest, testing::ValuesIn(setup_cases::Cases()),
                         CaseName);

// Counts the different pixels of a PNG; 0 when it cannot be read.
std::size_t DistinctPixels(const std::string& file, int* width, int* height) {
  GError* error = nullptr;
  GdkTexture* texture = gdk_texture_new_from_filename(file.c_str(), &error);
  if (texture == nullptr) {
    g_clear_error(&error);
    return 0;
  }
  *width = gdk_texture_get_width(texture);
  *height = gdk_texture_get_height(texture);
  const std::size_t stride = static_cast<std::size_t>(*width) * 4;
  std::vector<guchar> pixels(stride * static_cast<std::size_t>(*height));
  gdk_texture_download(texture, pixels.data(), stride);
  g_object_unref(texture);
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    seen.insert(static_cast<std::uint32_t>(pixels[i]) | pixels[i + 1] << 8 | pixels[i + 2] << 16 |
                static_cast<std::uint32_t>(pixels[i + 3]) << 24);
  }
  return seen.size();
}

TEST(QvprintScreenshotTest, EachPageAtTheWindowsSizeAndNotBlank) {
  const TempFolder folder;
  const DialogRun run =
      RunFrontEnd(QVPRINT_PATH, {"--ppd", kSamplePPD, "--screenshot", folder.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json& window = run.state["window"];
  std::set<std::string> names;
  for (const Json& file : window["screenshots"]) {
    names.insert(fs::path(file.get<std::string>()).stem().string());
    int width = 0;
    int height = 0;
    EXPECT_GT(DistinctPixels(file.get<std::string>(), &width, &height), 20u) << file;
    EXPECT_EQ(width, window["width"].get<int>()) << file;
    EXPECT_EQ(height, window["height"].get<int>()) << file;
  }
  for (const Json& panel : run.state["panels"]) {
    EXPECT_EQ(names.count(panel["name"].get<std::string>()), 1u) << panel["name"];
  }
  EXPECT_EQ(names.count("summary"), 1u);
  EXPECT_GE(run.state["panels"].size(), 2u);
}

// Without a scheduler's queue Print gives the job options, as qvdialog's
// print step does; Cancel gives nothing.
TEST(QvprintButtonTest, CancelGivesNothingPrintGivesTheJobOptions) {
  const struct {
    const char* button;
    bool printed;
    const char* outcome;
  } kCases[] = {{"cancel", false, "cancelled"}, {"print", true, "printed"}};
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.button);
    const DialogRun run =
        RunFrontEnd(QVPRINT_PATH, {"--ppd", kSamplePPD, "--panels", "finishing", "--press",
                                   testCase.button, "--script", "/dev/null"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.state["window"]["outcome"], testCase.outcome);
    EXPECT_EQ(run.state["jobOptions"].is_object(), testCase.printed);
    EXPECT_EQ(run.state["lpOptions"].is_string(), testCase.printed);
    EXPECT_TRUE(run.state["job"].is_null());
    if (testCase.printed) {
      EXPECT_EQ(run.state["jobOptions"]["Staple"], "None");
    }
  }
}

// No scheduler, and only one of the three plug-ins: the window opens on the
// sample PPD with the panel there is, and says what is missing.
TEST(QvprintMissingTest, NoSchedulerAndMissingPlugInsOpenTheWindowAndSaySo) {
  const TempFolder folder;
  const std::string plugins = folder.path() + "/plugins";
  fs::create_directories(plugins);
  fs::create_directory_symlink(fs::path(QV_PLUGIN_FOLDER) / "FinishingPane.plugin",
                               fs::path(plugins) / "FinishingPane.plugin");
  const std::string document = folder.path() + "/job.ps";
  std::ofstream(document) << "%!PS\nshowpage\n";
  const DialogRun run =
      RunFrontEnd(QVPRINT_PATH, {"--plugins", plugins, "--press", "cancel", document}, "",
                  {{"CUPS_SERVER", folder.path() + "/no-scheduler.sock"}});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.state["panels"].size(), 1u);
  EXPECT_EQ(run.state["panels"][0]["name"], "finishing");
  const std::string status = run.state["window"]["status"].get<std::string>();
  for (const char* said : {"no-scheduler.sock", "sample PPD", "job.ps cannot be printed",
                           "panel security", "panel setup"}) {
    EXPECT_NE(status.find(said), std::string::npos) << said << " in " << status;
  }
}

// The presets row: Save keeps the panels' choices in the preset store that
// qvdialog's --preset reads, Load brings them back into the panels, Delete
// removes the preset.
TEST(QvprintPresetTest, SaveLoadDeleteInTheSameStoreAsQvdialog) {
  const TempFolder folder;
  const std::map<std::string, std::optional<std::string>> environment = {
      {"XDG_CONFIG_HOME", folder.path()}};
  const std::string preset = folder.path() + "/talverin/presets/office.plist";
  auto staple = [](const Json& state) {
    for (const Json& panel : state["panels"]) {
      if (panel["controls"].contains("staplePopUp")) {
        return DialogSelected(panel["controls"]["staplePopUp"]);
      }
    }
    return std::string();
  };
  const std::vector<std::string> options = {"--ppd", kSamplePPD, "--panels", "finishing"};
  auto with = [&](std::vector<std::string> words) {
    words.insert(words.begin(), options.begin(), options.end());
    return words;
  };

  // 1. Save.
  const TempFolder scripts;
  std::ofstream(scripts.path() + "/staple") << "select staplePopUp TopLeft\n";
  DialogRun run = RunFrontEnd(
      QVPRINT_PATH, with({"--script", scripts.path() + "/staple", "--press", "save-preset=office"}),
      "", environment);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(preset)) << run.state["window"]["status"];
  EXPECT_EQ(fs::status(preset).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // 2. qvdialog starts from it; qvprint's Load brings it into a fresh window.
  run = RunDialog(with({"--preset", "office"}), "", environment);
  EXPECT_EQ(staple(run.state), "TopLeft") << run.err;
  run = RunFrontEnd(QVPRINT_PATH, with({"--press", "load-preset=office"}), "", environment);
  EXPECT_EQ(staple(run.state), "TopLeft") << run.state["window"]["status"];

  // 3. Delete; loading it again is an error the window shows.
  run = RunFrontEnd(QVPRINT_PATH,
                    with({"--press", "delete-preset=office", "--press", "load-preset=office"}), "",
                    environment);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(preset));
  EXPECT_NE(run.state["window"]["status"].get<std::string>().find("no preset office"),
            std::string::npos)
      << run.state["window"]["status"];
}

TEST(QvprintDisplayTest, NoDisplayIsAClearErrorNotACrash) {
  const DialogRun run = RunFrontEnd(QVPRINT_PATH, {"--ppd", kSamplePPD}, "",
                                    {{"DISPLAY", std::nullopt},
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"GDK_BACKEND", std::nullopt}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot open a display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qvtest
