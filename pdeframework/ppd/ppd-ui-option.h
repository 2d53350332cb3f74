// The framework's snapshot of one PPD option: its keyword and translated
// title, its choices with their titles, the default and the marked choice, and
// for "PageSize" the paper records of the choices.
//
// Records are made from the host's libcups PPD (ppd_file_t), which always
// stays the host's: nothing here frees it.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdeframework/host/unicode-text.h"

// The keyword buffers of the PPD format: 40 bytes and the terminating zero.
inline constexpr std::size_t kPPDKeywordBufferSize = 41;

struct PPDUIOption;

// A page size's paper, in points, as the PPD's page-size table gives it.
struct PPDPaperRecord {
  double width = 0;
  double length = 0;
  double top = 0;  // imageable area
  double left = 0;
  double bottom = 0;
  double right = 0;
};

// One choice of an option. Invariant: `owner` is the option whose `choices`
// hold this choice.
struct PPDUIChoice {
  std::optional<std::string> key;    // the choice keyword (UTF-8); none when it does not decode
  std::optional<std::string> alias;  // the translation text; none when it does not decode
  std::unique_ptr<PPDPaperRecord> paper;  // "PageSize" choices only
  PPDUIOption* owner = nullptr;           // not owned
};

// The most choices one record holds: it counts them in 16 bits. Choices of a
// PPD option after these are neither kept nor offered in a pop-up.
inline constexpr int kPPDUIOptionMaxChoices = std::numeric_limits<std::int16_t>::max();

// One option. Invariant: `choices` holds `numChoices` entries unless the
// record was cleared (ClearPPDUIOption leaves the counts); read choices with
// PPDUIOptionGetChoice, which checks both. The record is neither copied nor
// moved, so the choices' owner pointers stay right.
struct PPDUIOption {
  PPDUIOption() = default;
  PPDUIOption(const PPDUIOption&) = delete;
  PPDUIOption& operator=(const PPDUIOption&) = delete;

  std::string keyword;               // UTF-8
  std::optional<std::string> alias;  // the option's translation text
  std::uint8_t conflicted = 0;       // reserved; never set
  std::int16_t defIndex = 0;         // the PPD's default choice
  std::int16_t curIndex = 0;         // the choice marked when the record was made
  std::int16_t numChoices = 0;
  std::vector<PPDUIChoice> choices;  // in PPD order
};

// Makes a record for an option of the PPD (SetupPPDUIOption on a new record).
// None, with "keyword:%s is NULL" in the system log, when the option is
// missing, has no choices, or set-up reports false.
std::unique_ptr<PPDUIOption> CreatePPDUIOption(ppd_file_t* ppd, const char* keyword);

// CreatePPDUIOption for a keyword given as a string, which must fit a 41-byte
// keyword buffer as UTF-8 (40 bytes at most). None, without a log line, for a
// missing, too long or unconvertible keyword.
std::unique_ptr<PPDUIOption> CreatePPDUIOptionWithCFKey(ppd_file_t* ppd,
                                                        const std::string* keyword);

// Fills a caller's fresh record from the PPD option `keyword`.
//
// False, record untouched, when the option is missing, has no choices or its
// keyword is not UTF-8. Otherwise the record is complete, and the result is
// false only when no choice of "InputSlot", "PageSize" or "PageRegion" (the
// keyword as given, compared exactly) is marked; then `curIndex` is the
// default, as for every option without a marked choice.
bool SetupPPDUIOption(PPDUIOption* record, ppd_file_t* ppd, const char* keyword);

// Attaches the PPD's page sizes, i-th size to i-th choice, to a "PageSize"
// record. False, and nothing changes, for another option or when the PPD
// lists a different number of page sizes than the record has choices.
bool SetupPPDPageSize(PPDUIOption* record, ppd_file_t* ppd);

// The encoding of the PPD's translation texts, from its LanguageEncoding:
// "ISOLatin1", "WindowsANSI", "JIS83-RKSJ", "UTF-8"/"UTF8"; Mac Roman for
// anything else, for none and when no PPD is given.
void GetCFStringEncodingFromPPD(ppd_file_t* ppd, qv::TextEncoding* encoding);

// Releases what the record owns (keyword, alias, choices); leaves the counts
// and indexes, so a caller that reuses the record resets them. None is ignored.
void ClearPPDUIOption(PPDUIOption* record);

// Clears and frees a record made by CreatePPDUIOption; none is ignored.
void DeletePPDUIOption(std::unique_ptr<PPDUIOption> record);

// The key of the last choice (in PPD order) whose alias equals `alias`
// ignoring case; null when either is missing or nothing matches. The key
// belongs to the record.
const std::string* PPDUIOptionAliasToKey(const PPDUIOption* option, const std::string* alias);

// The choice at a zero-based index; null for a missing record or an index
// outside the record's choices.
const PPDUIChoice* PPDUIOptionGetChoice(const PPDUIOption* option, int index);
PPDUIChoice* PPDUIOptionGetChoice(PPDUIOption* option, int index);
