// A headless panel for the constraints engine: pop-ups for the fixture options
// A, B, E, F and G with their labels, a check box for H, the control table and
// key table a panel builds, and the dialog it sits in. The options C and D have
// no control: their values come from the ticket, as another panel's would.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/table/control-table.h"
#include "support/test-dialog.h"

namespace qvtest {

class TestPanel {
 public:
  // A panel for the fixture PPD `fixture` (a path below the framework's
  // fixtures). Without `withPPD` the pop-ups still get the fixture's choices,
  // but the dialog has no PPD and the panel is created without one. The PPD's
  // defaults are marked, as the host marks them, unless `markDefaults` is off.
  explicit TestPanel(const std::string& fixture, bool withPPD = true, bool markDefaults = true);
  ~TestPanel();
  TestPanel(const TestPanel&) = delete;
  TestPanel& operator=(const TestPanel&) = delete;

  // Stores a choice in the model dictionary.
  void setTicket(const std::string& key, const std::string& value);
  // The model dictionary's string under a key.
  std::optional<std::string> ticket(const std::string& key);
  // Shows a choice in the control of an option (a pop-up item by keyword, the
  // check box by "True" or "False").
  void show(const std::string& key, const std::string& value);
  // Shows in every control the ticket's choice, or the PPD's default.
  void showTicket();

  // The panel's refresh of its constraints: the whole control table enabled,
  // then the engine.
  void update();

  // Every control in control-table order: "B on b1 +-+" (a pop-up: enabled,
  // selected choice, which items are enabled), "H off checked" (the check box),
  // "B: gray" (a label's colour).
  std::vector<std::string> controls() const;

  TestDialog& dialog() { return *dialog_; }
  CTbl* table() const { return table_.get(); }
  const UIConstraintRecord* localTable() const { return local_; }
  std::int32_t localCount() const { return localCount_; }
  const std::vector<UIConstraintsKeyTableRow>& keyTable() const { return keyTable_; }
  ppd_file_t* ppd() const { return ppd_.get(); }

 private:
  struct Control {
    std::int16_t id;
    std::string key;
    std::unique_ptr<qv::Control> widget;
  };

  PPDFile ppd_;
  std::unique_ptr<TestDialog> dialog_;
  std::vector<Control> controls_;
  std::vector<UIConstraintsKeyTableRow> keyTable_;
  std::unique_ptr<CTbl> table_;
  UIConstraintRecord* local_ = nullptr;
  std::int32_t localCount_ = 0;
};

}  // namespace qvtest
