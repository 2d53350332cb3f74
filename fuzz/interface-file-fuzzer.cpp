// Fuzz target: the panels' interface (.ui) files.
//
// Input: a GtkBuilder interface file. Every plug-in of the build is given a
// copy of its bundle in which each interface file is this input (module,
// Info.plist and strings are the real ones), and a dialog on the sample PPD
// opens the panels from them; panels that come up get the dialog round.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support/fuzz-dialog.h"
#include "fuzz/support/fuzz-files.h"
#include "tests/support/dialog-round.h"

namespace {

namespace fs = std::filesystem;

// The plug-in folder of bundle copies, and the interface files in it.
struct ShadowPlugIns {
  std::string folder;
  std::vector<std::string> interfaceFiles;
};

// Copies each bundle's layout with links to its files, except the interface
// files, which the input replaces.
ShadowPlugIns MakeShadowPlugIns() {
  ShadowPlugIns shadow;
  shadow.folder = qvfuzz::TempFolder() + "/plugins";
  for (const std::string& bundle : qvfuzz::PlugInBundles()) {
    const fs::path copy = fs::path(shadow.folder) / fs::path(bundle).filename();
    fs::create_directories(copy / "Resources");
    for (const auto& entry : fs::directory_iterator(bundle)) {
      if (entry.path().filename() != "Resources") {
        fs::create_symlink(entry.path(), copy / entry.path().filename());
      }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(bundle) / "Resources")) {
      const fs::path target = copy / "Resources" / entry.path().filename();
      if (entry.path().extension() == ".ui") {
        shadow.interfaceFiles.push_back(target.string());
      } else {
        fs::create_symlink(entry.path(), target);
      }
    }
  }
  return shadow;
}

const ShadowPlugIns& Shadow() {
  static const ShadowPlugIns shadow = MakeShadowPlugIns();
  return shadow;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrepareDialogProcess();
  (void)Shadow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& path : Shadow().interfaceFiles) {
    qvfuzz::WriteFile(path, data, size);
  }
  qv::session::SessionConfig config = qvfuzz::DialogOptions();
  config.pluginFolder = Shadow().folder;
  qvtest::RunDialogRound(config);
  return 0;
}
