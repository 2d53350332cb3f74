// Reading the step language.

#include "tools/dialog-session/script.h"

#include <cstdlib>

#include "tools/dialog-session/session-config.h"

namespace qv::session {

namespace {

// Turns script lines or command-line words into checked steps without running any of them. Both
// routes end in MakeStep, which looks the name up in one table, compares the number of arguments
// and then checks the values that can be judged without a session. They differ in how a step's end
// is found: ParseScript takes what SplitWords makes of one line, while ParseStepWords takes as
// many words as the table gives for the name. A mistake throws UsageError, so a caller gets the
// whole list of steps or none.
struct StepForm {
  const char* name;
  StepKind kind;
  // Counts the words after the name, so a step spans arguments + 1 words.
  std::size_t arguments;
  const char* usage;
};

constexpr StepForm kStepForms[] = {
    {"select", StepKind::Select, 2, "select FIELD CHOICE"},
    {"check", StepKind::Check, 2, "check FIELD on|off"},
    {"type", StepKind::Type, 2, "type FIELD TEXT"},
    {"paste", StepKind::Paste, 2, "paste FIELD TEXT"},
    {"input", StepKind::Input, 1, "input FIELD"},
    {"erase", StepKind::Erase, 2, "erase FIELD N"},
    {"commit", StepKind::Commit, 1, "commit FIELD"},
    {"show", StepKind::Show, 1, "show PANEL"},
    {"hide", StepKind::Hide, 1, "hide PANEL"},
    {"save", StepKind::Save, 1, "save PANEL"},
    {"restore", StepKind::Restore, 1, "restore PANEL"},
    {"summary", StepKind::Summary, 1, "summary PANEL"},
    {"paper", StepKind::Paper, 2, "paper NAME WIDTHxLENGTH"},
    {"destination", StepKind::Destination, 1, "destination ID"},
    {"print", StepKind::Print, 0, "print"},
    {"state", StepKind::State, 0, "state"},
    {"close", StepKind::Close, 0, "close"},
};

// The form of a step name, or null.
const StepForm* FindForm(const std::string& name) {
  for (const StepForm& form : kStepForms) {
    if (name == form.name) {
      return &form;
    }
  }
  return nullptr;
}

// Checks the arguments a step can be checked for before it runs.
void CheckArguments(const Step& step, const StepForm& form) {
  const std::string where = step.origin + ": " + form.name + ": ";
  switch (step.kind) {
    case StepKind::Check:
      if (step.arg(1) != "on" && step.arg(1) != "off") {
        throw UsageError(where + "\"" + step.arg(1) + "\" is not on or off");
      }
      break;
    case StepKind::Erase: {
      const std::string& count = step.arg(1);
      char* end = nullptr;
      const long n = std::strtol(count.c_str(), &end, 10);
      // "12x" leaves end at the x and is refused; a number too big for long comes back as LONG_MAX
      // and fails the range. The sign tests catch "-0" and "+5", which the range alone would let
      // through.
      if (count.empty() || *end != '\0' || n < 0 || n > 100000 || count[0] == '-' ||
          count[0] == '+') {
        throw UsageError(where + "\"" + count + "\" is not a count of characters");
      }
      break;
    }
    case StepKind::Paper: {
      PaperSpec paper;
      // Only the check matters here; the parsed size is dropped. ParsePaperSize adds its own ": ",
      // so the last two characters of the prefix are cut: "a.txt:3: paper: " becomes "a.txt:3:
      // paper".
      ParsePaperSize(step.arg(1), where.substr(0, where.size() - 2), paper);
      if (step.arg(0).empty()) {
        throw UsageError(where + "the paper name is empty");
      }
      break;
    }
    case StepKind::Destination:
      if (step.arg(0).empty()) {
        throw UsageError(where + "the queue id is empty");
      }
      break;
    default:
      break;
  }
}

// Makes a step of a name and its arguments.
Step MakeStep(const std::vector<std::string>& words, const std::string& origin) {
  const StepForm* form = FindForm(words.front());
  if (form == nullptr) {
    throw UsageError(origin + ": unknown step \"" + words.front() + "\"");
  }
  if (words.size() != form->arguments + 1) {
    throw UsageError(origin + ": " + form->name + " takes " + std::to_string(form->arguments) +
                     " argument(s): " + form->usage);
  }
  Step step{form->kind, words, origin};
  CheckArguments(step, *form);
  return step;
}

}  // namespace

// Shell-like word splitting.
std::vector<std::string> SplitWords(const std::string& line, const std::string& origin) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) {
        words.push_back(word);
        word.clear();
        inWord = false;
      }
    } else if (c == '#' && !inWord) {
      // Inside a word the # is kept: a#b is one word, while a #b gives only a.
      break;
    } else if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) {
        throw UsageError(origin + ": unterminated single quote");
      }
      word += line.substr(i + 1, close - i - 1);
      // Set even when nothing was added, so '' counts as an empty argument. Quoted text joins what
      // touches it: a'b c'd is the single word ab cd.
      inWord = true;
      i = close;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        // Skipping the backslash here also keeps an escaped quote from ending the loop. Before any
        // other character the backslash stays, so "a\n" keeps both characters.
        if (line[j] == '\\' && j + 1 < line.size() &&
            (line[j + 1] == '"' || line[j + 1] == '\\' || line[j + 1] == '$' ||
             line[j + 1] == '`')) {
          ++j;
        }
        word += line[j];
      }
      if (j >= line.size()) {
        throw UsageError(origin + ": unterminated double quote");
      }
      inWord = true;
      i = j;
    } else if (c == '\\') {
      if (i + 1 < line.size()) {
        word += line[++i];
      }
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) {
    words.push_back(word);
  }
  return words;
}

// One step a line.
std::vector<Step> ParseScript(std::istream& in, const std::string& name) {
  std::vector<Step> steps;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string origin = name + ":" + std::to_string(number);
    // A zero byte would end the text early for strtol: 5, a zero byte and x would pass as the
    // count 5.
    if (line.find('\0') != std::string::npos) {
      throw UsageError(origin + ": the line holds a zero byte");
    }
    const std::vector<std::string> words = SplitWords(line, origin);
    // Blank and comment lines give no words, and MakeStep needs at least the name.
    if (!words.empty()) {
      steps.push_back(MakeStep(words, origin));
    }
  }
  // The loop ends alike at the end of the file and on a read error; without this test a script cut
  // short would pass as complete.
  if (in.bad()) {
    throw UsageError(name + ": cannot be read");
  }
  return steps;
}

// Steps from the command line's words.
std::vector<Step> ParseStepWords(const std::vector<std::string>& words) {
  std::vector<Step> steps;
  std::size_t i = 0;
  while (i < words.size()) {
    const std::string origin = "step word " + std::to_string(i + 1);
    const StepForm* form = FindForm(words[i]);
    if (form == nullptr) {
      throw UsageError(origin + ": unknown step \"" + words[i] + "\"");
    }
    // The last argument sits at i + arguments and must exist: "select" at 0 needs at least three
    // words.
    if (i + form->arguments >= words.size()) {
      throw UsageError(origin + ": " + form->name + " takes " + std::to_string(form->arguments) +
                       " argument(s): " + form->usage);
    }
    const std::vector<std::string> stepWords(
        words.begin() + static_cast<std::ptrdiff_t>(i),
        words.begin() + static_cast<std::ptrdiff_t>(i + form->arguments + 1));
    steps.push_back(MakeStep(stepWords, origin));
    // Moves to the next name: for show setup print, i goes from 0 to 2 and print is "step word 3".
    i += form->arguments + 1;
  }
  return steps;
}

}  // namespace qv::session
