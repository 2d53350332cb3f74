// The panel template: creation, refresh, action, summary, save, restore,
// printing and destruction of a print-dialog panel.

#include "pdeframework/panel/panel-template.h"

#include <new>
#include <utility>

#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/context/core-context.h"
#include "pdeframework/context/job-ticket.h"
#include "pdeframework/context/panel-ticket.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/table/control-binding.h"
#include "pdeframework/table/value-helpers.h"

namespace {

// The summary's entry that lists its titles in display order.
constexpr const char* kSummaryDisplayOrderKey = "Summary Display Order";

}  // namespace

// Keeps the panel's literals; everything else starts empty.
QVPanelTemplate::QVPanelTemplate(const QVPanelLiterals& literals) : literals_(literals) {}

// Undoes what a panel class did not: the constraints state, the control
// table and the paper observation (a panel class's destructor has already
// run dealloc, which leaves nothing for this one to do).
QVPanelTemplate::~QVPanelTemplate() {
  if (!deallocated_) {
    ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&mCoreContext.CstList);
    UIConstraintsPPDFinalize(&mCoreContext.CstList);
    CTblRelease(&mCTLtableRef);
  }
  if (observing_) {
    qv::PlatformProcess::current().defaultCenter().removeObserver(
        this, kPMPrintDestinationPaperDidChangeNotification, nullptr);
  }
}

// Creates the panel for the host's callback object and the plug-in's bundle.
//
// Without a PPD no interface file is loaded and no table is built, so the
// panel does not come to exist; the session, core context and constraints
// state are set up either way, and released when the panel is destroyed.
bool QVPanelTemplate::initWithCallback(PDEPluginCallback* callback,
                                       std::shared_ptr<qv::Bundle> bundle) {
  // 1. Keep the callback object, the host's PPD and the bundle.
  pdePluginCallbackObject = callback;
  ppd = callback != nullptr ? callback->ppdFile() : nullptr;
  pluginBundle = std::move(bundle);

  // 2. With a PPD: the interface file, then both tables.
  if (ppd != nullptr) {
    loadInterfaceFile();
    ControlTable();
  }

  // 3. The session record every framework operation takes; the print session
  // is fetched on first use.
  mSession.session = nullptr;
  mSession.object = pdePluginCallbackObject;
  mSession.Context = &mCoreContext;
  mSession.Bundle = pluginBundle;
  mQVSession = &mSession;

  // 4. to 6. The core context and the constraints that concern this panel.
  PDECoreOnInitialize(mQVSession, literals_.modelKey);
  UIConstraintsPPDInitializeArgument(ppd, &mCoreContext.CstList);
  mPPDCstTable = CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable(), &mPPDCstTableCount,
                                                                    &mCoreContext.CstList);

  // 7. With a value table: the PPD defaults, the paper notification, then the
  // stored values win over the defaults, all go back to the model
  // dictionary, and the controls show the result.
  if (panelValueTable()) {
    setDefaults(ppd, panelValueTable().get());
    qv::PlatformProcess::current().defaultCenter().addObserver(
        this, [this](const qv::Notification& notification) { updatePaperSize(notification); },
        kPMPrintDestinationPaperDidChangeNotification, nullptr);
    observing_ = true;
    getPPDSettingsFromPrintSettings();
    firstRefresh();
    return true;
  }

  // 8. No panel: let go of the callback object and the bundle.
  pdePluginCallbackObject = nullptr;
  pluginBundle.reset();
  return false;
}

// Writes the rows' values to the model dictionary, then refreshes.
void QVPanelTemplate::firstRefresh() {
  writePPDSettingsToPrintSettings();
  updateUI();
}

// Releases what the panel holds and stops observing the paper notification.
void QVPanelTemplate::dealloc() {
  if (deallocated_) {
    return;
  }
  deallocated_ = true;

  // 1. The callback object, the bundle and the kept panel name.
  pdePluginCallbackObject = nullptr;
  pluginBundle.reset();
  mSession.Bundle.reset();
  thePDEName.reset();

  // 2. The constraints state, then the control table.
  ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&mCoreContext.CstList);
  UIConstraintsPPDFinalize(&mCoreContext.CstList);
  mPPDCstTable = nullptr;
  mPPDCstTableCount = 0;
  CTblRelease(&mCTLtableRef);

  // 3. The panel value table and the observation. The observation ends even
  // when the table is gone (a rebuild that found no memory), since the
  // notification centre would otherwise call a destroyed panel.
  panelValueTable().reset();
  if (observing_) {
    qv::PlatformProcess::current().defaultCenter().removeObserver(
        this, kPMPrintDestinationPaperDidChangeNotification, nullptr);
    observing_ = false;
  }
}

