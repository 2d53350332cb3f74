// The finishing panel's tables and literals, and its action.

#include "panels/finishing/finishing-pane.h"

#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/host/print-session.h"
#include "pdeframework/ppd/two-sided-option.h"

namespace {

// The panel's literals.
constexpr QVPanelLiterals kFinishingLiterals = {
    "FinishingPane",                     // panel name, interface file name
    "talverin.print.pde.750.Finishing",  // panel kind, bundle identifier
    "750",                               // model key
    "[Finishing]",                       // log prefix
};

// Each pop-up's label (its id + 50) is grayed with it; the check boxes have none.
constexpr std::int32_t si32RelatedOutputBin[] = {354, -1};
constexpr std::int32_t si32RelatedBinding[] = {355, -1};
constexpr std::int32_t si32RelatedCombination[] = {356, -1};
constexpr std::int32_t si32RelatedStaple[] = {357, -1};
constexpr std::int32_t si32RelatedPunch[] = {358, -1};
constexpr std::int32_t si32RelatedFold[] = {359, -1};
constexpr UIConstraintsRelatedControls stRelatedOutputBin = {1, si32RelatedOutputBin};
constexpr UIConstraintsRelatedControls stRelatedBinding = {1, si32RelatedBinding};
constexpr UIConstraintsRelatedControls stRelatedCombination = {1, si32RelatedCombination};
constexpr UIConstraintsRelatedControls stRelatedStaple = {1, si32RelatedStaple};
constexpr UIConstraintsRelatedControls stRelatedPunch = {1, si32RelatedPunch};
constexpr UIConstraintsRelatedControls stRelatedFold = {1, si32RelatedFold};

// The options the constraints engine watches, with their controls' ids.
const UIConstraintsKeyTableRow SetupPPDKeyTableFinishing[] = {
    {"QVCollate", 300, nullptr},         {"Offset", 301, nullptr},
    {"QVDuplex", 302, nullptr},          {"OutputBin", 304, &stRelatedOutputBin},
    {"Binding", 305, &stRelatedBinding}, {"Combination", 306, &stRelatedCombination},
    {"Staple", 307, &stRelatedStaple},   {"Punch", 308, &stRelatedPunch},
    {"Fold", 309, &stRelatedFold},       {"", 0, nullptr},
};
constexpr std::int32_t kFinishingKeyTableRows = 9;

}  // namespace

// Names the control fields for the interface file.
FinishingPane::FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36()
    : QVPanelTemplate(kFinishingLiterals) {
  outlets_.add("qvcollateCheckBox", qvcollateCheckBox)
      .add("offsetCheckBox", offsetCheckBox)
      .add("qvduplexCheckBox", qvduplexCheckBox)
      .add("outputBinPopUp", outputBinPopUp)
      .add("bindingPopUp", bindingPopUp)
      .add("combinationPopUp", combinationPopUp)
      .add("staplePopUp", staplePopUp)
      .add("punchPopUp", punchPopUp)
      .add("foldPopUp", foldPopUp)
      .add("outputBinStaticText", outputBinStaticText)
      .add("bindingStaticText", bindingStaticText)
      .add("combinationStaticText", combinationStaticText)
      .add("stapleStaticText", stapleStaticText)
      .add("punchStaticText", punchStaticText)
      .add("foldStaticText", foldStaticText);
}

// Releases everything while the panel's fields still exist.
FinishingPane::~FinishingPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36() {
  dealloc();
}

// The interface file's handler "FinishingAction" is the panel's action.
qv::ControlAction FinishingPane::actionNamed(std::string_view handler) {
  if (handler != "FinishingAction") {
    return nullptr;
  }
  return [this](qv::Control& sender) { FinishingAction(sender); };
}

// The check box keeps its "QVDuplex" entry, which presets and stored settings
// hold, and the job also gets the "Duplex" choice that stands for it, since
// the PPD's "Duplex" is what prints two-sided. The "Duplex" choice is made
// here, at print time, so that it follows the binding position chosen last.
bool FinishingPane::shouldPrint() {
  const bool print = QVPanelTemplate::shouldPrint();
  if (pdePluginCallbackObject == nullptr || !qv::TwoSidedIsDuplex(ppd)) {
    return print;
  }
  PMPrintSettings settings = pdePluginCallbackObject->printSettings();
  const qv::DictionaryRef model =
      ticketGetModelDictionary(settings, pdePluginCallbackObject->printSession(), "750");
  if (!model) {
    return print;
  }
  const std::string twoSided = model->get(qv::kTwoSidedKeyword).stringValue().value_or("");
  const std::string binding = model->get("Binding").stringValue().value_or("");
  if (const std::optional<std::string> duplex = qv::DuplexChoiceForTwoSided(twoSided, binding)) {
    PMPrintSettingsSetValue(settings, qv::kDuplexKeyword, qv::Value(*duplex), false);
  }
  return print;
}

