// The step language: steps read from the command line's words or from a script (one
// step a line, words split as a POSIX shell splits them, "#" comments).
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace qv::session {

enum class StepKind {
  Select,
  Check,
  Type,
  Paste,
  Input,
  Erase,
  Commit,
  Show,
  Hide,
  Save,
  Restore,
  Summary,
  Paper,
  Destination,
  Print,
  State,
  Close,
};

// One step: its kind, its words (the step's name first) and where it came from.
struct Step {
  StepKind kind = StepKind::State;
  std::vector<std::string> words;
  std::string origin;  // "script.txt:3" or "argument 4"

  // The argument after the step's name (0 is the first).
  const std::string& arg(std::size_t index) const { return words.at(index + 1); }
};

// Splits one line into words as a POSIX shell does without expansions: blanks
// separate words, single quotes keep everything, double quotes keep all but
// \" \\ \$ \` and a backslash line end, a backslash outside quotes keeps the next
// character, and "#" at the start of a word begins a comment. Throws UsageError
// for an unterminated quote.
std::vector<std::string> SplitWords(const std::string& line, const std::string& origin);

// Reads the steps of a script; throws UsageError naming the line.
std::vector<Step> ParseScript(std::istream& in, const std::string& name);

// Reads steps from consecutive words (each step takes as many words as its
// kind needs); throws UsageError.
std::vector<Step> ParseStepWords(const std::vector<std::string>& words);

}  // namespace qv::session
