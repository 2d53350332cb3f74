// A constraints update: the matching pass over the panel's local table, then
// the single-choice and related-controls rules over its control table.

#include <cstring>

#include "pdeframework/constraints/constraints-internal.h"
#include "pdeframework/constraints/constraints-trace.h"
#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/context/pde-session.h"
#include "pdeframework/table/control-table.h"

namespace {

// The first pair of the cache (newest first) for a keyword; null when none.
const std::string* CachedValue(const UIConstraintsValueCache& cache, const char* keyword) {
  for (auto pair = cache.pairs.rbegin(); pair != cache.pairs.rend(); ++pair) {
    if (pair->keyword == keyword) {
      return &pair->value;
    }
  }
  return nullptr;
}

// Puts a pair in front of the cache.
void CacheValue(UIConstraintsValueCache& cache, const char* keyword, std::string value) {
  cache.pairs.push_back(UIConstraintsValueCache::Pair{keyword, std::move(value)});
}

// Whether a constraint's option1 currently has its choice1.
//
// The current value is the cached one; else the model dictionary's; else, for
// "PageSize", the page size of the document's paper (both cached once found);
// else the option's current choice in the PPD. False when the PPD gives no
// usable option record for option1.
bool ConstraintApplies(const UIConstraintRecord& constraint, UIConstraintsValueCache& cache,
                       qv::UpdateLookups& lookups) {
  // 1. The option record of option1.
  const PPDUIOption* option = lookups.option(constraint.option1);
  if (option == nullptr) {
    return false;
  }

  // 2. The current value, from the first source that has one.
  if (const std::string* cached = CachedValue(cache, constraint.option1)) {
    return *cached == constraint.choice1;
  }
  std::optional<std::string> value = lookups.ticketValue(constraint.option1);
  if (!value && std::strcmp(constraint.option1, "PageSize") == 0) {
    value = lookups.documentPageSize();
  }
  if (value) {
    const bool applies = *value == constraint.choice1;
    CacheValue(cache, constraint.option1, std::move(*value));
    return applies;
  }
  const PPDUIChoice* current = PPDUIOptionGetChoice(option, option->curIndex);
  return current != nullptr && current->key && *current->key == constraint.choice1;
}

// The first record of the control table that has a key, is not a static text
// and whose key is the keyword; null when the panel has none.
PDEControlData* ControlForOption(CTbl* controlTable, const char* keyword) {
  const int count = PDEControlDataTblGetCount(controlTable);
  for (int index = 0; index < count; ++index) {
    PDEControlData* record = PDEControlDataGetByIndex(controlTable, index);
    const std::string* key = PDEControlDataKey(record);
    if (key != nullptr && PDEControlDataKind(record) != PDEControlKindStaticText &&
        *key == keyword) {
      return record;
    }
  }
  return nullptr;
}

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
  UIConstraintsValueCache& values = cache != nullptr ? *cache : ownCache;
  qv::UpdateLookups lookups(ppd, session);
  for (std::int32_t i = 0; table != nullptr && i < count; ++i) {
    const UIConstraintRecord& constraint = table[i];
    if (!ConstraintApplies(constraint, values, lookups)) {
      continue;
    }
    _DebugLog(trace.get(), "Constraints [%s]:[%s] vs [%s]:[%s]", constraint.option1,
              constraint.choice1, constraint.option2, constraint.choice2);
    if (PDEControlData* record = ControlForOption(controlTable, constraint.option2)) {
      qv::DisableSingleControlOrItem(record, constraint, lookups);
    }
  }

  // 3. Done.
  return noErr;
}
