// Creating the printer application's system.

#include "printer-app/system-setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "printer-app/document-jobs.h"
#include "printer-app/driver.h"
#include "printer-app/printer-app.h"

namespace {

// The value of option `name`, or `fallback`.
const char* Option(int num_options, cups_option_t* options, const char* name,
                   const char* fallback = nullptr) {
  const char* value = cupsGetOption(name, num_options, options);
  return value != nullptr ? value : fallback;
}

// A positive number option, or `fallback` when absent or malformed.
unsigned long long NumberOption(int num_options, cups_option_t* options, const char* name,
                                unsigned long long fallback) {
  const char* value = Option(num_options, options, name);
  if (value == nullptr) {
    return fallback;
  }
  char* end = nullptr;
  const unsigned long long number = std::strtoull(value, &end, 10);
  return (end != value && *end == '\0' && number > 0) ? number : fallback;
}

// PAPPL's server options from a comma-separated list.
pappl_soptions_t ServerOptions(const char* list) {
  pappl_soptions_t soptions = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE;
  struct Name {
    const char* name;
    pappl_soptions_t bit;
    bool set;
  };
  static const Name kNames[] = {
      {"no-multi-queue", PAPPL_SOPTIONS_MULTI_QUEUE, false},
      {"no-web-interface", PAPPL_SOPTIONS_WEB_INTERFACE, false},
      {"web-log", PAPPL_SOPTIONS_WEB_LOG, true},
      {"web-network", PAPPL_SOPTIONS_WEB_NETWORK, true},
      {"web-remote", PAPPL_SOPTIONS_WEB_REMOTE, true},
      {"web-security", PAPPL_SOPTIONS_WEB_SECURITY, true},
      {"no-tls", PAPPL_SOPTIONS_NO_TLS, true},
      {"dnssd-host", PAPPL_SOPTIONS_DNSSD_HOST, true},
  };
  std::string rest = list != nullptr ? list : "";
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string word = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    for (const Name& name : kNames) {
      if (word == name.name) {
        soptions = name.set ? (soptions | name.bit) : (soptions & ~name.bit);
      }
    }
  }
  return soptions;
}

// The printer named `name`, or null.
pappl_printer_t* FindPrinter(pappl_system_t* system, const std::string& name) {
  struct Search {
    const std::string* name;
    pappl_printer_t* found;
  } search{&name, nullptr};
  papplSystemIteratePrinters(
      system,
      [](pappl_printer_t* printer, void* data) {
        auto* s = static_cast<Search*>(data);
        if (*s->name == papplPrinterGetName(printer)) {
          s->found = printer;
        }
      },
      &search);
  return search.found;
}

// Adds the printer the start-up options ask for, replacing one of the same
// name with another device.
void AddStartupPrinter(pappl_system_t* system, int num_options, cups_option_t* options) {
  const char* name = Option(num_options, options, "printer-name");
  const char* uri = Option(num_options, options, "device-uri");
  if (name == nullptr || uri == nullptr) {
    return;
  }
  const char* driver = Option(num_options, options, "driver", kQVDriver770);
  if (pappl_printer_t* existing = FindPrinter(system, name)) {
    if (std::strcmp(papplPrinterGetDeviceURI(existing), uri) == 0) {
      return;
    }
    papplPrinterDelete(existing);
  }
  const char* device_id =
      std::strcmp(driver, kQVDriver750) == 0 ? qv_drivers[1].device_id : qv_drivers[0].device_id;
  pappl_printer_t* printer = papplPrinterCreate(system, 0, name, driver, device_id, uri);
  if (printer == nullptr) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Unable to add the printer '%s': %s", name,
             std::strerror(errno));
    return;
  }
  papplSystemSetDefaultPrinterID(system, papplPrinterGetID(printer));
}

}  // namespace

std::string QVStateDirectory() {
  if (const char* dir = std::getenv(kQVStateDirVariable); dir != nullptr && *dir != '\0') {
    return dir;
  }
  if (getuid() == 0) {
    return std::string("/var/lib/") + kQVAppName;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return std::string(config) + "/" + kQVAppName;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "/tmp") + "/.config/" + kQVAppName;
}

void QVUseStateDirectoryForSocket() {
  const char* dir = std::getenv(kQVStateDirVariable);
  if (dir == nullptr || *dir == '\0') {
    return;
  }
  // PAPPL puts root's socket in $SNAP_COMMON when set and other users'
  // sockets in $TMPDIR.
  setenv("SNAP_COMMON", dir, 1);
  setenv("TMPDIR", dir, 1);
}

