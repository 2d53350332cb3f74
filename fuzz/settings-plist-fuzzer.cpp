// Fuzz target: print settings as qvdialog loads them (--settings).
//
// Input: a property list, XML or binary. It is read as the starting print
// settings of a dialog on the sample PPD; the panels then read their model
// dictionaries from it, and the dialog round acts on every control, saves
// and prints. The settings are finally written back as qvdialog's
// --save-settings writes them.

#include <cstdint>
#include <string>

#include "fuzz/support/fuzz-dialog.h"
#include "fuzz/support/fuzz-files.h"
#include "tests/support/dialog-round.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrepareDialogProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = qvfuzz::TempFolder() + "/settings.plist";
  static const std::string saved = qvfuzz::TempFolder() + "/saved.plist";
  qvfuzz::WriteFile(path, data, size);
  qv::session::SessionConfig config = qvfuzz::DialogOptions();
  config.settingsFile = path;
  qvtest::RunDialogRound(config, nullptr, saved);
  return 0;
}
