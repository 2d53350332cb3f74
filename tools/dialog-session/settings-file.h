// Print-settings files: reading the settings a dialog starts from, and
// writing them back.
#pragma once

#include <string>

#include "pdeframework/host/value.h"

namespace qv::session {

// Reads a print-settings file: a property list (XML or binary, within the
// reader's bounds, refused by its size before it is read) holding a dictionary whose model entries
// ("770" and "750") are dictionaries of per-queue dictionaries, as the panels keep them. Throws
// UsageError with the reason (the caller names the file).
qv::DictionaryRef ReadSettingsFile(const std::string& path);

// Refuses to let a settings file replace anything but a regular file: throws
// UsageError when `path` names a symbolic link, a FIFO, a device, a socket or
// a folder. A path that names nothing yet is fine.
void CheckSettingsTarget(const std::string& path);

// Writes the settings to `path` as an XML property list, mode 0600, replacing
// a regular file whole or not at all (CheckSettingsTarget is asked before the
// file is written and again before the rename). Entries under keys that are
// not strings have no property-list form: their number is put in `skipped`.
// Throws UsageError with the reason.
void WriteSettingsFile(const std::string& path, const qv::DictionaryRef& settings,
                       std::size_t* skipped);

}  // namespace qv::session
