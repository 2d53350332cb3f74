// Paper and document queries.

#include "pdeframework/ppd/paper-queries.h"

#include <cmath>

#include "pdeframework/context/cf-utilities.h"
#include "pdeframework/context/plist-loading.h"
#include "pdeframework/context/print-settings-access.h"
#include "pdeframework/host/user-info.h"

// The paper width at single precision.
float qv::PaperRectWidth(const PMRect& rect) {
  return static_cast<float>(std::fabs(rect.right - rect.left));
}

// The paper length at single precision.
float qv::PaperRectLength(const PMRect& rect) {
  return static_cast<float>(std::fabs(rect.bottom - rect.top));
}

// Finds the page size a paper rectangle stands for.
OSStatus GetDocumentPaperName(PDESession* session, std::optional<std::string>* name,
                              std::uint8_t* ownedName, std::int32_t systemVersion) {
  if (name == nullptr) {
    return paramErr;
  }
  // 1. The page format.
  PMPageFormat pageFormat = nullptr;
  OSStatus status = QVGetPageFormat(session, &pageFormat);
  if (status != noErr) {
    return status;
  }

  // 2. Its paper's name.
  std::optional<std::string> paperName;
  status = QVPageFormatGetPaperName(pageFormat, &paperName);
  if (status != noErr) {
    return status;
  }

  // 3. Old systems: the user's custom paper list may name it.
  if (systemVersion < kQVNewSystemVersion) {
    std::uint8_t unused = 0;
    return GetCustomPaperNameFromPlist(paperName, name, ownedName != nullptr ? ownedName : &unused);
  }

  // 4. New systems: the name as it is.
  if (!paperName) {
    return kQVNoUsablePaperName;
  }
  *name = std::move(paperName);
  return noErr;
}

// The document's paper rectangle.
OSStatus GetDocumentPaperRect(PDESession* session, PMRect* rect) {
  return QVGetDocumentPaperRect(session, rect);
}

// The document's orientation.
OSStatus GetDocumentOrientation(PDESession* session, PMOrientation* orientation) {
  PMPageFormat pageFormat = nullptr;
  OSStatus status = QVGetPageFormat(session, &pageFormat);
  if (status != noErr) {
    return status;
  }
  PMOrientation read = kPMPortrait;
  status = QVPageFormatGetOrientation(pageFormat, &read);
  if (status == noErr && orientation != nullptr) {
    *orientation = read;
  }
  return status;
}

// The destination's paper name.
OSStatus GetDestinationPaperName(PDESession* session, std::optional<std::string>* name,
                                 std::int32_t systemVersion) {
  if (systemVersion < kQVNewSystemVersion) {
    return noErr;
  }
  PMPrintSettings settings = nullptr;
  OSStatus status = QVGetPrintSettings(session, &settings);
  if (status != noErr) {
    return status;
  }
  std::optional<std::string> paperName;
  status = QVPrintSettingsGetPaperName(settings, &paperName);
  if (status != noErr) {
    return status;
  }
  if (!paperName) {
    return kQVNoUsablePaperName;
  }
  if (name != nullptr) {
    *name = std::move(paperName);
  }
  return noErr;
}

// The custom paper list's name for a paper.
OSStatus GetCustomPaperNameFromPlist(const std::optional<std::string>& paperName,
                                     std::optional<std::string>* name, std::uint8_t* ownedName) {
  // 1. The given name, unless the list has another.
  if (name != nullptr) {
    *name = paperName;
  }

  // 2. The user's preferences folder.
  std::string folder;
  const OSStatus status = FSFindFolder(kUserDomain, kPreferencesFolderType, false, &folder);
  if (status != noErr) {
    return status;
  }

  // 3. The custom paper list.
  const std::string path = folder + "/" + kQVCustomPapersFileName;
  const qv::Value list = MyPListCreateDictionaryFromPath(&path);

  // 4. Its entry for the paper, and that entry's name.
  if (paperName && name != nullptr) {
    const qv::Value entry =
        CFDictionaryGetValueWithType(list, qv::Value(*paperName), kCFValueKindDictionary);
    const qv::Value display = CFDictionaryGetValueWithType(entry, "name", kCFValueKindString);
    if (const std::string* text = display.asString()) {
      *name = *text;
      if (ownedName != nullptr) {
        *ownedName = 1;
      }
    }
  }
  return status;
}

