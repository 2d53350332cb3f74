// The finishing panel's two-sided check box over the PPD's standard "Duplex"
// option.
//
// The check box, the presets and the settings stored by earlier versions name
// its option "QVDuplex", with the choices "False" and "True". The sample PPD
// offers two-sided printing as "Duplex" (None, DuplexNoTumble, DuplexTumble),
// the one name CUPS maps IPP "sides" to and every print dialog shows as its
// two-sided control. Where a PPD has "Duplex" and no "QVDuplex", the check box
// keeps its keyword and stored values, and these functions read and mark
// "Duplex" for it, so that the PPD holds one two-sided option and a job carries
// one answer. A PPD that still defines "QVDuplex" is used as it is.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string>
#include <string_view>

#include "pdeframework/ppd/ppd-ui-option.h"

namespace qv {

// The check box's keyword and the PPD option behind it.
inline constexpr char kTwoSidedKeyword[] = "QVDuplex";
inline constexpr char kDuplexKeyword[] = "Duplex";

// Whether the PPD offers two-sided printing as "Duplex" with a "None" choice
// and has no "QVDuplex" option of its own.
bool TwoSidedIsDuplex(ppd_file_t* ppd);

// The check box's choice for a "Duplex" choice: "False" for "None", "True" for
// any other; none for a missing choice.
std::optional<std::string> TwoSidedChoiceForDuplex(const char* duplexChoice);

// The "Duplex" choice for the check box's choice: "None" for "False"; for
// "True", "DuplexTumble" when the binding position is "TopEdge" (the back
// page turns over the short edge, as the binding there needs) and
// "DuplexNoTumble" otherwise. None for any other check-box value.
std::optional<std::string> DuplexChoiceForTwoSided(std::string_view twoSided,
                                                   std::string_view binding);

// Fills a caller's fresh record for "QVDuplex" from the PPD's "Duplex"
// option, as SetupPPDUIOption fills one: the choices "False" and "True",
// titled as "None" and "DuplexNoTumble" are; the default and the current
// choice from "Duplex"'s. False, record untouched, when the PPD has no such
// "Duplex" option.
bool SetupTwoSidedFromDuplex(PPDUIOption* record, ppd_file_t* ppd);

// Marks a choice in the PPD; "QVDuplex" marks its "Duplex" choice (taking
// the binding position the PPD has marked) where the PPD has only "Duplex".
void MarkPPDChoice(ppd_file_t* ppd, const char* keyword, const char* choice);

}  // namespace qv
