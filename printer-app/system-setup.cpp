// Creating the printer application's system.

#include "printer-app/system-setup.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "printer-app/document-jobs.h"
#include "printer-app/driver.h"
#include "printer-app/printer-app.h"

namespace qv {

namespace {

// The state file, and the lock that keeps two saves (or a save and the end
// of the process) from meeting.
std::string g_state_file;
std::mutex g_save_mutex;

// The value of server option `name`: -o name=value, else the environment
// variable TALVERIN_<NAME>, else `fallback`. An empty value counts as none.
const char* Option(int num_options, cups_option_t* options, const char* name,
                   const char* fallback = nullptr) {
  const char* value = cupsGetOption(name, num_options, options);
  if (value == nullptr) {
    std::string variable = "TALVERIN_";
    for (const char* c = name; *c != '\0'; ++c) {
      variable += *c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    value = std::getenv(variable.c_str());
  }
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The names in a list separated by commas or spaces.
std::vector<std::string> Names(const char* list) {
  std::vector<std::string> names;
  std::string name;
  for (const char* c = list; c != nullptr; ++c) {
    if (*c == '\0' || *c == ',' || std::isspace(static_cast<unsigned char>(*c))) {
      if (!name.empty()) {
        names.push_back(name);
      }
      name.clear();
      if (*c == '\0') {
        break;
      }
    } else {
      name += *c;
    }
  }
  return names;
}

// Whether `name` means the loopback interface only.
bool IsLoopback(const std::string& name) {
  return name == "localhost" || name == "::1" || name == "[::1]" || name.rfind("127.", 0) == 0;
}

// Saves the state to a new file that then replaces the old one, so that a
// save cut short never leaves a broken state file.
bool SaveStateLocked(pappl_system_t* system) {
  const std::string temporary = g_state_file + ".new";
  if (!papplSystemSaveState(system, temporary.c_str())) {
    unlink(temporary.c_str());
    return false;
  }
  return rename(temporary.c_str(), g_state_file.c_str()) == 0;
}

bool SaveState(pappl_system_t* system, void* data) {
  (void)data;
  std::lock_guard<std::mutex> lock(g_save_mutex);
  return SaveStateLocked(system);
}

// Jobs the state file records as processing when the application last ended
// were cut off: how much of them reached the device is unknown, so rather
// than print again they end as aborted by the system.
void AbortInterruptedJobs(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    return;
  }
  std::ostringstream out;
  bool changed = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Job ", 0) == 0) {
      for (const char* state : {" state=\"5\"", " state=\"6\""}) {
        if (const std::size_t at = line.find(state); at != std::string::npos) {
          line.replace(at, std::strlen(state), " state=\"8\"");
          if (line.find(" completed=\"0\"") != std::string::npos) {
            line.replace(line.find(" completed=\"0\""), 14,
                         " completed=\"" + std::to_string(time(nullptr)) + "\"");
          } else if (line.find(" completed=") == std::string::npos) {
            line += " completed=\"" + std::to_string(time(nullptr)) + "\"";
          }
          if (const std::size_t reasons = line.find(" state_reasons=\"");
              reasons != std::string::npos) {
            const std::size_t value = reasons + 16;
            const unsigned long bits = std::strtoul(line.c_str() + value, nullptr, 10);
            line.replace(value, line.find('"', value) - value,
                         std::to_string(bits | PAPPL_JREASON_ABORTED_BY_SYSTEM));
          } else {
            line += " state_reasons=\"" + std::to_string(PAPPL_JREASON_ABORTED_BY_SYSTEM) + "\"";
          }
          changed = true;
        }
      }
    }
    out << line << '\n';
  }
  in.close();
  if (changed) {
    const std::string temporary = path + ".new";
    std::ofstream(temporary) << out.str();
    rename(temporary.c_str(), path.c_str());
  }
}

// Starts the jobs restored from the state: PAPPL looks for work only when a
// job arrives or ends. A printer the administrator stopped stays stopped.
void StartRestoredJobs(pappl_system_t* system) {
  papplSystemIteratePrinters(
      system,
      [](pappl_printer_t* printer, void*) {
        if (papplPrinterGetState(printer) != IPP_PSTATE_STOPPED &&
            papplPrinterGetNumberOfActiveJobs(printer) > 0) {
          papplPrinterResume(printer);
        }
      },
      nullptr);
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
      {"web-tls", PAPPL_SOPTIONS_WEB_TLS, true},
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
  const char* driver = Option(num_options, options, "driver", kDriver770);
  if (pappl_printer_t* existing = FindPrinter(system, name)) {
    if (std::strcmp(papplPrinterGetDeviceURI(existing), uri) == 0) {
      return;
    }
    papplPrinterDelete(existing);
  }
  const char* device_id =
      std::strcmp(driver, kDriver750) == 0 ? drivers[1].device_id : drivers[0].device_id;
  pappl_printer_t* printer = papplPrinterCreate(system, 0, name, driver, device_id, uri);
  if (printer == nullptr) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Unable to add the printer '%s': %s", name,
             std::strerror(errno));
    return;
  }
  papplSystemSetDefaultPrinterID(system, papplPrinterGetID(printer));
}

}  // namespace

