// The panel value helpers: filling a panel's controls from the PPD and the
// plug-in's strings, the PPD's defaults, moving value strings between rows
// and controls, the texts shown in the summary, lookups in the panel value
// table, and enabling the whole control table before constraints apply.
//
// A table argument is a panel value table: an array of rows ended by a row of
// item kind PanelItemEnd. The helpers keep no state.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/table/control-table.h"
#include "pdeframework/table/panel-value-table.h"

// Fills every row's control: pop-ups from the PPD, check-box titles and
// static texts from the strings of the bundle `bundleIdentifier`, entry
// fields emptied.
void initializeUI(ppd_file_t* ppd, PanelValueTableRow* table, std::string_view bundleIdentifier);

// Fills a keyed pop-up with one item per choice of its PPD option, titled with
// the choice's text and representing the choice keyword. Without the option:
// "init Popup Error!" and the pop-up, emptied, is hidden.
void initializePopup(ppd_file_t* ppd, PanelValueTableRow* row);

// Titles a check box with the translation of its row's title. Without the
// bundle: "init CheckBox Error!" and the check box is hidden.
void initializeCheckBox(PanelValueTableRow* row, std::string_view bundleIdentifier);

// Sets a static text to the translation of its row's title, with ":" when the
// row has the label flag. Without the bundle: "init StaticText Error!" and the
// field is shown with the text it had.
void initializeStaticText(PanelValueTableRow* row, std::string_view bundleIdentifier);

// The default choice keyword of the PPD option `key`; none when either is
// missing or the PPD has no such option.
std::optional<std::string> getDefaultValueFromPPD(ppd_file_t* ppd, const char* key);

// Gives every row its PPD default ("False" for a check box and "" for an entry
// field without one) and shows it in the control.
void setDefaults(ppd_file_t* ppd, PanelValueTableRow* table);

// Shows a value string in the row's control: 0 on success (and for a missing
// row or value), 1 with a log line when the control cannot show it
// ("[CheckBox] Error!" for anything but "True"/"False", "[PopUp] index is
// Not Found" for a keyword no item represents).
int setPPDValueToControl(PanelValueTableRow* row, const std::optional<std::string>& value);

// The control's value string: a check box's "False"/"True" (none when mixed),
// an entry field's text, the keyword the selected pop-up item represents.
std::optional<std::string> getPPDValueFromControl(const PanelValueTableRow* row);

// The translation text of choice `choice` of option `key`; none when the
// option or the choice is missing.
std::optional<std::string> getLocalizeValueFromPPD(ppd_file_t* ppd, const char* key,
                                                   const char* choice);

// The text the summary shows for the row's control: a check box's PPD
// translation of "True"/"False" (else "On"/"Off"; none when mixed), an entry
// field's text, the selected pop-up item's title.
std::optional<std::string> getLocalizeValueFromControl(const PanelValueTableRow* row,
                                                       ppd_file_t* ppd);

// The titles of the rows that are not static texts and have one, in row order.
std::vector<std::string> CustomSupportedPPDOptionKeys(const PanelValueTableRow* table);

// The zero-based index of the first row of `control`; -1 when none matches or
// either argument is missing.
int searchTableIndex(const PanelValueTableRow* table, const qv::Control* control);

// Enables every record of the control table and every item of its pop-ups
// (static texts turn black).
void mEnableALL(CTbl* table);
