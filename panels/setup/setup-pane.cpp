// The paper set-up panel's tables and literals, and its action.

#include "panels/setup/setup-pane.h"

namespace {

// The panel's literals.
constexpr QVPanelLiterals kSetupLiterals = {
    "SetupPane",                     // panel name, interface file name
    "talverin.print.pde.750.Setup",  // panel kind, bundle identifier
    "750",                           // model key
    "[Setup]",                       // log prefix
};

// Each pop-up's label (its id + 50) is grayed with it.
constexpr std::int32_t si32RelatedMediaType[] = {150, -1};
constexpr std::int32_t si32RelatedFrontCoverPage[] = {151, -1};
constexpr std::int32_t si32RelatedBackCoverPage[] = {152, -1};
constexpr std::int32_t si32RelatedCoverTray[] = {153, -1};
constexpr std::int32_t si32RelatedOhpInterleave[] = {154, -1};
constexpr std::int32_t si32RelatedOhpOpTray[] = {155, -1};
constexpr UIConstraintsRelatedControls stRelatedMediaType = {1, si32RelatedMediaType};
constexpr UIConstraintsRelatedControls stRelatedFrontCoverPage = {1, si32RelatedFrontCoverPage};
constexpr UIConstraintsRelatedControls stRelatedBackCoverPage = {1, si32RelatedBackCoverPage};
constexpr UIConstraintsRelatedControls stRelatedCoverTray = {1, si32RelatedCoverTray};
constexpr UIConstraintsRelatedControls stRelatedOhpInterleave = {1, si32RelatedOhpInterleave};
constexpr UIConstraintsRelatedControls stRelatedOhpOpTray = {1, si32RelatedOhpOpTray};

// The options the constraints engine watches, with their controls' ids.
const UIConstraintsKeyTableRow SetupPPDKeyTableSetup[] = {
    {"MediaType", 100, &stRelatedMediaType},
    {"FrontCoverPage", 101, &stRelatedFrontCoverPage},
    {"BackCoverPage", 102, &stRelatedBackCoverPage},
    {"CoverTray", 103, &stRelatedCoverTray},
    {"TransparencyInterleave", 104, &stRelatedOhpInterleave},
    {"OHPOpTray", 105, &stRelatedOhpOpTray},
    {"", 0, nullptr},
};
constexpr std::int32_t kSetupKeyTableRows = 6;

}  // namespace

// Names the control fields for the interface file.
SetupPane::SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36() : QVPanelTemplate(kSetupLiterals) {
  outlets_.add("mediaTypePopUp", mediaTypePopUp)
      .add("frontCoverPagePopUp", frontCoverPagePopUp)
      .add("backCoverPagePopUp", backCoverPagePopUp)
      .add("coverTrayPopUp", coverTrayPopUp)
      .add("ohpInterleavePopUp", ohpInterleavePopUp)
      .add("ohpOpTrayPopUp", ohpOpTrayPopUp)
      .add("mediaTypeStaticText", mediaTypeStaticText)
      .add("frontCoverPageStaticText", frontCoverPageStaticText)
      .add("backCoverPageStaticText", backCoverPageStaticText)
      .add("coverTrayStaticText", coverTrayStaticText)
      .add("ohpInterleaveStaticText", ohpInterleaveStaticText)
      .add("ohpOpTrayStaticText", ohpOpTrayStaticText);
}

// Releases everything while the panel's fields still exist.
SetupPane::~SetupPane_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36() {
  dealloc();
}

// The interface file's handler "SetupAction" is the panel's action.
qv::ControlAction SetupPane::actionNamed(std::string_view handler) {
  if (handler != "SetupAction") {
    return nullptr;
  }
  return [this](qv::Control& sender) { SetupAction(sender); };
}

// A pop-up changed: store its choice and refresh.
void SetupPane::SetupAction(qv::Control& sender) {
  PanelAction(sender);
}

// The 12 value table rows: the pop-ups, then their labels.
std::vector<PanelValueTableRow> SetupPane::valueTableRows() const {
  return {
      {mediaTypePopUp, PanelItemPopup, "MediaType", "MediaType", std::nullopt, 0},
      {frontCoverPagePopUp, PanelItemPopup, "FrontCoverPage", "FrontCoverPage", std::nullopt, 0},
      {backCoverPagePopUp, PanelItemPopup, "BackCoverPage", "BackCoverPage", std::nullopt, 0},
      {coverTrayPopUp, PanelItemPopup, "CoverTray", "CoverTray", std::nullopt, 0},
      {ohpInterleavePopUp, PanelItemPopup, "TransparencyInterleave", "TransparencyInterleave",
       std::nullopt, 0},
      {ohpOpTrayPopUp, PanelItemPopup, "OHPOpTray", "OHPOpTray", std::nullopt, 0},
      {mediaTypeStaticText, PanelItemStaticText, nullptr, "MediaType", std::nullopt,
       kPanelLabelWithColon},
      {frontCoverPageStaticText, PanelItemStaticText, nullptr, "FrontCoverPage", std::nullopt,
       kPanelLabelWithColon},
      {backCoverPageStaticText, PanelItemStaticText, nullptr, "BackCoverPage", std::nullopt,
       kPanelLabelWithColon},
      {coverTrayStaticText, PanelItemStaticText, nullptr, "CoverTray", std::nullopt,
       kPanelLabelWithColon},
      {ohpInterleaveStaticText, PanelItemStaticText, nullptr, "TransparencyInterleave",
       std::nullopt, kPanelLabelWithColon},
      {ohpOpTrayStaticText, PanelItemStaticText, nullptr, "OHPOpTray", std::nullopt,
       kPanelLabelWithColon},
  };
}

// The 12 control-table rows: the six pop-ups (100 to 105), then the six
// labels (150 to 155).
std::vector<CTblCreationRow> SetupPane::creationRows() const {
  return {
      {100, mediaTypePopUp, PDEControlKindPopup, "MediaType"},
      {101, frontCoverPagePopUp, PDEControlKindPopup, "FrontCoverPage"},
      {102, backCoverPagePopUp, PDEControlKindPopup, "BackCoverPage"},
      {103, coverTrayPopUp, PDEControlKindPopup, "CoverTray"},
      {104, ohpInterleavePopUp, PDEControlKindPopup, "TransparencyInterleave"},
      {105, ohpOpTrayPopUp, PDEControlKindPopup, "OHPOpTray"},
      {150, mediaTypeStaticText, PDEControlKindStaticText, "MediaType"},
      {151, frontCoverPageStaticText, PDEControlKindStaticText, "FrontCoverPage"},
      {152, backCoverPageStaticText, PDEControlKindStaticText, "BackCoverPage"},
      {153, coverTrayStaticText, PDEControlKindStaticText, "CoverTray"},
      {154, ohpInterleaveStaticText, PDEControlKindStaticText, "TransparencyInterleave"},
      {155, ohpOpTrayStaticText, PDEControlKindStaticText, "OHPOpTray"},
  };
}

// The key table and its 6 rows.
const UIConstraintsKeyTableRow* SetupPane::keyTable() const {
  return SetupPPDKeyTableSetup;
}
std::int32_t SetupPane::keyTableRowCount() const {
  return kSetupKeyTableRows;
}
