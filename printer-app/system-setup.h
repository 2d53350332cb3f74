// The printer application's system: where it keeps its state, what it
// listens on, its drivers and document filters, and the printer a start-up
// option asks for.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace qv {

// The application's name: the base of its state, log and socket names.
inline constexpr char kAppName[] = "talverin-printer-app";

// The environment variable naming the folder for all of the application's
// state: state file, spool, log and the local socket of the command line.
inline constexpr char kStateDirVariable[] = "TALVERIN_STATE_DIR";

// The state folder: $TALVERIN_STATE_DIR, else /var/lib/talverin-printer-app
// for root and ~/.config/talverin-printer-app (or under $XDG_CONFIG_HOME)
// for other users.
std::string StateDirectory();

// Points PAPPL's local socket into the state folder named by
// $TALVERIN_STATE_DIR, so that servers with different state folders never
// meet and the command line finds the server of its own folder.
void UseStateDirectoryForSocket();

// papplMainloop's system callback; `data` is the PrinterApp. Server options
// (-o name=value), each of which may instead come from the environment
// variable TALVERIN_<NAME> (upper case, '-' as '_', e.g. TALVERIN_DEVICE_URI):
//
//   listen-hostname    addresses or host names to listen on, separated by
//                      commas; "*" for every address (default: localhost)
//   server-port        the port (default: PAPPL's choice)
//   server-hostname    the host name the application calls itself
//   server-options     PAPPL's server options (see ServerOptions)
//   auth-service       the PAM service that checks administrators' passwords
//                      (default: talverin-printer-app); "none" for no login,
//                      refused unless the application listens on loopback only
//   admin-group        the group whose members administer it (default: lpadmin)
//   file-device-folder the folder below which file: devices may write; without
//                      it file: devices are refused
//   ppd                the PPD (default: the one the package installs)
//   log-file, log-level
//   max-document-size (MiB), converter-timeout (seconds), converter-memory (MiB)
//   printer-name with device-uri (and driver): a printer to add at start-up
//                      when the state has none of that name.
pappl_system_t* SystemCallback(int num_options, cups_option_t* options, void* data);

// Saves the state now and lets nothing write it again: for a process that
// ends without PAPPL's own shutdown.
void SaveStateForExit(pappl_system_t* system);

}  // namespace qv