// Connects the interface file's objects: pdeView here, the controls through
// the panel class's fields.
bool QVPanelTemplate::connectOutlet(std::string_view name, qv::Control& object) {
  if (name == "pdeView") {
    if (object.kind() != qv::ControlKind::View) {
      return false;
    }
    pdeView = static_cast<qv::View*>(&object);
    return true;
  }
  return controlOutlets().connect(name, object);
}

// Keeps the interface file's objects for the panel's life.
void QVPanelTemplate::adoptTopLevelObjects(std::vector<std::unique_ptr<qv::Control>> objects) {
  for (auto& object : objects) {
    loadedObjects_.push_back(std::move(object));
  }
}

// Loads the interface file named like the panel (the bundle logs a failure).
void QVPanelTemplate::loadInterfaceFile() {
  if (pluginBundle) {
    pluginBundle->loadNibNamed(literals_.panelName, *this);
  }
}

// Builds the panel value table and the control table from the panel's rows.
//
// A row whose control the interface file did not connect leaves the table
// missing, as a table that could not be allocated does, so that no
// operation reaches for a control that is not there.
void QVPanelTemplate::ControlTable() {
  // 1. Free the old table.
  panelValueTable().reset();

  // 2. The rows, then the end row.
  std::vector<PanelValueTableRow> rows = valueTableRows();
  for (const PanelValueTableRow& row : rows) {
    if (row.control == nullptr) {
      NSLog("%sControlTable: the interface file has no control for %s", literals_.logPrefix,
            row.title ? row.title->c_str() : "(untitled)");
      return;
    }
  }
  rows.push_back(PanelValueTableRow{nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0});

  // 3. The table on the heap; without memory nothing further is built.
  std::unique_ptr<PanelValueTableRow[]> table(new (std::nothrow) PanelValueTableRow[rows.size()]);
  if (!table) {
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table[i] = std::move(rows[i]);
  }
  panelValueTable() = std::move(table);

  // 4. Fill the controls from the PPD and the plug-in's strings.
  initializeUI(ppd, panelValueTable().get(), literals_.panelKind);

  // 5. The control table.
  const std::vector<CTblCreationRow> creation = creationRows();
  CTblCreate(&mCTLtableRef, creation.data(), static_cast<int>(creation.size()), ppd);
}

// Refreshes the panel: constraints, then the model dictionary's values into
// the rows and the controls.
void QVPanelTemplate::updateUI() {
  UpdateCST();
  getPPDSettingsFromPrintSettings();
  PanelValueTableRow* table = panelValueTable().get();
  if (table == nullptr) {
    logFailure("updateUI");
    return;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (row->value) {
      setPPDValueToControl(row, row->value);
    }
  }
}

// Applies the PPD's constraints to a fully enabled control table.
void QVPanelTemplate::UpdateCST() {
  if (mPPDCstTable == nullptr) {
    return;
  }
  mEnableALL(mCTLtableRef.get());
  UpdateUIConstraintsPPDArgument(mPPDCstTable, mPPDCstTableCount, keyTable(), keyTableRowCount(),
                                 mCTLtableRef.get(), mQVSession);
}

// Reads the rows' values from the model dictionary of the current destination.
void QVPanelTemplate::getPPDSettingsFromPrintSettings() {
  if (pdePluginCallbackObject == nullptr) {
    return;
  }
  ticketGetPrintSettings(panelValueTable().get(), pdePluginCallbackObject->printSettings(),
                         pdePluginCallbackObject->printSession(), literals_.modelKey);
}

// Writes the rows' values into the model dictionary of the current destination.
void QVPanelTemplate::writePPDSettingsToPrintSettings() {
  if (pdePluginCallbackObject == nullptr) {
    return;
  }
  ticketWritePrintSettings(panelValueTable().get(), pdePluginCallbackObject->printSettings(),
                           pdePluginCallbackObject->printSession(), literals_.modelKey);
}

