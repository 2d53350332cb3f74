// Test support: a panel class compiled into the test, made directly (not
// through its module) so that its control table and key table can be read.
// The built bundle supplies its interface file and strings, listed as
// loaded as the plug-in's module would list it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "panels/support/panel-host.h"
#include "pdeframework/constraints/key-table.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/table/control-table.h"

namespace qvtest {

// `Panel` with its tables readable.
template <class Panel>
class PanelProbe : public Panel {
 public:
  CTbl* controlTable() { return this->mCTLtableRef.get(); }
  const UIConstraintsKeyTableRow* keys() const { return this->keyTable(); }
  std::int32_t keyRows() const { return this->keyTableRowCount(); }
};

// A probe panel made on a host's destination with the built bundle of
// `bundleName`, whose identifier is listed as loaded while it lives.
template <class Panel>
class ProbedPanel {
 public:
  ProbedPanel(PanelHost& host, const std::string& bundleName)
      : bundle_(qv::Bundle::bundleWithPath(PanelHost::BundlePath(bundleName))) {
    EXPECT_NE(bundle_, nullptr) << "no bundle " << bundleName;
    if (bundle_) {
      qv::PlatformProcess::current().addLoadedBundle(bundle_->bundleIdentifier(), bundle_);
      panel_ = std::make_unique<PanelProbe<Panel>>();
      made_ = panel_->initWithCallback(&host.callback(), bundle_);
    }
  }
  ~ProbedPanel() {
    panel_.reset();
    if (bundle_) {
      qv::PlatformProcess::current().removeLoadedBundle(bundle_.get());
    }
  }
  ProbedPanel(const ProbedPanel&) = delete;
  ProbedPanel& operator=(const ProbedPanel&) = delete;

  bool made() const { return made_; }
  PanelProbe<Panel>& operator*() { return *panel_; }
  PanelProbe<Panel>* operator->() { return panel_.get(); }

 private:
  std::shared_ptr<qv::Bundle> bundle_;
  std::unique_ptr<PanelProbe<Panel>> panel_;
  bool made_ = false;
};

// The name of the control a control-table record holds; "" for none.
inline std::string RecordControlName(const PDEControlData* record) {
  return record != nullptr && record->control != nullptr ? record->control->name() : "";
}

}  // namespace qvtest
