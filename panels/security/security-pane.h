// The security panel: how the device handles the job (secure print with an ID
// and a password, storing in a box under a number and a file name, holding,
// proof printing) and who sends it (user authentication and section
// management, each with a name and a password).
//
// It follows the panel template and adds eight entry fields whose values are
// remembered, encoded, in its model dictionary (passwords enciphered); rules
// that enable the entry fields that apply to the job handling and the two
// check boxes; a summary of its own; input checks when the panel is left and
// before printing; and the user's full name with every save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/panel/panel-plugin.h"
#include "pdeframework/panel/panel-template.h"

namespace qv {

// The panel's literals: name (also its interface file's), kind (also the
// bundle identifier), model key, and the prefix of its one log message.
inline constexpr QVPanelLiterals kSecurityPaneLiterals = {
    "SecurityPane",                     // panel name, interface file name
    "talverin.print.pde.770.Security",  // panel kind, bundle identifier
    "770",                              // model key
    "[Security]",                       // log prefix
};

// The print-settings key of the user's full name, written with every save.
inline constexpr const char* kSecurityLoginNameKey = "talverin.printers.770.loginName";

}  // namespace qv

// The panel class, under its registered name (base name and the security
// plug-in's class-name suffix).
class SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15 : public QVPanelTemplate {
 public:
  SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15();
  ~SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15() override;

  // The interface file's side: the action, and the entry fields' behaviour
  // given to each entry field as it is connected.
  qv::ControlAction actionNamed(std::string_view handler) override;
  bool connectOutlet(std::string_view name, qv::Control& object) override;

  // The host's operations with the panel's own steps.
  bool shouldHide() override;
  bool shouldPrint() override;
  bool saveValuesAndReturnError(std::string* error) override;
  bool restoreValuesAndReturnError(std::string* error) override;
  qv::DictionaryRef summaryInfo() override;

  // The action of the pop-up, the two check boxes and the eight entry fields.
  void SecurityAction(qv::Control& sender);

  // Enables the entry fields that apply and grays the labels of the others.
  void SecurityEnableControls();

  // Adds the summary entry of the row at `index` (a password row is never
  // passed).
  void summarySupport(std::int32_t index, const qv::DictionaryRef& summaryDict,
                      const qv::ArrayRef& summaryArray);

  // The input checks: true when nothing is missing, false when an alert was
  // shown. At print time (`printTime` set) they only report; at leave time
  // they also switch back the choice that made a missing entry required.
  bool SecurityErrorCheck(bool printTime);

 protected:
  std::vector<PanelValueTableRow> valueTableRows() const override;
  std::vector<CTblCreationRow> creationRows() const override;
  const UIConstraintsKeyTableRow* keyTable() const override;
  std::int32_t keyTableRowCount() const override;
  std::unique_ptr<PanelValueTableRow[]>& panelValueTable() override { return SecurityTable; }
  const qv::OutletTable& controlOutlets() const override { return outlets_; }

  void ControlTable() override;
  void updateUI() override;
  void getPPDSettingsFromPrintSettings() override;
  void writePPDSettingsToPrintSettings() override;
  void firstRefresh() override;

  // The zero-based position of the selected job handling; -1 for none.
  std::int32_t jobHandlingPosition() const;

 private:
  // The model dictionary of the current destination; null without one.
  qv::DictionaryRef modelDictionary();
  // Rewrites a stored box number in decimal, without leading zeros.
  void normalizeBoxNumber();
  // The alert text of a required row whose entry is missing.
  std::string missingEntryText(const PanelValueTableRow& row, bool empty, bool printTime);
  // Switches back the choice that made a missing required entry required.
  void switchBack(const PanelValueTableRow& row);

  std::unique_ptr<PanelValueTableRow[]> SecurityTable;

  // The controls, connected by the interface file.
  qv::PopUpButton* waitModePopUp = nullptr;
  qv::CheckBox* userAuthenticationCheckBox = nullptr;
  qv::CheckBox* sectionManagementCheckBox = nullptr;
  qv::TextField* secureIDEditText = nullptr;
  qv::TextField* securePasswordEditText = nullptr;
  qv::TextField* boxFileNameEditText = nullptr;
  qv::TextField* boxNumberEditText = nullptr;
  qv::TextField* userNameEditText = nullptr;
  qv::TextField* userPasswordEditText = nullptr;
  qv::TextField* sectionNameEditText = nullptr;
  qv::TextField* sectionPasswordEditText = nullptr;
  qv::TextField* waitModeStaticText = nullptr;
  qv::TextField* secureTitleStaticText = nullptr;
  qv::TextField* secureIDStaticText = nullptr;
  qv::TextField* securePasswordStaticText = nullptr;
  qv::TextField* boxTitleStaticText = nullptr;
  qv::TextField* boxFileNameStaticText = nullptr;
  qv::TextField* boxNumberStaticText = nullptr;
  qv::TextField* userNameStaticText = nullptr;
  qv::TextField* userPasswordStaticText = nullptr;
  qv::TextField* sectionNameStaticText = nullptr;
  qv::TextField* sectionPasswordStaticText = nullptr;

  qv::OutletTable outlets_;

  // The keys of the password rows whose typed password could not be stored
  // at the last write (no usable cipher): printing with them is refused.
  std::vector<const char*> unstoredPasswords_;
};

// The plug-in class, the bundle's principal class.
class SecurityPanePlugIn_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15
    : public QVPanelPlugIn<SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15> {};

using SecurityPane = SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15;
using SecurityPanePlugIn = SecurityPanePlugIn_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15;
