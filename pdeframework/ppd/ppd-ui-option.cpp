// Building, clearing and searching PPD option records.

#include "pdeframework/ppd/ppd-ui-option.h"

#include <cstring>
#include <limits>
#include <new>

#include "pdeframework/context/cf-utilities.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/ppd/two-sided-option.h"

namespace {

// A PPD text decoded in an encoding; none when its bytes do not decode.
std::optional<std::string> DecodePPDText(const char* bytes, qv::TextEncoding encoding) {
  if (bytes == nullptr) {
    return std::nullopt;
  }
  return qv::DecodeText(bytes, encoding);
}

// Whether the keyword names a media option, whose set-up reports false when
// the PPD marks none of its choices.
bool IsMediaKeyword(const char* keyword) {
  return std::strcmp(keyword, "InputSlot") == 0 || std::strcmp(keyword, "PageSize") == 0 ||
         std::strcmp(keyword, "PageRegion") == 0;
}

}  // namespace

// Maps the PPD's LanguageEncoding to a text encoding.
void GetCFStringEncodingFromPPD(ppd_file_t* ppd, qv::TextEncoding* encoding) {
  if (encoding == nullptr) {
    return;
  }
  *encoding = qv::TextEncoding::MacRoman;
  if (ppd == nullptr || ppd->lang_encoding == nullptr) {
    return;
  }
  const char* name = ppd->lang_encoding;
  if (std::strcmp(name, "ISOLatin1") == 0) {
    *encoding = qv::TextEncoding::ISOLatin1;
  } else if (std::strcmp(name, "WindowsANSI") == 0) {
    *encoding = qv::TextEncoding::WindowsLatin1;
  } else if (std::strcmp(name, "JIS83-RKSJ") == 0) {
    *encoding = qv::TextEncoding::MacJapanese;
  } else if (std::strcmp(name, "UTF-8") == 0 || std::strcmp(name, "UTF8") == 0) {
    *encoding = qv::TextEncoding::UTF8;
  }
}

// Fills a record from a PPD option.
//
// The marked choice is found by prefix: a choice whose keyword begins the
// marked choice's keyword is taken as marked, the last such choice winning.
// This lets a marked variant such as "LetterSmall" select its base choice
// when the base is listed after it.
bool SetupPPDUIOption(PPDUIOption* record, ppd_file_t* ppd, const char* keyword) {
  if (record == nullptr || ppd == nullptr || keyword == nullptr) {
    return false;
  }

  // 1. The option, with at least one choice.
  ppd_option_t* option = ppdFindOption(ppd, keyword);
  if (option == nullptr && std::strcmp(keyword, qv::kTwoSidedKeyword) == 0) {
    return qv::SetupTwoSidedFromDuplex(record, ppd);
  }
  if (option == nullptr || option->num_choices <= 0 || option->choices == nullptr) {
    return false;
  }
  std::optional<std::string> optionKeyword =
      qv::DecodeText(option->keyword, qv::TextEncoding::UTF8);
  if (!optionKeyword) {
    return false;
  }
  // A record counts its choices in 16 bits; choices beyond that are not shown.
  const int count = std::min(option->num_choices, kPPDUIOptionMaxChoices);

  // 2. The choice array.
  std::vector<PPDUIChoice> choices;
  try {
    choices.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }

  // 3. The encoding of the translation texts.
  qv::TextEncoding encoding = qv::TextEncoding::MacRoman;
  GetCFStringEncodingFromPPD(ppd, &encoding);

  // 4. Keyword, title, count and no default or current choice yet.
  record->keyword = std::move(*optionKeyword);
  record->alias = DecodePPDText(option->text, encoding);
  record->numChoices = static_cast<std::int16_t>(count);
  record->defIndex = -1;
  record->curIndex = -1;
  record->choices = std::move(choices);

  // 5. The choice the PPD marks.
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, keyword);

  // 6. The choices, and the default and marked ones among them.
  for (int i = 0; i < count; ++i) {
    const ppd_choice_t& source = option->choices[i];
    PPDUIChoice& choice = record->choices[static_cast<std::size_t>(i)];
    choice.owner = record;
    choice.key = qv::DecodeText(source.choice, qv::TextEncoding::UTF8);
    choice.alias = DecodePPDText(source.text, encoding);
    choice.paper.reset();
    if (std::strcmp(source.choice, option->defchoice) == 0) {
      record->defIndex = static_cast<std::int16_t>(i);
    }
    if (marked != nullptr &&
        std::strncmp(marked->choice, source.choice, std::strlen(source.choice)) == 0) {
      record->curIndex = static_cast<std::int16_t>(i);
    }
  }

  // 7. A default that names no choice falls back to the first.
  if (record->defIndex < 0) {
    record->defIndex = 0;
  }

  // 8. A marked choice was found.
  if (record->curIndex >= 0) {
    if (std::strcmp(keyword, "PageSize") == 0) {
      SetupPPDPageSize(record, ppd);
    }
    return true;
  }

  // 9. None (also when the marked keyword begins with no choice's keyword):
  // the default stands for it, and the media options say so.
  record->curIndex = record->defIndex;
  if (IsMediaKeyword(keyword)) {
    if (std::strcmp(keyword, "PageSize") == 0) {
      SetupPPDPageSize(record, ppd);
    }
    return false;
  }
  return true;
}

