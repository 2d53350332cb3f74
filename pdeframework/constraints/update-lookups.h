// What one constraints update looks up in the dialog, each fact looked up
// once: the PPD option records of option keywords, the model dictionary's
// values and the document's page-size choice.
//
// The facts depend only on the model dictionary and on the PPD's marks, which
// the update changes only when it writes a moved control to the ticket. Such a
// write calls invalidate(), so every lookup after it sees what a fresh lookup
// would: the update's results and their order are those of looking everything
// up anew each time.
#pragma once

#include <cups/ppd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdeframework/ppd/ppd-ui-option.h"

struct PDESession;

namespace qv {

// Hashes keywords given as strings or string views alike, so that a table
// keyed by strings is searched without making one.
struct KeywordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view keyword) const {
    return std::hash<std::string_view>{}(keyword);
  }
};

// A table keyed by keyword, searched by string view.
template <typename Value>
using KeywordMap = std::unordered_map<std::string, Value, KeywordHash, std::equal_to<>>;

class UpdateLookups {
 public:
  UpdateLookups(ppd_file_t* ppd, PDESession* session) : ppd_(ppd), session_(session) {}
  UpdateLookups(const UpdateLookups&) = delete;
  UpdateLookups& operator=(const UpdateLookups&) = delete;

  ppd_file_t* ppd() const { return ppd_; }
  PDESession* session() const { return session_; }

  // The option record SetupPPDUIOption makes for `keyword` from the dialog's
  // PPD, or null when it reports false. The record stays the lookups' until
  // the next invalidate(); callers only read it.
  const PPDUIOption* option(const char* keyword);

  // The string the model dictionary holds under `key`
  // (PDECustomGetJobTicketPPDDict), or none.
  std::optional<std::string> ticketValue(const std::string& key);

  // The page-size keyword of the document's paper
  // (GetPaperNameByStandardTicketArgument), or none.
  std::optional<std::string> documentPageSize();

  // Forgets every fact: the ticket or the PPD's marks have changed.
  void invalidate();

 private:
  ppd_file_t* ppd_;
  PDESession* session_;
  KeywordMap<std::unique_ptr<PPDUIOption>> options_;  // null: set-up reported false
  KeywordMap<std::optional<std::string>> ticket_;
  bool documentPageSizeKnown_ = false;
  std::optional<std::string> documentPageSize_;
};

}  // namespace qv
