// The session's start and what it keeps between dialogs: the settings file it
// starts from and the one it saves, the plug-ins it cannot load, and the
// presets a window stores, loads and deletes by name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session-test-support.h"
#include "tools/dialog-session/presets.h"

namespace sessiontest {
namespace {

using qv::session::HostError;
using qv::session::SettingsFileError;
using Output = DialogSession::Output;

// A settings file that cannot be read stops the start, naming the file and why.
TEST_F(DialogSessionTest, UnreadableSettingsFileStopsTheStart) {
  const std::string notAList = home_.file("settings.txt");
  std::ofstream(notAList) << "OutputBin=FaceUp\n";
  for (const std::string& path : {home_.file("missing.plist"), notAList, home_.path()}) {
    SCOPED_TRACE(path);
    SessionConfig config = Config();
    config.settingsFile = path;
    DialogSession session(config);
    try {
      session.start();
      ADD_FAILURE() << "no SettingsFileError";
    } catch (const SettingsFileError& error) {
      EXPECT_EQ(error.path(), path);
      EXPECT_FALSE(error.reason().empty());
      EXPECT_EQ(std::string(error.what()), "the settings file " + path + ": " + error.reason());
    }
    EXPECT_TRUE(session.openPanels().empty());
  }
}

// Plug-ins that are not there stop the start, naming the folder or bundle.
TEST_F(DialogSessionTest, MissingPlugInsStopTheStart) {
  const std::string folder = home_.file("no-plugins");
  struct Case {
    std::optional<std::vector<std::string>> panels;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, "no panel plug-ins in " + folder +
                         " (SecurityPane.plugin, FinishingPane.plugin, SetupPane.plugin)"},
      {std::vector<std::string>{"finishing"},
       "panel finishing: no plug-in bundle " + folder + "/FinishingPane.plugin"},
  };
  for (const Case& c : cases) {
    SessionConfig config = Config();
    config.pluginFolder = folder;
    config.panels = c.panels;
    DialogSession session(config);
    try {
      session.start();
      ADD_FAILURE() << "no HostError";
    } catch (const HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A window opens with the plug-ins it can load, and says which it could not.
TEST_F(DialogSessionTest, UnloadablePlugInsAreSkippedAndListed) {
  const std::string folder = home_.file("plugins");
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory_symlink(std::string(QV_PLUGIN_FOLDER) + "/SecurityPane.plugin",
                                            folder + "/SecurityPane.plugin");
  SessionConfig config = Config();
  config.pluginFolder = folder;
  config.skipUnloadablePanels = true;
  std::unique_ptr<DialogSession> session = Start(config);

  const std::vector<std::string> missing = {
      "panel finishing: no plug-in bundle " + folder + "/FinishingPane.plugin",
      "panel setup: no plug-in bundle " + folder + "/SetupPane.plugin"};
  EXPECT_EQ(session->missingPanels(), missing);
  EXPECT_EQ(Said(Output::Notice), missing);
  ASSERT_EQ(session->openPanels().size(), 1u);
  EXPECT_EQ(session->openPanels()[0].name, "security");
}

// Saved settings, entries under keys that are not strings left out and
// counted, are what the next session starts from.
TEST_F(DialogSessionTest, SavedSettingsAreWhatTheNextSessionStartsFrom) {
  const std::string path = home_.file("settings.plist");
  {
    std::unique_ptr<DialogSession> session = Start();
    session->select("outputBinPopUp", "FaceUp", "window");
    session->printSettings()->set(qv::Value::integer(7), "no property-list key");
    EXPECT_EQ(session->saveSettings(path), 1u);
  }
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  SessionConfig config = Config();
  config.settingsFile = path;
  std::unique_ptr<DialogSession> next = Start(config);
  EXPECT_EQ(SelectedChoice(*next, "outputBinPopUp"), "FaceUp");
}

TEST_F(DialogSessionTest, UnwritableSettingsTargetIsNamedWithWhy) {
  std::unique_ptr<DialogSession> session = Start();
  for (const std::string& path : {home_.file("no-folder/settings.plist"), home_.path()}) {
    SCOPED_TRACE(path);
    try {
      session->saveSettings(path);
      ADD_FAILURE() << "no SettingsFileError";
    } catch (const SettingsFileError& error) {
      EXPECT_EQ(error.path(), path);
      EXPECT_FALSE(error.reason().empty());
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(home_.path()));
}

// Presets chosen in a window: stored from the panels' values, listed, loaded
// over the settings (the job's name kept), deleted.
TEST_F(DialogSessionTest, PresetsStoredLoadedAndDeletedByName) {
  SessionConfig config = Config();
  config.title = "report.ps";
  std::vector<bool> observed;  // outlives the session, which tells it as it shuts down
  std::unique_ptr<DialogSession> session = Start(config);
  session->check("qvduplexCheckBox", true, "window");
  session->storePresetAs("two-sided");
  EXPECT_EQ(session->presetNames(), std::vector<std::string>{"two-sided"});

  session->check("qvduplexCheckBox", false, "window");
  session->setPanelsObserver([&](bool opened) { observed.push_back(opened); });
  session->loadPresetNamed("two-sided");
  EXPECT_EQ(observed, (std::vector<bool>{false, true}));
  EXPECT_EQ(Field(*session, "qvduplexCheckBox")->intValue(), 1);
  EXPECT_EQ(session->printSettings()->get(qv::session::kJobNameKey).stringValue(), "report.ps");

  session->deletePresetNamed("two-sided");
  EXPECT_TRUE(session->presetNames().empty());
  EXPECT_THROW(session->loadPresetNamed("two-sided"), HostError);
  EXPECT_THROW(session->deletePresetNamed("two-sided"), HostError);
  EXPECT_THROW(session->storePresetAs("../two-sided"), HostError);
  EXPECT_EQ(Field(*session, "qvduplexCheckBox")->intValue(), 1);
}

}  // namespace
}  // namespace sessiontest