// Attaches paper records to the choices of a "PageSize" record.
bool SetupPPDPageSize(PPDUIOption* record, ppd_file_t* ppd) {
  // 1. Only "PageSize", and only when sizes and choices pair up.
  if (record == nullptr || ppd == nullptr ||
      !CFStringEqualTo(std::string_view(record->keyword), "PageSize", false) ||
      ppd->num_sizes != record->numChoices ||
      record->choices.size() != static_cast<std::size_t>(record->numChoices) ||
      (ppd->num_sizes > 0 && ppd->sizes == nullptr)) {
    return false;
  }

  // 2. The i-th size describes the i-th choice; names are not compared.
  for (std::size_t i = 0; i < record->choices.size(); ++i) {
    PPDUIChoice& choice = record->choices[i];
    if (!choice.paper) {
      choice.paper.reset(new (std::nothrow) PPDPaperRecord());
      if (!choice.paper) {
        continue;
      }
    }
    const ppd_size_t& size = ppd->sizes[i];
    *choice.paper =
        PPDPaperRecord{size.width, size.length, size.top, size.left, size.bottom, size.right};
  }
  return true;
}

// Makes a record for an option, logging when none can be made.
std::unique_ptr<PPDUIOption> CreatePPDUIOption(ppd_file_t* ppd, const char* keyword) {
  std::unique_ptr<PPDUIOption> record(new (std::nothrow) PPDUIOption());
  if (record && SetupPPDUIOption(record.get(), ppd, keyword)) {
    return record;
  }
  NSLog("keyword:%s is NULL", keyword != nullptr ? keyword : "(null)");
  DeletePPDUIOption(std::move(record));
  return nullptr;
}

// Makes a record for a keyword given as a string.
std::unique_ptr<PPDUIOption> CreatePPDUIOptionWithCFKey(ppd_file_t* ppd,
                                                        const std::string* keyword) {
  if (keyword == nullptr || keyword->size() >= kPPDKeywordBufferSize ||
      keyword->find('\0') != std::string::npos || !qv::IsValidUTF8(*keyword)) {
    return nullptr;
  }
  char buffer[kPPDKeywordBufferSize] = {};
  std::memcpy(buffer, keyword->data(), keyword->size());
  return CreatePPDUIOption(ppd, buffer);
}

// Releases what a record owns.
void ClearPPDUIOption(PPDUIOption* record) {
  if (record == nullptr) {
    return;
  }
  record->keyword.clear();
  record->alias.reset();
  record->choices.clear();
  record->choices.shrink_to_fit();
}

// Clears and frees a record.
void DeletePPDUIOption(std::unique_ptr<PPDUIOption> record) {
  ClearPPDUIOption(record.get());
}

// Finds a choice by its title, the last one winning.
const std::string* PPDUIOptionAliasToKey(const PPDUIOption* option, const std::string* alias) {
  if (option == nullptr || alias == nullptr) {
    return nullptr;
  }
  for (std::size_t i = option->choices.size(); i-- > 0;) {
    const PPDUIChoice& choice = option->choices[i];
    if (choice.alias && CFStringEqualTo(&*choice.alias, alias, false)) {
      return choice.key ? &*choice.key : nullptr;
    }
  }
  return nullptr;
}

// The choice at an index, checked against both the count and the array.
const PPDUIChoice* PPDUIOptionGetChoice(const PPDUIOption* option, int index) {
  if (option == nullptr || index < 0 || index >= option->numChoices ||
      static_cast<std::size_t>(index) >= option->choices.size()) {
    return nullptr;
  }
  return &option->choices[static_cast<std::size_t>(index)];
}

// The choice at an index, for changing it.
PPDUIChoice* PPDUIOptionGetChoice(PPDUIOption* option, int index) {
  return const_cast<PPDUIChoice*>(
      PPDUIOptionGetChoice(static_cast<const PPDUIOption*>(option), index));
}
