// Print-settings files: reading the settings qvdialog starts from, and what
// it may replace when it saves them.
#pragma once

#include <string>

#include "pdeframework/host/value.h"

namespace qvdialog {

// Reads a print-settings file: a property list (XML or binary, within the
// reader's bounds) holding a dictionary whose model entries ("770" and "750")
// are dictionaries of per-queue dictionaries, as the panels keep them. Throws
// UsageError with the reason (the caller names the file).
qv::DictionaryRef ReadSettingsFile(const std::string& path);

// Refuses to let a settings file replace anything but a regular file: throws
// UsageError when `path` names a symbolic link, a FIFO, a device, a socket or
// a folder. A path that names nothing yet is fine.
void CheckSettingsTarget(const std::string& path);

}  // namespace qvdialog
