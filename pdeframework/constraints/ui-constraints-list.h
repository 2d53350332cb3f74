// The records of the UI constraints engine that the panel's core context
// holds: one PPD constraint, the list of all the PPD's constraints and the
// chain of local constraint tables, one per panel.
//
// The engine's operations fill and release them; the records only own what
// they point to, so a list dropped without its release operation still frees
// its memory.
#pragma once

#include <cstdint>
#include <memory>

// One PPD constraint: four NUL-terminated keywords without the leading
// asterisk, as libcups' constraint records give them. An empty choice2 means
// every choice of option2.
struct UIConstraintRecord {
  char option1[41] = {};
  char choice1[41] = {};
  char option2[41] = {};
  char choice2[41] = {};
};

// One node of the chain of local constraint tables. Invariant: `self` is the
// node's own address, `previous` the node before it (none for the first), and
// the node owns the rest of the chain through `next`.
struct UIConstraintsListLocalCtrl {
  UIConstraintsListLocalCtrl* self = nullptr;
  UIConstraintsListLocalCtrl* previous = nullptr;
  std::unique_ptr<UIConstraintsListLocalCtrl> next;
  std::unique_ptr<UIConstraintRecord[]> table;  // the local constraint table
};

// All constraints of the PPD and the chain of local tables. Invariant:
// `ppdConstT` holds `iNumOfUIConstraints` records and the chain
// `iNumOfLocalAlloc` nodes.
struct UIConstraintsList {
  std::int32_t iNumOfUIConstraints = 0;
  std::unique_ptr<UIConstraintRecord[]> ppdConstT;
  std::int32_t iNumOfLocalAlloc = 0;
  std::unique_ptr<UIConstraintsListLocalCtrl> pTopOfLocalCtrl;
};
