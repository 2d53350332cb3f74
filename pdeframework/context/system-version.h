// The platform version number the framework tells old systems from new ones by.
#pragma once

#include <cstdint>

// The version a Linux system answers: it has every facility of the systems
// numbered 0x1040 (10.4.0) and later, so it counts as one of them.
inline constexpr std::int32_t kQVLinuxSystemVersion = 0x1040;

// The platform's version number (0x1040 for 10.4.0, rising with each release);
// 0 when the platform does not answer.
std::int32_t GetSystemVersion();
