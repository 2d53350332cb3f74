// The finishing panel: collate, offset and two-sided printing check boxes,
// and the output tray, binding, combination, staple, punch and fold pop-ups
// with their labels, each bound to the PPD option of its keyword.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/panel/panel-plugin.h"
#include "pdeframework/panel/panel-template.h"

// The panel class, under its registered name (base name and the class-name
// suffix the finishing and setup plug-ins share).
class FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36 : public QVPanelTemplate {
 public:
  FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36();
  ~FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36() override;

  qv::ControlAction actionNamed(std::string_view handler) override;

  // Publishes the stored choices, and with a PPD whose two-sided option is
  // "Duplex", the "Duplex" choice the two-sided check box and the binding
  // position make.
  bool shouldPrint() override;

  // The action of the check boxes and pop-ups.
  void FinishingAction(qv::Control& sender);

 protected:
  std::vector<PanelValueTableRow> valueTableRows() const override;
  std::vector<CTblCreationRow> creationRows() const override;
  const UIConstraintsKeyTableRow* keyTable() const override;
  std::int32_t keyTableRowCount() const override;
  std::unique_ptr<PanelValueTableRow[]>& panelValueTable() override { return FinishingTable; }
  const qv::OutletTable& controlOutlets() const override { return outlets_; }

 private:
  std::unique_ptr<PanelValueTableRow[]> FinishingTable;

  // The controls, connected by the interface file.
  qv::CheckBox* qvcollateCheckBox = nullptr;
  qv::CheckBox* offsetCheckBox = nullptr;
  qv::CheckBox* qvduplexCheckBox = nullptr;
  qv::PopUpButton* outputBinPopUp = nullptr;
  qv::PopUpButton* bindingPopUp = nullptr;
  qv::PopUpButton* combinationPopUp = nullptr;
  qv::PopUpButton* staplePopUp = nullptr;
  qv::PopUpButton* punchPopUp = nullptr;
  qv::PopUpButton* foldPopUp = nullptr;
  qv::TextField* outputBinStaticText = nullptr;
  qv::TextField* bindingStaticText = nullptr;
  qv::TextField* combinationStaticText = nullptr;
  qv::TextField* stapleStaticText = nullptr;
  qv::TextField* punchStaticText = nullptr;
  qv::TextField* foldStaticText = nullptr;

  qv::OutletTable outlets_;
};

// The plug-in class, the bundle's principal class.
class FinishingPanePlugIn_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36
    : public QVPanelPlugIn<FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36> {};

using FinishingPane = FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36;
using FinishingPanePlugIn = FinishingPanePlugIn_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36;
