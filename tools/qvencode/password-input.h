// Reading one password, or one line of any entry, from standard input.
#pragma once

#include <optional>
#include <string>

// Reads one line from standard input as the password, without its line end
// ("\n" or "\r\n"). On a terminal it prompts on standard error and does not
// echo the typed characters. Returns none when standard input ends before any
// character or cannot be read.
std::optional<std::string> QVReadPassword();

// Reads one line from standard input, without its line end. On a terminal it
// first writes `prompt` on standard error and, unless `echo` is set, does not
// echo the typed characters. Returns none when standard input ends before any
// character or cannot be read.
std::optional<std::string> QVReadInputLine(const char* prompt, bool echo);
