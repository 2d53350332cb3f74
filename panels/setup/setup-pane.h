// The paper set-up panel: paper type, front and back cover, cover tray,
// transparency interleave and its tray, six pop-ups with their labels, each
// bound to the PPD option of its keyword.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/panel/panel-plugin.h"
#include "pdeframework/panel/panel-template.h"

// The panel class, under its registered name (base name and the class-name
// suffix the finishing and setup plug-ins share).
class SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36 : public QVPanelTemplate {
 public:
  SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36();
  ~SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36() override;

  qv::ControlAction actionNamed(std::string_view handler) override;

  // The action of the pop-ups.
  void SetupAction(qv::Control& sender);

 protected:
  std::vector<PanelValueTableRow> valueTableRows() const override;
  std::vector<CTblCreationRow> creationRows() const override;
  const UIConstraintsKeyTableRow* keyTable() const override;
  std::int32_t keyTableRowCount() const override;
  std::unique_ptr<PanelValueTableRow[]>& panelValueTable() override { return SetupTable; }
  const qv::OutletTable& controlOutlets() const override { return outlets_; }

 private:
  std::unique_ptr<PanelValueTableRow[]> SetupTable;

  // The controls, connected by the interface file.
  qv::PopUpButton* mediaTypePopUp = nullptr;
  qv::PopUpButton* frontCoverPagePopUp = nullptr;
  qv::PopUpButton* backCoverPagePopUp = nullptr;
  qv::PopUpButton* coverTrayPopUp = nullptr;
  qv::PopUpButton* ohpInterleavePopUp = nullptr;
  qv::PopUpButton* ohpOpTrayPopUp = nullptr;
  qv::TextField* mediaTypeStaticText = nullptr;
  qv::TextField* frontCoverPageStaticText = nullptr;
  qv::TextField* backCoverPageStaticText = nullptr;
  qv::TextField* coverTrayStaticText = nullptr;
  qv::TextField* ohpInterleaveStaticText = nullptr;
  qv::TextField* ohpOpTrayStaticText = nullptr;

  qv::OutletTable outlets_;
};

// The plug-in class, the bundle's principal class.
class SetupPanePlugIn_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36
    : public QVPanelPlugIn<SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36> {};

using SetupPane = SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36;
using SetupPanePlugIn = SetupPanePlugIn_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36;
