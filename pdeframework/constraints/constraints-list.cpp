// The constraints list of a panel: the copy of the PPD's constraints, the
// selection of the panel's own constraints into a local table on the list's
// chain, and their release.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "pdeframework/constraints/constraints-trace.h"
#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/ppd/two-sided-option.h"

static_assert(sizeof(UIConstraintRecord::option1) == PPD_MAX_NAME &&
                  sizeof(UIConstraintRecord::choice1) == PPD_MAX_NAME &&
                  sizeof(UIConstraintRecord::option2) == PPD_MAX_NAME &&
                  sizeof(UIConstraintRecord::choice2) == PPD_MAX_NAME,
              "constraint records have libcups' keyword fields");

namespace {

// Copies a NUL-terminated keyword of libcups into a 41-byte field, always
// terminated.
void CopyKeyword(char (&field)[PPD_MAX_NAME], const char* keyword) {
  std::strncpy(field, keyword, PPD_MAX_NAME - 1);
  field[PPD_MAX_NAME - 1] = '\0';
}

// Whether a record names the keyword as its option1 or option2.
bool RecordNamesOption(const UIConstraintRecord& record, const char* keyword) {
  return std::strcmp(record.option1, keyword) == 0 || std::strcmp(record.option2, keyword) == 0;
}

}  // namespace

// Copies the PPD's constraints into the list.
OSStatus UIConstraintsPPDInitializeArgument(ppd_file_t* ppd, UIConstraintsList* list) {
  qv::ConstraintsTrace trace(list, "UIConstraintsPPDInitializeArgument()");
  if (ppd == nullptr || list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return paramErr;
  }

  // 1. Room for every constraint, zero-filled, and the records in PPD order.
  //    A constraint on "Duplex" that stands for the two-sided check box is
  //    read as one on the check box's "QVDuplex".
  const bool twoSidedIsDuplex = qv::TwoSidedIsDuplex(ppd);
  const auto copyOption = [twoSidedIsDuplex](char(&option)[PPD_MAX_NAME],
                                             char(&choice)[PPD_MAX_NAME], const char* sourceOption,
                                             const char* sourceChoice) {
    if (twoSidedIsDuplex && std::strcmp(sourceOption, qv::kDuplexKeyword) == 0) {
      CopyKeyword(option, qv::kTwoSidedKeyword);
      CopyKeyword(choice, qv::TwoSidedChoiceForDuplex(sourceChoice).value_or("").c_str());
      return;
    }
    CopyKeyword(option, sourceOption);
    CopyKeyword(choice, sourceChoice);
  };
  if (ppd->num_consts > 0 && ppd->consts != nullptr) {
    std::unique_ptr<UIConstraintRecord[]> records(
        new (std::nothrow) UIConstraintRecord[static_cast<std::size_t>(ppd->num_consts)]);
    if (records) {
      for (int i = 0; i < ppd->num_consts; ++i) {
        const ppd_const_t& source = ppd->consts[i];
        UIConstraintRecord& record = records[static_cast<std::size_t>(i)];
        copyOption(record.option1, record.choice1, source.option1, source.choice1);
        copyOption(record.option2, record.choice2, source.option2, source.choice2);
      }
      list->ppdConstT = std::move(records);
      list->iNumOfUIConstraints = ppd->num_consts;
    }
  }

  // 2. Their number.
  _DebugLog(trace.get(), "iNumOfUIConstraints = %d", list->iNumOfUIConstraints);
  return noErr;
}

// Selects the panel's constraints into a new local table on the chain.
UIConstraintRecord* CreateUIConstrainstPPDListForEveryUserPaneArgument(
    const UIConstraintsKeyTableRow* keyTable, std::int32_t* count, UIConstraintsList* list) {
  qv::ConstraintsTrace trace(list, "CreateUIConstrainstPPDListForEveryUserPaneArgument()");
  if (list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return nullptr;
  }

  // 1. The key table's rows, up to the one with an empty keyword.
  std::size_t rows = 0;
  while (keyTable != nullptr && keyTable[rows].keyword[0] != '\0') {
    ++rows;
  }

  // 2. Mark the records that name one of the panel's options, among the
  //    first kUIConstraintsMaxSelected only.
  const std::int32_t considered =
      list->ppdConstT ? std::min(list->iNumOfUIConstraints, kUIConstraintsMaxSelected) : 0;
  std::vector<bool> marked(static_cast<std::size_t>(std::max(considered, 0)), false);
  for (std::size_t row = 0; row < rows; ++row) {
    const char* keyword = keyTable[row].keyword;
    for (std::int32_t i = 0; i < considered; ++i) {
      if (RecordNamesOption(list->ppdConstT[static_cast<std::size_t>(i)], keyword)) {
        marked[static_cast<std::size_t>(i)] = true;
      }
    }
  }

  // 3. The count of marked records.
  std::int32_t selected = 0;
  for (bool isMarked : marked) {
    selected += isMarked ? 1 : 0;
  }
  if (count != nullptr) {
    *count = selected;
  }
  _DebugLog(trace.get(), "iCstLocalCounts = %d", selected);

  // 4. A node with a table of the marked records, in PPD order.
  std::unique_ptr<UIConstraintsListLocalCtrl> node(new (std::nothrow) UIConstraintsListLocalCtrl);
  if (!node) {
    return nullptr;
  }
  node->table.reset(new (std::nothrow) UIConstraintRecord[static_cast<std::size_t>(selected)]);
  if (!node->table) {
    return nullptr;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i]) {
      node->table[next++] = list->ppdConstT[i];
    }
  }
  node->self = node.get();
  UIConstraintRecord* table = node->table.get();

  // 5. Append the node at the end of the chain. The chain owns its nodes, so
  //    its real end is where the walk stops.
  if (!list->pTopOfLocalCtrl) {
    node->previous = nullptr;
    list->pTopOfLocalCtrl = std::move(node);
  } else {
    UIConstraintsListLocalCtrl* last = list->pTopOfLocalCtrl.get();
    while (last->next) {
      last = last->next.get();
    }
    node->previous = last;
    last->next = std::move(node);
  }
  ++list->iNumOfLocalAlloc;

  // 6. The table, which stays the chain's.
  return table;
}

// Frees the chain of local tables, node by node.
OSStatus ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list) {
  qv::ConstraintsTrace trace(list, "ReleaseUIConstrainstPPDListForEveryUserPaneArgument()");
  if (list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return noErr;
  }
  // Each node is detached from the rest before it goes, so a long chain is
  // not freed by recursion.
  std::unique_ptr<UIConstraintsListLocalCtrl> node = std::move(list->pTopOfLocalCtrl);
  while (node) {
    node = std::move(node->next);
  }
  list->iNumOfLocalAlloc = 0;
  return noErr;
}

// Frees the copy of the PPD's constraints.
OSStatus UIConstraintsPPDFinalize(UIConstraintsList* list) {
  qv::ConstraintsTrace trace(list, "UIConstraintsPPDFinalize()");
  if (list == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return paramErr;
  }
  list->ppdConstT.reset();
  list->iNumOfUIConstraints = 0;
  return noErr;
}
