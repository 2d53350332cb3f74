// The facts one constraints update looks up, each looked up once.

#include "pdeframework/constraints/update-lookups.h"

#include <cstdint>

#include "pdeframework/context/job-ticket.h"
#include "pdeframework/ppd/paper-queries.h"

namespace qv {

// The option record of a keyword, made on first use.
const PPDUIOption* UpdateLookups::option(const char* keyword) {
  for (const OptionEntry& entry : options_) {
    if (entry.keyword == keyword) {
      return entry.record.get();
    }
  }
  auto record = std::make_unique<PPDUIOption>();
  if (!SetupPPDUIOption(record.get(), ppd_, keyword)) {
    record.reset();
  }
  options_.push_back(OptionEntry{keyword, std::move(record)});
  return options_.back().record.get();
}

// The model dictionary's string under a key, read on first use.
std::optional<std::string> UpdateLookups::ticketValue(const std::string& key) {
  for (const TicketEntry& entry : ticket_) {
    if (entry.key == key) {
      return entry.value;
    }
  }
  std::string value;
  std::optional<std::string> found;
  if (PDECustomGetJobTicketPPDDict(session_, &key, &value) == 0) {
    found = std::move(value);
  }
  ticket_.push_back(TicketEntry{key, std::move(found)});
  return ticket_.back().value;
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
