// What the platform tells about the user running the dialog.
#pragma once

#include <string>

#include "pdeframework/host/pm-status.h"

// The full name of the user running the process: the first field of the
// account's GECOS entry, else the login name, else the empty string.
std::string NSFullUserName();

// Folder lookup for the user's preferences folder.
inline constexpr int kUserDomain = -32763;
inline constexpr int kPreferencesFolderType = 0x70726566;  // 'pref'
inline constexpr OSStatus fnfErr = -43;

// The path of a folder of a domain: for the user's preferences folder,
// $XDG_CONFIG_HOME or ~/.config. paramErr for another domain or type, fnfErr
// when the folder does not exist and `createFolder` is false (or cannot be
// made).
OSStatus FSFindFolder(int domain, int folderType, bool createFolder, std::string* path);
