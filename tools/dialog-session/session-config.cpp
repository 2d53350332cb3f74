// A session's configuration: this build's defaults and the panels it knows.

#include "tools/dialog-session/session-config.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qv::session {

namespace {

// Reads a number of points: finite and greater than 0.
bool ParsePoints(const std::string& text, double& points) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  points = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(points) && points > 0;
}

// The folder the running program lies in; empty when it cannot be told.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const auto self = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

// Whether the program runs from the build tree it was built in.
bool RunsFromBuildTree() {
  const auto folder = ProgramFolder();
  if (folder.empty()) {
    return true;
  }
  std::error_code error;
  const auto buildBin = std::filesystem::weakly_canonical(QVDIALOG_BUILD_BIN_DIR, error);
  return !error && folder == buildBin;
}

// An installed folder: a relative one lies beside the program's own folder, so
// an installation moved as a whole (or unpacked below DESTDIR) finds its parts.
std::string InstalledPath(const char* path) {
  const std::filesystem::path installed(path);
  const auto folder = ProgramFolder();
  if (installed.is_absolute() || folder.empty()) {
    return installed.string();
  }
  return (folder / installed).lexically_normal().string();
}

}  // namespace

// The three panels in the dialog's order.
const std::vector<std::string>& KnownPanelNames() {
  static const std::vector<std::string> names = {"security", "finishing", "setup"};
  return names;
}

// "security" -> "SecurityPane.plugin".
std::string BundleNameForPanel(const std::string& panel) {
  std::string name = panel;
  if (!name.empty()) {
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  }
  return name + "Pane.plugin";
}

// Parses "WIDTHxLENGTH".
void ParsePaperSize(const std::string& text, const std::string& what, PaperSpec& paper) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || !ParsePoints(text.substr(0, x), paper.width) ||
      !ParsePoints(text.substr(x + 1), paper.length)) {
    throw UsageError(what + ": paper size \"" + text +
                     "\" is not WIDTHxLENGTH in points (for example 595x842)");
  }
}

// The build's or the installation's plug-in folder.
std::string DefaultPluginFolder() {
  return RunsFromBuildTree() ? QVDIALOG_BUILD_PLUGINS : InstalledPath(QVDIALOG_INSTALLED_PLUGINS);
}

// The build's or the installation's sample PPD.
std::string DefaultPPD() {
  return RunsFromBuildTree() ? QVDIALOG_SOURCE_PPD : InstalledPath(QVDIALOG_INSTALLED_PPD);
}

// The sample PPD and the plug-in folder.
SessionConfig DefaultSessionConfig(const char* environmentPlugins) {
  SessionConfig config;
  config.ppd = DefaultPPD();
  config.pluginFolder = environmentPlugins != nullptr && *environmentPlugins != '\0'
                            ? environmentPlugins
                            : DefaultPluginFolder();
  return config;
}

}  // namespace qv::session
