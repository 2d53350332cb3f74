// A constraints update: the matching pass over the panel's local table, then
// the single-choice and related-controls rules over its control table.

#include <cstring>

#include "pdeframework/constraints/constraints-internal.h"
#include "pdeframework/constraints/constraints-trace.h"
#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/context/pde-session.h"
#include "pdeframework/table/control-table.h"

namespace {

// The value cache of one matching pass, with an index from keyword to the
// newest pair of that keyword (the pair a search from the front finds first).
class IndexedValueCache {
 public:
  explicit IndexedValueCache(UIConstraintsValueCache& cache) : cache_(cache) {
    for (std::size_t i = 0; i < cache_.pairs.size(); ++i) {
      newest_[cache_.pairs[i].keyword] = i;
    }
  }

  // The value of the first pair for a keyword; null when none.
  const std::string* find(const char* keyword) const {
    const auto found = newest_.find(std::string_view(keyword));
    return found != newest_.end() ? &cache_.pairs[found->second].value : nullptr;
  }

  // Puts a pair in front of the cache.
  void add(const char* keyword, std::string value) {
    cache_.pairs.push_back(UIConstraintsValueCache::Pair{keyword, std::move(value)});
    newest_[keyword] = cache_.pairs.size() - 1;
  }

 private:
  UIConstraintsValueCache& cache_;
  qv::KeywordMap<std::size_t> newest_;
};

// Whether a constraint's option1 currently has its choice1.
//
// The current value is the cached one; else the model dictionary's; else, for
// "PageSize", the page size of the document's paper (both cached once found);
// else the option's current choice in the PPD. False when the PPD gives no
// usable option record for option1.
bool ConstraintApplies(const UIConstraintRecord& constraint, IndexedValueCache& cache,
                       qv::UpdateLookups& lookups) {
  // 1. The option record of option1.
  const PPDUIOption* option = lookups.option(constraint.option1);
  if (option == nullptr) {
    return false;
  }

  // 2. The current value, from the first source that has one.
  if (const std::string* cached = cache.find(constraint.option1)) {
    return *cached == constraint.choice1;
  }
  std::optional<std::string> value = lookups.ticketValue(constraint.option1);
  if (!value && std::strcmp(constraint.option1, "PageSize") == 0) {
    value = lookups.documentPageSize();
  }
  if (value) {
    const bool applies = *value == constraint.choice1;
    cache.add(constraint.option1, std::move(*value));
    return applies;
  }
  const PPDUIChoice* current = PPDUIOptionGetChoice(option, option->curIndex);
  return current != nullptr && current->key && *current->key == constraint.choice1;
}

// The panel's controls of options: for a keyword, the first record of the
// control table that has a key, is not a static text and whose key is the
// keyword. Each keyword is searched once; the table does not change during an
// update.
class ControlsByOption {
 public:
  explicit ControlsByOption(CTbl* controlTable) : table_(controlTable) {}

  // The record; null when the panel has no control for the keyword.
  PDEControlData* find(const char* keyword) {
    const auto known = found_.find(std::string_view(keyword));
    if (known != found_.end()) {
      return known->second;
    }
    PDEControlData* control = nullptr;
    const int count = PDEControlDataTblGetCount(table_);
    for (int index = 0; index < count && control == nullptr; ++index) {
      PDEControlData* record = PDEControlDataGetByIndex(table_, index);
      const std::string* key = PDEControlDataKey(record);
      if (key != nullptr && PDEControlDataKind(record) != PDEControlKindStaticText &&
          *key == keyword) {
        control = record;
      }
    }
    found_.emplace(keyword, control);
    return control;
  }

 private:
  CTbl* table_;
  qv::KeywordMap<PDEControlData*> found_;
};

}  // namespace

// Runs one constraints update.
OSStatus UpdateUIConstraintsPPDArgument(const UIConstraintRecord* table, std::int32_t count,
                                        const UIConstraintsKeyTableRow* keyTable,
                                        std::int32_t keyTableRows, CTbl* controlTable,
                                        PDESession* session) {
  qv::ConstraintsTrace trace(table, "UpdateUIConstraintsPPDArgument()");

  // 1. An empty value cache.
  UIConstraintsValueCache cache;

  // 2. The matching pass.
  const OSStatus status = UpdateUIConstraintsPPDImplementArgument(
      table, count, keyTable, keyTableRows, controlTable, session, &cache);

  // 3. The single-choice rule, then the related-controls rule, for every
  //    record but the labels, in table order.
  const int records = PDEControlDataTblGetCount(controlTable);
  for (int index = 0; index < records; ++index) {
    PDEControlData* record = PDEControlDataGetByIndex(controlTable, index);
    if (PDEControlDataKind(record) == PDEControlKindStaticText) {
      continue;
    }
    vDisableBody(record);
    UIConstraintsPPDDisableRelatedControl(controlTable, record, keyTable, keyTableRows);
  }

  // 4. The cache goes with the update.
  return status;
}

// The matching pass over the local table.
OSStatus UpdateUIConstraintsPPDImplementArgument(const UIConstraintRecord* table,
                                                 std::int32_t count,
                                                 const UIConstraintsKeyTableRow* /*keyTable*/,
                                                 std::int32_t /*keyTableRows*/, CTbl* controlTable,
                                                 PDESession* session,
                                                 UIConstraintsValueCache* cache) {
  qv::ConstraintsTrace trace(table, "UpdateUIConstraintsPPDImplementArgument()");

  // 1. The dialog's PPD; without one nothing is matched.
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != noErr || ppd == nullptr) {
    return noErr;
  }

  // 2. Every record in order: where option1 has choice1, disable in the
  //    panel's control of option2.
  _DebugLog(trace.get(), "iCstCount =%d ", count);
  UIConstraintsValueCache ownCache;
  IndexedValueCache values(cache != nullptr ? *cache : ownCache);
  ControlsByOption controls(controlTable);
  qv::UpdateLookups lookups(ppd, session);
  for (std::int32_t i = 0; table != nullptr && i < count; ++i) {
    const UIConstraintRecord& constraint = table[i];
    if (!ConstraintApplies(constraint, values, lookups)) {
      continue;
    }
    _DebugLog(trace.get(), "Constraints [%s]:[%s] vs [%s]:[%s]", constraint.option1,
              constraint.choice1, constraint.option2, constraint.choice2);
    if (PDEControlData* record = controls.find(constraint.option2)) {
      qv::DisableSingleControlOrItem(record, constraint, lookups);
    }
  }

  // 3. Done.
  return noErr;
}
