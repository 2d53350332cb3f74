// Reading one password, or one line of any entry, from standard input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qv {

// The longest password line read: a longer one is refused without reading
// (or holding) the rest of the input.
inline constexpr std::size_t kPasswordLineLimit = 4096;

// Reads one line from standard input as the password, without its line end
// ("\n" or "\r\n"). On a terminal it turns echo off, prompts on standard error,
// and gives the terminal back as it was however the program ends, a signal
// included. Returns none, with the reason in `*error`, when standard input
// ends before any character, cannot be read or holds a line longer than
// kPasswordLineLimit bytes.
std::optional<std::string> ReadPassword(std::string* error);

// Reads one line from standard input, without its line end, with the same
// bounds. On a terminal it first writes `prompt` on standard error and, unless
// `echo` is set, does not echo the typed characters. Returns none, with the
// reason in `*error`, as ReadPassword does.
std::optional<std::string> ReadInputLine(const char* prompt, bool echo, std::string* error);

}  // namespace qv