// A check box or pop-up changed: store its choice and refresh.
void FinishingPane::FinishingAction(qv::Control& sender) {
  PanelAction(sender);
}

// The 15 value table rows: check boxes, pop-ups, then the pop-ups' labels.
std::vector<PanelValueTableRow> FinishingPane::valueTableRows() const {
  return {
      {qvcollateCheckBox, PanelItemCheckBox, "QVCollate", "QVCollate", std::nullopt, 0},
      {offsetCheckBox, PanelItemCheckBox, "Offset", "Offset", std::nullopt, 0},
      {qvduplexCheckBox, PanelItemCheckBox, "QVDuplex", "QVDuplex", std::nullopt, 0},
      {outputBinPopUp, PanelItemPopup, "OutputBin", "OutputBin", std::nullopt, 0},
      {bindingPopUp, PanelItemPopup, "Binding", "Binding", std::nullopt, 0},
      {combinationPopUp, PanelItemPopup, "Combination", "Combination", std::nullopt, 0},
      {staplePopUp, PanelItemPopup, "Staple", "Staple", std::nullopt, 0},
      {punchPopUp, PanelItemPopup, "Punch", "Punch", std::nullopt, 0},
      {foldPopUp, PanelItemPopup, "Fold", "Fold", std::nullopt, 0},
      {outputBinStaticText, PanelItemStaticText, nullptr, "OutputBin", std::nullopt,
       kPanelLabelWithColon},
      {bindingStaticText, PanelItemStaticText, nullptr, "Binding", std::nullopt,
       kPanelLabelWithColon},
      {combinationStaticText, PanelItemStaticText, nullptr, "Combination", std::nullopt,
       kPanelLabelWithColon},
      {stapleStaticText, PanelItemStaticText, nullptr, "Staple", std::nullopt,
       kPanelLabelWithColon},
      {punchStaticText, PanelItemStaticText, nullptr, "Punch", std::nullopt, kPanelLabelWithColon},
      {foldStaticText, PanelItemStaticText, nullptr, "Fold", std::nullopt, kPanelLabelWithColon},
  };
}

// The 15 control-table rows: check boxes, then each pop-up followed by its
// label. There is no id 303.
std::vector<CTblCreationRow> FinishingPane::creationRows() const {
  return {
      {300, qvcollateCheckBox, PDEControlKindCheckBox, "QVCollate"},
      {301, offsetCheckBox, PDEControlKindCheckBox, "Offset"},
      {302, qvduplexCheckBox, PDEControlKindCheckBox, "QVDuplex"},
      {304, outputBinPopUp, PDEControlKindPopup, "OutputBin"},
      {354, outputBinStaticText, PDEControlKindStaticText, "OutputBin"},
      {305, bindingPopUp, PDEControlKindPopup, "Binding"},
      {355, bindingStaticText, PDEControlKindStaticText, "Binding"},
      {306, combinationPopUp, PDEControlKindPopup, "Combination"},
      {356, combinationStaticText, PDEControlKindStaticText, "Combination"},
      {307, staplePopUp, PDEControlKindPopup, "Staple"},
      {357, stapleStaticText, PDEControlKindStaticText, "Staple"},
      {308, punchPopUp, PDEControlKindPopup, "Punch"},
      {358, punchStaticText, PDEControlKindStaticText, "Punch"},
      {309, foldPopUp, PDEControlKindPopup, "Fold"},
      {359, foldStaticText, PDEControlKindStaticText, "Fold"},
  };
}

// The key table and its 9 rows.
const UIConstraintsKeyTableRow* FinishingPane::keyTable() const {
  return SetupPPDKeyTableFinishing;
}
std::int32_t FinishingPane::keyTableRowCount() const {
  return kFinishingKeyTableRows;
}
