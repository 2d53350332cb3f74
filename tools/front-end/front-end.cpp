// The frame both dialogs share.

#include "tools/front-end/front-end.h"

#include <fstream>
#include <iostream>

#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/step-runner.h"

namespace qv::frontend {

using session::ParseScript;
using session::ParseStepWords;

// Carries a dialog program from its command line to its exit status. ReadCommandLine reads the
// options and all steps before anything runs, Start starts the session, RunSteps plays the steps
// up to the first error, and Finish turns the status so far into the final one. Errors they catch
// are reported through Fail, which returns the status it was given, so that reporting and
// returning are one statement. RouteLog and ShowOutput keep the log and the print results out of
// standard output or standard error when the state goes out as JSON.
int Fail(const std::string& program, const std::string& message, int status) {
  std::cerr << program << ": " << message << "\n";
  if (status == kExitUsage) {
    std::cerr << "Try '" << program << " --help' for more information.\n";
  }
  return status;
}

// The script's steps first, then the words'.
std::vector<Step> ReadSteps(const std::optional<std::string>& scriptFile,
                            const std::vector<std::string>& words) {
  std::vector<Step> steps;
  if (scriptFile) {
    if (*scriptFile == "-") {
      steps = ParseScript(std::cin, "standard input");
    } else {
      std::ifstream file(*scriptFile);
      if (!file) {
        throw UsageError("--script " + *scriptFile + ": cannot be read");
      }
      steps = ParseScript(file, *scriptFile);
    }
  }
  for (Step& step : ParseStepWords(words)) {
    steps.push_back(std::move(step));
  }
  for (const Step& step : steps) {
    // Checks the steps given as words too, since they would read the same input that the script
    // was read from. Without a script the comparison is false.
    if (step.kind == StepKind::Input && scriptFile == "-") {
      throw UsageError(step.origin +
                       ": input reads standard input, which --script - already takes");
    }
  }
  return steps;
}

// Options, then steps: nothing runs unless all of them read.
std::optional<int> ReadCommandLine(const std::string& program,
                                   const std::function<CommandLine()>& parse,
                                   std::vector<Step>& steps) {
  try {
    const CommandLine line = parse();
    // Help returns before ReadSteps, so no script is opened and standard input is left alone. The
    // returned status is 0, so a caller must test whether there is a value, not whether it is
    // nonzero.
    if (line.help) {
      std::cout << line.usage;
      return kExitDone;
    }
    // Assigned only once every step has been read, so after an error the caller's vector is as it
    // was.
    steps = ReadSteps(line.scriptFile, line.stepWords);
  } catch (const UsageError& error) {
    return Fail(program, error.what(), kExitUsage);
  }
  return std::nullopt;
}

void RouteLog(bool syslog, bool json) {
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(syslog);
  log.setStandardErrorEnabled(!json);
}

void ShowOutput(const std::string& program, DialogSession& session, bool json) {
  // The program name and the flag are captured by value, because the session may call this after
  // ShowOutput has returned.
  session.setOutput([program, json](DialogSession::Output kind, const std::string& text) {
    if (kind == DialogSession::Output::Notice) {
      std::cerr << program << ": " << text << "\n";
    } else if (!json) {
      std::cout << text << std::endl;
    }
  });
}

int Start(const std::string& program, DialogSession& session) {
  try {
    session.start();
  } catch (const session::SettingsFileError& error) {
    // A settings file named on the command line counts as a usage error, so this ends with 2,
    // where a HostError ends with 1.
    return Fail(program, "--settings " + error.path() + ": " + error.reason(), kExitUsage);
  } catch (const UsageError& error) {
    return Fail(program, error.what(), kExitUsage);
  } catch (const HostError& error) {
    return Fail(program, error.what(), kExitHostError);
  }
  return kExitDone;
}

// The first error stops the steps.
int RunSteps(const std::string& program, DialogSession& session, const std::vector<Step>& steps,
             const std::function<void()>& afterEach) {
  session::StepHooks hooks;
  hooks.showState = [](const std::string& state) { std::cout << state << std::endl; };
  for (const Step& step : steps) {
    try {
      session::RunStep(session, step, hooks);
    } catch (const UsageError& error) {
      // The step's origin goes before the message, so the user sees which step stopped the run.
      // Steps already run keep their effect, and afterEach is not called for the failed one.
      return Fail(program, step.origin + ": " + error.what(), kExitUsage);
    } catch (const HostError& error) {
      return Fail(program, step.origin + ": " + error.what(), kExitHostError);
    }
    if (afterEach) {
      afterEach();
    }
  }
  return kExitDone;
}

// Saved only after a run that went through.
int Finish(const std::string& program, DialogSession& session,
           const std::optional<std::string>& saveSettingsFile, int status) {
  // Only a run without errors can become print refused, so an earlier error status is never
  // replaced. This comes before the save test, which lets both statuses through: with 3 the
  // settings are still saved, with 1 or 2 nothing is written.
  if (status == kExitDone && session.printRefused()) {
    status = kExitPrintRefused;
  }
  if (!saveSettingsFile || (status != kExitDone && status != kExitPrintRefused)) {
    return status;
  }
  try {
    const std::size_t skipped = session.saveSettings(*saveSettingsFile);
    // Entries left out are only reported; they do not change the status.
    if (skipped > 0) {
      std::cerr << program << ": --save-settings: " << skipped
                << " entries under keys that are not strings left out\n";
    }
  } catch (const session::SettingsFileError& error) {
    // A failed save replaces the status, even that of a refused print.
    return Fail(program, "--save-settings " + error.path() + ": " + error.reason(), kExitUsage);
  }
  return status;
}

}  // namespace qv::frontend
