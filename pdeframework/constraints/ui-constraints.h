// The UI constraints engine: keeps a panel's controls consistent with the
// PPD's UIConstraints.
//
// A panel copies the PPD's constraints into its core context's CstList and
// selects those that name one of its options (its local constraint table)
// when it is created; on every refresh it enables its whole control table and
// runs UpdateUIConstraintsPPDArgument, which disables the choices (or whole
// controls) that the current choices forbid, moves a control off a forbidden
// choice its ticket holds, disables pop-ups left with one usable item and
// grays the labels of disabled controls; when it is destroyed it releases the
// local tables and then the copy.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdeframework/constraints/key-table.h"
#include "pdeframework/constraints/ui-constraints-list.h"
#include "pdeframework/host/pm-status.h"

struct CTbl;
struct PDEControlData;
struct PDESession;

// Only the first this many constraints of a PPD are ever selected for a panel.
inline constexpr std::int32_t kUIConstraintsMaxSelected = 4096;

// The current values of options found during one update: (option keyword,
// value) pairs. New pairs go in front, and a search from the front takes the
// first pair of a keyword. Invariant: `pairs` holds the pairs in the order
// they were put in, so its last pair is the front; its size is the cache's
// count.
struct UIConstraintsValueCache {
  struct Pair {
    std::string keyword;
    std::string value;
  };
  std::vector<Pair> pairs;  // oldest first: the front is the back
};

// Copies every constraint of the PPD, in PPD order, into the list. 0; -50
// when the PPD or the list is missing. A PPD without constraints, or memory
// running out, leaves the list as it was.
OSStatus UIConstraintsPPDInitializeArgument(ppd_file_t* ppd, UIConstraintsList* list);

// Selects the constraints of the list whose option1 or option2 is a keyword
// of the key table (rows up to the one with an empty keyword), in PPD order and
// among the first kUIConstraintsMaxSelected only, into a new local table that
// is appended to the list's chain. Returns the table (owned by the chain; a
// table of zero records when nothing is selected) and stores its count in
// `count`. None, with `count` untouched, when the list is missing.
UIConstraintRecord* CreateUIConstrainstPPDListForEveryUserPaneArgument(
    const UIConstraintsKeyTableRow* keyTable, std::int32_t* count, UIConstraintsList* list);

// Applies the local table to the panel's control table (which the panel has
// just enabled as a whole): the matching pass, then for every record that is
// not a static text the single-choice rule and the related-controls rule.
// Key-table rows: the number of rows before the end row. Returns 0.
OSStatus UpdateUIConstraintsPPDArgument(const UIConstraintRecord* table, std::int32_t count,
                                        const UIConstraintsKeyTableRow* keyTable,
                                        std::int32_t keyTableRows, CTbl* controlTable,
                                        PDESession* session);

// The matching pass: for every record of the local table in order whose
// option1 currently has choice1, disables in the first control of option2
// (UIConstraintsPPDDisableSingleControlOrItemArgument). Values found go in
// front of `cache`. Returns 0; does nothing without the dialog's PPD.
OSStatus UpdateUIConstraintsPPDImplementArgument(const UIConstraintRecord* table,
                                                 std::int32_t count,
                                                 const UIConstraintsKeyTableRow* keyTable,
                                                 std::int32_t keyTableRows, CTbl* controlTable,
                                                 PDESession* session,
                                                 UIConstraintsValueCache* cache);

// Disables what one applying constraint forbids in the control of its option2:
// the whole control (no choice2, or a control neither pop-up nor check box),
// or choice2's item, moving the control to an allowed choice and writing the
// move to the ticket when the ticket holds choice2. A check box is always
// disabled as a whole.
void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* record, ppd_file_t* ppd,
                                                        const UIConstraintRecord* constraint,
                                                        PDESession* session);

// The single-choice rule: disables a pop-up with exactly one enabled item.
void vDisableBody(PDEControlData* record);

// The related-controls rule: when the record's control is disabled, disables
// the controls its key-table row lists (its labels).
void UIConstraintsPPDDisableRelatedControl(CTbl* controlTable, PDEControlData* record,
                                           const UIConstraintsKeyTableRow* keyTable,
                                           std::int32_t keyTableRows);

// Frees the chain of local tables; every table it returned is gone afterwards.
// 0, also when the list is missing.
OSStatus ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list);

// Frees the list's copy of the PPD's constraints. 0; -50 when the list is
// missing.
OSStatus UIConstraintsPPDFinalize(UIConstraintsList* list);
