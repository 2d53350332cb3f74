// Fuzz target: qvdialog step scripts.
//
// Input: a script (one step a line, words split as a shell splits them). It is
// parsed as --script reads it and, when it parses, run on the sample PPD with
// every plug-in of the build, as qvdialog runs it: steps in order until the
// first error, then the state and the shut-down.

#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/support/fuzz-dialog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrepareDialogProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<qv::session::Step> steps;
  try {
    steps = qv::session::ParseScript(script, "fuzz script");
  } catch (const qv::session::UsageError&) {
    return 0;
  }
  qvfuzz::RunDialog(qvfuzz::DialogOptions(), steps);
  return 0;
}