pappl_system_t* QVSystemCallback(int num_options, cups_option_t* options, void* data) {
  auto* app = static_cast<QVPrinterApp*>(data);

  // 1. The PPD the printers are described by.
  static std::string ppd_path;
  const char* fallback = std::getenv("TALVERIN_PPD");
  if (fallback == nullptr) {
    fallback = access(QV_DEFAULT_PPD, R_OK) == 0 ? QV_DEFAULT_PPD : QV_SOURCE_PPD;
  }
  ppd_path = Option(num_options, options, "ppd", fallback);
  std::string error;
  if (!QVLoadPpdModel(ppd_path, app->model, error)) {
    std::fprintf(stderr, "%s: %s\n", kQVAppName, error.c_str());
    return nullptr;
  }
  pwgFormatSizeName(app->customMinName, sizeof(app->customMinName), "custom", "min",
                    app->model.customMinWidth, app->model.customMinLength, nullptr);
  pwgFormatSizeName(app->customMaxName, sizeof(app->customMaxName), "custom", "max",
                    app->model.customMaxWidth, app->model.customMaxLength, nullptr);
  app->maxDocumentBytes =
      NumberOption(num_options, options, "max-document-size", 512) * 1024ull * 1024ull;
  app->converterLimits.seconds =
      static_cast<int>(NumberOption(num_options, options, "converter-timeout", 300));
  app->converterLimits.memoryBytes =
      NumberOption(num_options, options, "converter-memory", 1024) * 1024ull * 1024ull;
  if (access(app->pdfConverter.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: the PDF converter %s is missing; PDF jobs will fail.\n", kQVAppName,
                 app->pdfConverter.c_str());
  }

  // 2. The state folder with its spool, kept private: it holds documents.
  static std::string state_file;
  const std::string state_dir = QVStateDirectory();
  const std::string spool = state_dir + "/spool";
  mkdir(state_dir.c_str(), 0700);
  mkdir(spool.c_str(), 0700);
  state_file = state_dir + "/" + kQVAppName + ".state";
  const std::string default_log = state_dir + "/" + kQVAppName + ".log";
  const char* log_file = Option(num_options, options, "log-file", default_log.c_str());

  // 3. The system.
  pappl_loglevel_t level = PAPPL_LOGLEVEL_WARN;
  if (const char* value = Option(num_options, options, "log-level")) {
    static const struct {
      const char* name;
      pappl_loglevel_t level;
    } kLevels[] = {{"fatal", PAPPL_LOGLEVEL_FATAL},
                   {"error", PAPPL_LOGLEVEL_ERROR},
                   {"warn", PAPPL_LOGLEVEL_WARN},
                   {"info", PAPPL_LOGLEVEL_INFO},
                   {"debug", PAPPL_LOGLEVEL_DEBUG}};
    for (const auto& entry : kLevels) {
      if (std::strcmp(value, entry.name) == 0) {
        level = entry.level;
      }
    }
  }
  const int port = static_cast<int>(NumberOption(num_options, options, "server-port", 0));
  pappl_system_t* system =
      papplSystemCreate(ServerOptions(Option(num_options, options, "server-options")), kQVAppName,
                        port, "_print,_universal", spool.c_str(), log_file, level,
                        Option(num_options, options, "auth-service"), false);
  if (system == nullptr) {
    return nullptr;
  }
  if (const char* group = Option(num_options, options, "admin-group")) {
    papplSystemSetAdminGroup(system, group);
  }
  if (const char* host = Option(num_options, options, "server-hostname")) {
    papplSystemSetHostName(system, host);
  }
  if (Option(num_options, options, "private-server") == nullptr) {
    papplSystemAddListeners(system, Option(num_options, options, "listen-hostname"));
  }

  // 4. Drivers and document filters.
  papplSystemSetPrinterDrivers(system, 2, qv_drivers, QVAutoAddCallback, nullptr, QVDriverCallback,
                               app);
  papplSystemAddMIMEFilter(system, "application/pdf", "application/postscript", QVFilterPdf, app);
  papplSystemAddMIMEFilter(system, "image/jpeg", "application/postscript", QVFilterJpeg, app);
  papplSystemAddMIMEFilter(system, "image/png", "application/postscript", QVFilterPng, app);
  papplSystemAddMIMEFilter(system, "text/plain", "application/postscript", QVFilterText, app);

  // 5. Saved state, then the printer the options ask for.
  papplSystemLoadState(system, state_file.c_str());
  papplSystemSetSaveCallback(system, reinterpret_cast<pappl_save_cb_t>(papplSystemSaveState),
                             const_cast<char*>(state_file.c_str()));
  AddStartupPrinter(system, num_options, options);
  return system;
}
