// Status codes of the printing-system calls. 0 is success; the others are the
// failures this host reports.
#pragma once

#include <cstdint>

using OSStatus = std::int32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;  // a missing or unusable argument
inline constexpr OSStatus kPMInvalidParameter = paramErr;
inline constexpr OSStatus kPMGeneralError = -30870;
inline constexpr OSStatus kPMNoDefaultPrinter = -30872;  // the session has no current printer
inline constexpr OSStatus kPMInvalidPageFormat = -30876;
inline constexpr OSStatus kPMKeyNotFound = -30895;  // nothing stored under the key
