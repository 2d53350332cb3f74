// The key table each panel hands to the constraints engine: which PPD options
// the panel shows, the id of each option's control in the control table, and
// the controls (labels) that are grayed with it.
#pragma once

#include <cstdint>

// The most ids of a related-controls list that are ever read.
inline constexpr std::int32_t kUIConstraintsMaxRelatedControls = 16;

// The controls that follow one option's control when it is disabled. The
// panels end `ids` with -1, but only the first `count` ids are read (at most
// kUIConstraintsMaxRelatedControls).
struct UIConstraintsRelatedControls {
  std::int32_t count = 0;
  const std::int32_t* ids = nullptr;
};

// One row of a panel's key table. A row whose keyword is empty ends the table.
struct UIConstraintsKeyTableRow {
  char keyword[41] = {};       // PPD option keyword, NUL-terminated
  std::int32_t controlID = 0;  // the id of the option's control in the control table
  const UIConstraintsRelatedControls* related = nullptr;  // none when nothing follows
};