// The destination's paper changed: refresh (the notification's content is not used).
void QVPanelTemplate::updatePaperSize(const qv::Notification& /*notification*/) {
  updateUI();
}

// The user changed a control: its choice goes into the model dictionary and
// the host's PPD, then the panel refreshes.
void QVPanelTemplate::PanelAction(qv::Control& sender) {
  CTbl* table = mCTLtableRef.get();
  PDEControlData* record = PDEControlDataGetByID(table, CTblGetID(table, &sender));
  if (record != nullptr) {
    UpdateTicketWithPDEControl(record, mQVSession);
  }
  updateUI();
}

// The panel's view; loads the interface file and builds the tables when
// that has not happened yet.
qv::View* QVPanelTemplate::panelView() {
  if (pdeView == nullptr) {
    loadInterfaceFile();
    if (!panelValueTable()) {
      ControlTable();
    }
  }
  return pdeView;
}

// The localized panel name, looked up once and kept.
const std::string& QVPanelTemplate::panelName() {
  if (!thePDEName) {
    thePDEName = pluginBundle ? pluginBundle->localizedStringForKey("PDETitle", nullptr, nullptr)
                              : std::string("PDETitle");
  }
  return *thePDEName;
}

// The panel kind string (also the plug-in's bundle identifier).
std::string QVPanelTemplate::panelKind() {
  return literals_.panelKind;
}

// The panel is about to be shown: refresh.
void QVPanelTemplate::willShow() {
  updateUI();
}

// The panel may always be hidden.
bool QVPanelTemplate::shouldHide() {
  return true;
}

// Printing starts: every entry of the model dictionary goes to the top level
// of the print settings, changed or not.
bool QVPanelTemplate::shouldPrint() {
  if (pdePluginCallbackObject != nullptr) {
    ticketCopyToRoot(pdePluginCallbackObject->printSettings(),
                     pdePluginCallbackObject->printSession(), literals_.modelKey);
  }
  return true;
}

// Saves the rows' values into the model dictionary; the error is never set.
bool QVPanelTemplate::saveValuesAndReturnError(std::string* /*error*/) {
  writePPDSettingsToPrintSettings();
  return true;
}

// Goes back to the PPD defaults, except where the model dictionary holds a
// value, writes the result back and refreshes; the error is never set.
bool QVPanelTemplate::restoreValuesAndReturnError(std::string* /*error*/) {
  setDefaults(ppd, panelValueTable().get());
  if (panelValueTable()) {
    getPPDSettingsFromPrintSettings();
  } else {
    logFailure("restoreValuesAndReturnError");
  }
  writePPDSettingsToPrintSettings();
  updateUI();
  return true;
}

// The PPD option keywords the panel handles, in table order.
std::vector<std::string> QVPanelTemplate::supportedPPDOptionKeys() {
  return CustomSupportedPPDOptionKeys(panelValueTable().get());
}

// The panels learn of changes through their own refreshes: nothing to do.
void QVPanelTemplate::PPDOptionKeyValueDidChange(const std::string& /*option*/,
                                                 const std::string& /*choice*/) {}

// The summary: each control's translated title with the text it shows, in
// table order, and "Summary Display Order" listing the titles in that order.
qv::DictionaryRef QVPanelTemplate::summaryInfo() {
  // 1. An empty dictionary and order.
  qv::DictionaryRef summary = qv::Dictionary::create();
  qv::ArrayRef order = qv::Array::create();

  // 2. Without a table: the empty dictionary, without the order entry.
  PanelValueTableRow* table = panelValueTable().get();
  if (table == nullptr) {
    logFailure("summaryInfo");
    return summary;
  }

  // 3. Every titled control that shows a value.
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (row->itemKind == PanelItemStaticText || !row->title) {
      continue;
    }
    const std::string title =
        pluginBundle ? pluginBundle->localizedStringForKey(*row->title, nullptr, nullptr)
                     : *row->title;
    const std::optional<std::string> value = getLocalizeValueFromControl(row, ppd);
    if (value) {
      order->append(title);
      summary->set(title, *value);
    }
  }

  // 4. The display order.
  summary->set(kSummaryDisplayOrderKey, order);
  return summary;
}

// Logs "<prefix><operation>", the panels' message for a missing value table.
void QVPanelTemplate::logFailure(const char* operation) const {
  NSLog("%s%s", literals_.logPrefix, operation);
}
