// What a dialog session starts from: the destination, the document, the
// settings to begin with, the plug-ins and the page format. Front ends fill it
// from their command lines; the session knows no command-line words.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/session-errors.h"

namespace qv::session {

// The document's paper: a name and its size in points.
struct PaperSpec {
  std::string name = "A4";
  double width = 595;
  double length = 842;
};

struct SessionConfig {
  // The destination: a scheduler's queue (its PPD from the scheduler), or a
  // queue id with a PPD file, other ids having PPDs of their own.
  std::optional<std::string> printer;
  std::string ppd;
  std::string queueId = "default";
  std::map<std::string, std::string> ppdForQueue;
  // The document an accepted print submits to the queue, the job's name
  // (default: the document's file name) and whether to wait for its end.
  std::optional<std::string> file;
  std::optional<std::string> title;
  bool wait = false;
  // The settings to start from: a stored preset (stored again after an
  // accepted print or a save) or a settings file; and what to set over them.
  std::optional<std::string> preset;
  std::optional<std::string> settingsFile;
  bool fitToPage = false;
  std::optional<std::string> destinationPaper;
  // The plug-ins: the panels to open (none: every installed one) and where
  // they lie. A session with a window opens without the plug-ins that cannot
  // be loaded and says which; otherwise one that cannot be loaded stops it.
  std::optional<std::vector<std::string>> panels;
  std::string pluginFolder;
  bool skipUnloadablePanels = false;
  // The document's page format.
  PaperSpec paper;
  int orientation = 1;  // 1..4: portrait, landscape, reverse portrait, reverse landscape
};

// A configuration with this build's defaults: the sample PPD, and the plug-in
// folder `environmentPlugins` names (QVDIALOG_PLUGINS; null or empty for the
// default one).
SessionConfig DefaultSessionConfig(const char* environmentPlugins);

// The panel names the session knows, in their default order.
const std::vector<std::string>& KnownPanelNames();

// The bundle folder name of a panel ("finishing" gives "FinishingPane.plugin").
std::string BundleNameForPanel(const std::string& panel);

// Parses "WIDTHxLENGTH" in points into `paper`; throws UsageError beginning
// with `what`.
void ParsePaperSize(const std::string& text, const std::string& what, PaperSpec& paper);

// The plug-in folder and sample PPD used when not told: the build tree's when
// the program runs from the build tree, else the installed ones.
std::string DefaultPluginFolder();
std::string DefaultPPD();

}  // namespace qv::session
