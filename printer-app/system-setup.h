// The printer application's system: where it keeps its state, what it
// listens on, its drivers and document filters, and the printer a start-up
// option asks for.
#pragma once

#include <pappl/pappl.h>

#include <string>

// The application's name: the base of its state, log and socket names.
inline constexpr char kQVAppName[] = "talverin-printer-app";

// The environment variable naming the folder for all of the application's
// state: state file, spool, log and the local socket of the command line.
inline constexpr char kQVStateDirVariable[] = "TALVERIN_STATE_DIR";

// The state folder: $TALVERIN_STATE_DIR, else /var/lib/talverin-printer-app
// for root and ~/.config/talverin-printer-app (or under $XDG_CONFIG_HOME)
// for other users.
std::string QVStateDirectory();

// Points PAPPL's local socket into the state folder named by
// $TALVERIN_STATE_DIR, so that servers with different state folders never
// meet and the command line finds the server of its own folder.
void QVUseStateDirectoryForSocket();

// papplMainloop's system callback; `data` is the QVPrinterApp. Server options
// (-o name=value): log-file, log-level, server-port, listen-hostname,
// server-hostname, server-options, admin-group, auth-service, ppd,
// max-document-size (MiB), converter-timeout (seconds), converter-memory
// (MiB), and printer-name with device-uri (and driver) for a printer to add
// at start-up when the state has none of that name.
pappl_system_t* QVSystemCallback(int num_options, cups_option_t* options, void* data);
