// qvdialog's command line: the options, the steps given after them, and the
// defaults this build was made with.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::session {

// A mistake in how qvdialog was called or scripted (exit status 2). The
// message names what was wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The document's paper: a name and its size in points.
struct PaperSpec {
  std::string name = "A4";
  double width = 595;
  double length = 842;
};

// What qvdialog is asked to do: play the dialog (with steps), or one of the
// listing and deleting actions that open no dialog.
enum class Action { Dialog, ListPrinters, ListPresets, DeletePreset };

struct Options {
  Action action = Action::Dialog;
  std::string ppd;                                 // the destination's PPD
  std::map<std::string, std::string> ppdForQueue;  // queue id to PPD (--ppd-for)
  std::string queueId = "default";
  std::optional<std::string> printer;  // a CUPS queue: the destination and its PPD
  std::optional<std::string> file;     // the document an accepted print submits
  std::optional<std::string> title;    // the job's name
  bool wait = false;                   // wait for the submitted job's end
  std::optional<std::string> preset;   // the preset to start from and store
  std::optional<std::string> deletePreset;
  std::optional<std::vector<std::string>> panels;  // none: every installed one
  std::string pluginFolder;
  std::optional<std::string> settingsFile;
  std::optional<std::string> saveSettingsFile;
  PaperSpec paper;
  int orientation = 1;
  bool fitToPage = false;
  std::optional<std::string> destinationPaper;
  bool json = false;
  bool syslog = true;
  std::optional<std::string> scriptFile;  // "-" for standard input
  std::vector<std::string> stepWords;     // the words after the options
  bool help = false;
  // A front end with a window opens without the panels whose plug-ins cannot
  // be loaded, and says which; qvdialog stops instead.
  bool skipUnloadablePanels = false;
};

// The panel names qvdialog knows, in their default order.
const std::vector<std::string>& KnownPanelNames();

// The bundle folder name of a panel ("finishing" gives "FinishingPane.plugin").
std::string BundleNameForPanel(const std::string& panel);

// Reads the command line; throws UsageError. `environmentPlugins` is
// QVDIALOG_PLUGINS (null when unset).
Options ParseOptions(int argc, char** argv, const char* environmentPlugins);

// Parses "WIDTHxLENGTH" in points; throws UsageError naming `what`.
void ParsePaperSize(const std::string& text, const std::string& what, PaperSpec& paper);

// The usage text.
const char* UsageText();

// The plug-in folder and sample PPD this program uses when not told: the build
// tree's when it runs from the build tree, else the installed ones.
std::string DefaultPluginFolder();
std::string DefaultPPD();

}  // namespace qv::session
