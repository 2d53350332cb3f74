// Paper and document queries: the PPD page-size keyword that stands for the
// document's paper, and the page-format, print-settings and PPD facts it is
// found from.
//
// A system older than 10.4 (version below 0x1040) keeps custom paper names in
// the user's preferences and knows no scale-to-fit mapping; the queries that
// differ take the system version as their last argument, the platform's own
// by default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pdeframework/context/pde-session.h"
#include "pdeframework/context/system-version.h"

// The status of a query that found no usable paper name.
inline constexpr OSStatus kQVNoUsablePaperName = -30892;

// The first system version that counts as new.
inline constexpr std::int32_t kQVNewSystemVersion = 0x1040;

// The user's custom-paper list, in the preferences folder.
inline constexpr const char* kQVCustomPapersFileName = "com.apple.print.custompapers.plist";
// The print-settings key of the page-to-paper mapping; 2 is scale to fit.
inline constexpr const char* kQVPageToPaperMappingTypeKey =
    "com.apple.print.PageToPaperMappingType";
inline constexpr std::int32_t kQVPageToPaperMappingScaleToFit = 2;

// The PPD page-size keyword (or paper name) for the document's paper; none
// without a PDESession or when the document's paper name, rectangle or
// orientation cannot be read.
//
// `ownedName` (cleared by the caller) is set to 1 when the result is a copy
// the caller releases (a custom paper name from the preferences of an old
// system), and cleared when the query released such a copy itself.
std::optional<std::string> GetPaperNameByStandardTicketArgument(
    std::uint8_t* ownedName, PDESession* session, std::int32_t systemVersion = GetSystemVersion());

// The document's paper name: 0, a platform status, or kQVNoUsablePaperName.
// On old systems the name may be replaced from the user's custom papers.
OSStatus GetDocumentPaperName(PDESession* session, std::optional<std::string>* name,
                              std::uint8_t* ownedName,
                              std::int32_t systemVersion = GetSystemVersion());

// The document's paper rectangle (top, left, bottom, right, points).
OSStatus GetDocumentPaperRect(PDESession* session, PMRect* rect);

// The document's orientation (1 to 4), written only on success.
OSStatus GetDocumentOrientation(PDESession* session, PMOrientation* orientation);

// The destination's paper name from the print settings: 0 (on old systems
// without touching `name`), a platform status, or kQVNoUsablePaperName.
OSStatus GetDestinationPaperName(PDESession* session, std::optional<std::string>* name,
                                 std::int32_t systemVersion = GetSystemVersion());

// The display name the user's custom-paper list gives `paperName`. `name`
// starts as `paperName` and becomes a copy (with `ownedName` set) when the
// list has one. The status of locating the preferences folder.
OSStatus GetCustomPaperNameFromPlist(const std::optional<std::string>& paperName,
                                     std::optional<std::string>* name, std::uint8_t* ownedName);

// The keyword of the first page size of a "PageSize" option whose paper is
// exactly the rectangle's width and length at single precision.
bool PPDPaperSizeFindAdjustedPMRect(const PPDUIOption* option, const PMRect& rect,
                                    std::optional<std::string>* keyword);

// Whether the rectangle's paper lies in the PPD's custom page-size range,
// bounds included; false without a PPD.
bool IsCustomPaperSizeWithinRange(PDESession* session, const PMRect& rect);

// Whether the print settings ask to scale the document to fit the paper
// (mapping type 2); false on old systems.
bool IsDocumentUseFitToPage(PDESession* session, std::int32_t systemVersion = GetSystemVersion());

namespace qv {

// The paper's width and length, each |difference| rounded to single precision.
float PaperRectWidth(const PMRect& rect);
float PaperRectLength(const PMRect& rect);

}  // namespace qv
