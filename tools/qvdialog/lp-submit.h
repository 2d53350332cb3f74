// Submitting a job to CUPS with lp, the job options given as "-o name=value".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qvdialog {

// One job option "name=value" as lp's -o takes it: the value goes between
// double quotes (with \" and \\ escaped) only when it is empty or holds blanks,
// quotes, backslashes or begins with "{", which cupsParseOptions would
// otherwise split or read as a collection.
std::string LpOptionArgument(const std::string& name, const std::string& value);

// Whether a print-settings key can be a job option name: not empty, no blank,
// "=", quote or control character.
bool IsJobOptionName(const std::string& name);

// lp's arguments: lp -d QUEUE -o name=value ... -- FILE.
std::vector<std::string> LpArguments(
    const std::string& queue, const std::vector<std::pair<std::string, std::string>>& options,
    const std::string& file);

// Runs lp with those arguments (found on PATH; no shell), its standard output
// sent to standard error. Returns "" on success, else what went wrong.
std::string RunLp(const std::vector<std::string>& arguments);

}  // namespace qvdialog
