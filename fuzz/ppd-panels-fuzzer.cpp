// Fuzz target: a PPD file opened as the destination's PPD and turned into
// every panel the build's plug-ins make.
//
// Input: the PPD file. qvdialog's host opens it with ppdOpenFile and marks its
// defaults, the plug-ins make their panels, and the dialog round acts on
// every control (items selected, boxes checked, text typed), asks for
// summaries, saves, restores, changes the paper, prints, opens a second
// destination with the same PPD and destroys the panels.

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
  static const std::string path = qvfuzz::TempFolder() + "/destination.ppd";
  qvfuzz::WriteFile(path, data, size);
  qv::session::SessionConfig config = qvfuzz::DialogOptions();
  config.ppd = path;
  qvtest::RunDialogRound(config);
  return 0;
}