// Matches a paper's size against the page sizes.
bool PPDPaperSizeFindAdjustedPMRect(const PPDUIOption* option, const PMRect& rect,
                                    std::optional<std::string>* keyword) {
  if (option == nullptr || !CFStringEqualTo(std::string_view(option->keyword), "PageSize", false)) {
    return false;
  }
  const float width = qv::PaperRectWidth(rect);
  const float length = qv::PaperRectLength(rect);
  for (const PPDUIChoice& choice : option->choices) {
    if (choice.paper && static_cast<float>(choice.paper->width) == width &&
        static_cast<float>(choice.paper->length) == length) {
      if (keyword != nullptr) {
        *keyword = choice.key;
      }
      return true;
    }
  }
  return false;
}

// Checks a paper against the PPD's custom page-size range.
bool IsCustomPaperSizeWithinRange(PDESession* session, const PMRect& rect) {
  ppd_file_t* ppd = nullptr;
  GetPPDReference(session, &ppd);
  if (ppd == nullptr) {
    return false;
  }
  const float width = qv::PaperRectWidth(rect);
  const float length = qv::PaperRectLength(rect);
  return ppd->custom_min[0] <= width && width <= ppd->custom_max[0] &&
         ppd->custom_min[1] <= length && length <= ppd->custom_max[1];
}

// Whether the print settings map pages by scaling to fit the paper.
bool IsDocumentUseFitToPage(PDESession* session, std::int32_t systemVersion) {
  PMPrintSettings settings = nullptr;
  if (QVGetPrintSettings(session, &settings) != noErr || settings == nullptr ||
      systemVersion < kQVNewSystemVersion ||
      !QVIsPrintSettingsItem(settings, kQVPageToPaperMappingTypeKey)) {
    return false;
  }
  qv::Value mapping;
  if (QVPrintSettingsGetCFNumber(settings, kQVPageToPaperMappingTypeKey, &mapping) != noErr) {
    return false;
  }
  const std::optional<std::int32_t> type = mapping.int32Value();
  return type && *type == kQVPageToPaperMappingScaleToFit;
}

// The page-size keyword standing for the document's paper.
std::optional<std::string> GetPaperNameByStandardTicketArgument(std::uint8_t* ownedName,
                                                                PDESession* session,
                                                                std::int32_t systemVersion) {
  // 1. A session to ask.
  if (session == nullptr) {
    return std::nullopt;
  }
  std::uint8_t unused = 0;
  std::uint8_t* owned = ownedName != nullptr ? ownedName : &unused;

  // 2. The document's paper name, rectangle and orientation; the orientation
  // only has to be readable.
  std::optional<std::string> documentName;
  PMRect rect;
  PMOrientation orientation = kPMPortrait;
  if (GetDocumentPaperName(session, &documentName, owned, systemVersion) != noErr ||
      GetDocumentPaperRect(session, &rect) != noErr ||
      GetDocumentOrientation(session, &orientation) != noErr) {
    *owned = 0;  // a copied name is not handed back
    return std::nullopt;
  }

  // 3. A page size of exactly the paper's size; 4. else the document's own
  // name when the paper lies in the custom range; 5. else the default size.
  const PPDUIOption* papers = PDECoreGetPPDPapers(session);
  std::optional<std::string> result;
  bool resultIsDocumentName = false;
  if (!PPDPaperSizeFindAdjustedPMRect(papers, rect, &result)) {
    if (IsCustomPaperSizeWithinRange(session, rect)) {
      result = documentName;
      resultIsDocumentName = true;
    } else if (const PPDUIChoice* defaultSize =
                   PPDUIOptionGetChoice(papers, papers != nullptr ? papers->defIndex : -1)) {
      result = defaultSize->key;
    }
  }

  // 6. Scale to fit: the destination's paper decides, by page-size title.
  if (systemVersion >= kQVNewSystemVersion && IsDocumentUseFitToPage(session, systemVersion)) {
    std::optional<std::string> destination;
    if (GetDestinationPaperName(session, &destination, systemVersion) == noErr && destination) {
      const std::string* key = PPDUIOptionAliasToKey(papers, &*destination);
      result = key != nullptr ? *key : *destination;
      resultIsDocumentName = false;
    }
  }

  // 7. A copied document name that is not the result is released here.
  if (!resultIsDocumentName) {
    *owned = 0;
  }
  return result;
}
