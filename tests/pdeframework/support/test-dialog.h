// Test support for the framework: fixture PPDs opened with libcups, and a
// headless dialog (host callback with a current printer) with one panel's
// PDESession and core context.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>

#include "pdeframework/context/pde-session.h"
#include "pdeframework/host/host-callback.h"

namespace qvtest {

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const {
    if (ppd != nullptr) {
      ppdClose(ppd);
    }
  }
};
using PPDFile = std::unique_ptr<ppd_file_t, PPDCloser>;

// Opens a fixture PPD of tests/fixtures/pdeframework (null when it does not parse).
inline PPDFile OpenFixturePPD(const std::string& name) {
  return PPDFile(ppdOpenFile((std::string(QV_FIXTURES) + "/" + name).c_str()));
}

// A dialog host with a destination and one panel's records, wired as a panel
// wires them: session.object is the callback, session.Context the context.
struct TestDialog {
  explicit TestDialog(ppd_file_t* ppd = nullptr,
                      std::optional<std::string> queue = std::string("Office_770")) {
    host.setPPD(ppd);
    if (queue) {
      host.session().setCurrentPrinter(qv::Printer{*queue});
    }
    session.object = &host;
    session.Context = &context;
  }
  TestDialog(const TestDialog&) = delete;
  TestDialog& operator=(const TestDialog&) = delete;

  PDESession* qvSession() { return &session; }
  qv::DictionaryRef settings() { return host.settings().dictionary(); }

  qv::HostCallback host;
  PDECoreContext context;
  PDESession session;
};

}  // namespace qvtest
