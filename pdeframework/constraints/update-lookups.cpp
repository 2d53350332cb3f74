// The facts one constraints update looks up, each looked up once.

#include "pdeframework/constraints/update-lookups.h"

#include <cstdint>

#include "pdeframework/context/job-ticket.h"
#include "pdeframework/ppd/paper-queries.h"

namespace qv {

// The option record of a keyword, made on first use.
const PPDUIOption* UpdateLookups::option(const char* keyword) {
  if (const auto found = options_.find(std::string_view(keyword)); found != options_.end()) {
    return found->second.get();
  }
  auto record = std::make_unique<PPDUIOption>();
  if (!SetupPPDUIOption(record.get(), ppd_, keyword)) {
    record.reset();
  }
  return options_.emplace(keyword, std::move(record)).first->second.get();
}

// The model dictionary's string under a key, read on first use.
std::optional<std::string> UpdateLookups::ticketValue(const std::string& key) {
  if (const auto known = ticket_.find(key); known != ticket_.end()) {
    return known->second;
  }
  std::string value;
  std::optional<std::string> found;
  if (PDECustomGetJobTicketPPDDict(session_, &key, &value) == 0) {
    found = std::move(value);
  }
  return ticket_.emplace(key, std::move(found)).first->second;
}

// The document's page-size choice, asked for on first use.
std::optional<std::string> UpdateLookups::documentPageSize() {
  if (!documentPageSizeKnown_) {
    std::uint8_t ownedName = 0;
    documentPageSize_ = GetPaperNameByStandardTicketArgument(&ownedName, session_);
    documentPageSizeKnown_ = true;
  }
  return documentPageSize_;
}

// Forgets every fact.
void UpdateLookups::invalidate() {
  options_.clear();
  ticket_.clear();
  documentPageSizeKnown_ = false;
  documentPageSize_.reset();
}

}  // namespace qv
