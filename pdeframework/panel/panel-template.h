// The panel template: the fields, operations and steps that every panel of
// the print dialog shares. A panel class derives from QVPanelTemplate, holds
// its control fields and its panel value table, and supplies its tables and
// literals; the template drives the framework with them through the panel's
// whole life: creation, refresh, action, summary, save, restore, printing
// and destruction.
//
// Invariant: a panel that the host holds was made with a PPD and has its
// panel value table, its control table and its constraints state, and it
// observes the paper notification until it is destroyed.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/constraints/key-table.h"
#include "pdeframework/constraints/ui-constraints-list.h"
#include "pdeframework/context/pde-session.h"
#include "pdeframework/controls/interface-file.h"
#include "pdeframework/host/bundle.h"
#include "pdeframework/host/notification-center.h"
#include "pdeframework/host/pde-plugin.h"
#include "pdeframework/table/control-table.h"
#include "pdeframework/table/panel-value-table.h"

// What one panel class fixes of the template.
struct QVPanelLiterals {
  const char* panelName;  // the panel's name and its interface file's, e.g. "FinishingPane"
  const char* panelKind;  // the panel kind string and the plug-in's bundle identifier
  const char* modelKey;   // the model key of the print settings, "750" or "770"
  const char* logPrefix;  // the prefix of the log messages, e.g. "[Finishing]"
};

class QVPanelTemplate : public PDEPanel, public qv::NibOwner {
 public:
  QVPanelTemplate(const QVPanelTemplate&) = delete;
  QVPanelTemplate& operator=(const QVPanelTemplate&) = delete;
  ~QVPanelTemplate() override;

  // Creation (initWithCallback:bundle:): true when the panel exists, false
  // when it does not (no PPD, or no panel value table). Either way the panel
  // is then destroyed by its owner as usual.
  bool initWithCallback(PDEPluginCallback* callback, std::shared_ptr<qv::Bundle> bundle);

  // The host's operations.
  qv::View* panelView() override;
  const std::string& panelName() override;
  std::string panelKind() override;
  void willShow() override;
  bool shouldHide() override;
  bool shouldPrint() override;
  bool saveValuesAndReturnError(std::string* error) override;
  bool restoreValuesAndReturnError(std::string* error) override;
  std::vector<std::string> supportedPPDOptionKeys() override;
  void PPDOptionKeyValueDidChange(const std::string& option, const std::string& choice) override;
  qv::DictionaryRef summaryInfo() override;

  // The interface file's side: the panel's fields and the loaded objects.
  // (The panel class names its action: actionNamed.)
  bool connectOutlet(std::string_view name, qv::Control& object) override;
  void adoptTopLevelObjects(std::vector<std::unique_ptr<qv::Control>> objects) override;

 protected:
  explicit QVPanelTemplate(const QVPanelLiterals& literals);

  // What the panel class supplies.
  //
  // Its value table rows in order, without the end row; the controls are
  // the panel's fields as the interface file connected them.
  virtual std::vector<PanelValueTableRow> valueTableRows() const = 0;
  // Its creation rows for the control table in order, without the row of zeros.
  virtual std::vector<CTblCreationRow> creationRows() const = 0;
  // Its key table (ended by a row with an empty keyword) and the number of
  // rows it passes to the constraints engine.
  virtual const UIConstraintsKeyTableRow* keyTable() const = 0;
  virtual std::int32_t keyTableRowCount() const = 0;
  // Its field holding the panel value table (FinishingTable, SetupTable).
  virtual std::unique_ptr<PanelValueTableRow[]>& panelValueTable() = 0;
  // Its control fields by name.
  virtual const qv::OutletTable& controlOutlets() const = 0;

  // Destruction (dealloc). A panel class's destructor calls it first, while
  // its own fields still exist; running it again does nothing.
  void dealloc();

  // The template's action: the sender's choice into the job ticket, then a
  // refresh. The panel's named action (FinishingAction, SetupAction) runs it.
  void PanelAction(qv::Control& sender);

  // The panel's own operations. A panel class whose steps differ from the
  // template's (the security panel's entry fields and encoded values)
  // overrides the first four.
  virtual void ControlTable();
  virtual void updateUI();
  virtual void getPPDSettingsFromPrintSettings();
  virtual void writePPDSettingsToPrintSettings();
  void UpdateCST();
  void updatePaperSize(const qv::Notification& notification);

  // The end of creation, once the stored values are in the rows: they go
  // back to the model dictionary, then the panel refreshes.
  virtual void firstRefresh();

  // The template's fields, in the order the panels declare them (the
  // control fields and the panel value table are the panel class's).
  PDEPluginCallback* pdePluginCallbackObject = nullptr;  // the host's; outlives the panel
  std::optional<std::string> thePDEName;                 // made on the first request
  ppd_file_t* ppd = nullptr;                             // the host's; may be null
  std::shared_ptr<qv::Bundle> pluginBundle;
  qv::View* pdeView = nullptr;  // owned through the loaded objects
  std::unique_ptr<CTbl> mCTLtableRef;
  PDECoreContext mCoreContext;
  PDESession mSession;
  PDESession* mQVSession = nullptr;
  UIConstraintRecord* mPPDCstTable = nullptr;  // owned by mCoreContext.CstList
  std::int32_t mPPDCstTableCount = 0;

 private:
  // Loads the interface file named like the panel, with the panel as owner.
  void loadInterfaceFile();
  // Logs the message of `operation` with the panel's prefix ("[Finishing]updateUI").
  void logFailure(const char* operation) const;

  const QVPanelLiterals& literals_;
  std::vector<std::unique_ptr<qv::Control>> loadedObjects_;
  bool observing_ = false;
  bool deallocated_ = false;
};