std::string StateDirectory() {
  if (const char* dir = std::getenv(kStateDirVariable); dir != nullptr && *dir != '\0') {
    return dir;
  }
  if (getuid() == 0) {
    return std::string("/var/lib/") + kAppName;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return std::string(config) + "/" + kAppName;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "/tmp") + "/.config/" + kAppName;
}

void UseStateDirectoryForSocket() {
  const char* dir = std::getenv(kStateDirVariable);
  if (dir == nullptr || *dir == '\0') {
    return;
  }
  // PAPPL puts root's socket in $SNAP_COMMON when set and other users'
  // sockets in $TMPDIR.
  setenv("SNAP_COMMON", dir, 1);
  setenv("TMPDIR", dir, 1);
}

pappl_system_t* SystemCallback(int num_options, cups_option_t* options, void* data) {
  auto* app = static_cast<PrinterApp*>(data);

  // 1. The PPD the printers are described by: the one the package installs
  //    into CUPS's model folder unless the options name another.
  static std::string ppd_path;
  ppd_path = Option(num_options, options, "ppd", QV_DEFAULT_PPD);
  std::string error;
  if (!LoadPpdModel(ppd_path, app->model, error)) {
    std::fprintf(stderr, "%s: %s\n", kAppName, error.c_str());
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
    std::fprintf(stderr, "%s: the PDF converter %s is missing; PDF jobs will fail.\n", kAppName,
                 app->pdfConverter.c_str());
  }

  // 2. Who administers it, where it listens and what it may print to. The
  //    administrative pages need a login unless the administrator turns that
  //    off for an application that only loopback reaches.
  const std::vector<std::string> listen =
      Names(Option(num_options, options, "listen-hostname", "localhost"));
  bool loopback_only = !listen.empty();
  for (const std::string& name : listen) {
    loopback_only = loopback_only && IsLoopback(name);
  }
  const char* auth_service = Option(num_options, options, "auth-service", kAppName);
  if (std::strcmp(auth_service, "none") == 0) {
    auth_service = nullptr;
    if (!loopback_only && Option(num_options, options, "private-server") == nullptr) {
      std::fprintf(stderr,
                   "%s: auth-service=none is refused when listening beyond loopback: anyone "
                   "who reaches the application could administer it.\n",
                   kAppName);
      return nullptr;
    }
  }
  const char* admin_group = Option(num_options, options, "admin-group", "lpadmin");
  if (auth_service != nullptr && getgrnam(admin_group) == nullptr) {
    // PAPPL would let every user it authenticates administer it.
    std::fprintf(stderr, "%s: the administrators' group '%s' does not exist.\n", kAppName,
                 admin_group);
    return nullptr;
  }
  if (const char* folder = Option(num_options, options, "file-device-folder")) {
    char resolved[PATH_MAX];
    if (realpath(folder, resolved) == nullptr) {
      std::fprintf(stderr, "%s: the file device folder %s does not exist.\n", kAppName, folder);
      return nullptr;
    }
    app->fileDeviceFolder = resolved;
  }

  // 3. The state folder with its spool, kept private: it holds documents.
  const std::string state_dir = StateDirectory();
  const std::string spool = state_dir + "/spool";
  mkdir(state_dir.c_str(), 0700);
  mkdir(spool.c_str(), 0700);
  g_state_file = state_dir + "/" + kAppName + ".state";
  const std::string default_log = state_dir + "/" + kAppName + ".log";
  const char* log_file = Option(num_options, options, "log-file", default_log.c_str());

  // 4. The system.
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
  pappl_system_t* system = papplSystemCreate(
      ServerOptions(Option(num_options, options, "server-options")), kAppName, port,
      "_print,_universal", spool.c_str(), log_file, level, auth_service, false);
  if (system == nullptr) {
    return nullptr;
  }
  if (auth_service != nullptr) {
    papplSystemSetAdminGroup(system, admin_group);
  }
  if (const char* host = Option(num_options, options, "server-hostname")) {
    papplSystemSetHostName(system, host);
  }
  if (Option(num_options, options, "private-server") == nullptr) {
    for (const std::string& name : listen) {
      if (!papplSystemAddListeners(system, name == "*" ? nullptr : name.c_str())) {
        std::fprintf(stderr, "%s: unable to listen on %s.\n", kAppName, name.c_str());
        papplSystemDelete(system);
        return nullptr;
      }
    }
  }

  // 5. Drivers and document filters.
  papplSystemSetPrinterDrivers(system, 2, drivers, AutoAddCallback, nullptr, DriverCallback, app);
  papplSystemAddMIMEFilter(system, "application/pdf", "application/postscript", FilterPdf, app);
  papplSystemAddMIMEFilter(system, "image/jpeg", "application/postscript", FilterJpeg, app);
  papplSystemAddMIMEFilter(system, "image/png", "application/postscript", FilterPng, app);
  papplSystemAddMIMEFilter(system, "text/plain", "application/postscript", FilterText, app);

  // 6. Saved state, then the printer the options ask for; restored jobs
  //    start by themselves.
  AbortInterruptedJobs(g_state_file);
  papplSystemLoadState(system, g_state_file.c_str());
  papplSystemSetSaveCallback(system, SaveState, nullptr);
  AddStartupPrinter(system, num_options, options);
  StartRestoredJobs(system);
  return system;
}

void SaveStateForExit(pappl_system_t* system) {
  g_save_mutex.lock();  // held until the process ends
  SaveStateLocked(system);
}

}  // namespace qv
