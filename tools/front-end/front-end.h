// What qvdialog and qvprint do alike around the dialog session: their exit
// statuses, how an error is reported, reading the steps, running them in
// order until the first error, and the ending (the settings saved, the final
// state's status). Each program keeps only what is its own: its command line,
// and for qvprint the window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/script.h"

namespace qv::frontend {

using session::DialogSession;
using session::HostError;
using session::Step;
using session::StepKind;
using session::UsageError;

// The exit statuses both programs share.
constexpr int kExitDone = 0;
constexpr int kExitHostError = 1;  // PPD, plug-ins, scheduler, queue, document, preset, job
constexpr int kExitUsage = 2;      // the command line or a step
constexpr int kExitPrintRefused = 3;

// Prints "PROGRAM: MESSAGE" on standard error; a usage error also points at
// --help. Returns `status`.
int Fail(const std::string& program, const std::string& message, int status);

// The steps of a script (FILE, or standard input for "-") followed by
// `words`, the steps given as words. Throws UsageError naming the script or
// the step; refuses an input step when the script itself is standard input.
std::vector<Step> ReadSteps(const std::optional<std::string>& scriptFile,
                            const std::vector<std::string>& words);

// What a program's command line says the frame needs.
struct CommandLine {
  bool help = false;                      // --help: the usage text, nothing else
  const char* usage = "";                 // that text
  std::optional<std::string> scriptFile;  // --script FILE, "-" for standard input
  std::vector<std::string> stepWords;     // steps given as words
};

// Reads the command line with `parse` and then the steps into `steps`,
// nothing started yet. Returns the status to end with (--help shown, or a
// usage error reported), or none to go on.
std::optional<int> ReadCommandLine(const std::string& program,
                                   const std::function<CommandLine()>& parse,
                                   std::vector<Step>& steps);

// Where the panels' log lines go besides the state: to syslog unless told
// not to, and to standard error unless the state goes to standard output.
void RouteLog(bool syslog, bool json);

// Shows the session's output: a print's result lines on standard output unless
// the state goes there (`json`), notices on standard error as `program`'s.
void ShowOutput(const std::string& program, DialogSession& session, bool json);

// Starts the session. Returns kExitDone, or the failure's status after
// reporting it as `program` (a settings file that cannot be read named as
// --settings names it).
int Start(const std::string& program, DialogSession& session);

// Runs the steps in order, `afterEach` after each one (a window lets GTK
// catch up), until the first error, which is reported. The state a state step
// asks for goes to standard output. Returns kExitDone or the error's status.
int RunSteps(const std::string& program, DialogSession& session, const std::vector<Step>& steps,
             const std::function<void()>& afterEach = {});

// The ending: a run that went through ends with kExitPrintRefused when the
// last print was refused; then, when `status` is done or print refused, the
// settings are saved to `saveSettingsFile` (a failure is reported as
// --save-settings names it and becomes a usage error). Returns the final
// status.
int Finish(const std::string& program, DialogSession& session,
           const std::optional<std::string>& saveSettingsFile, int status);

}  // namespace qv::frontend
