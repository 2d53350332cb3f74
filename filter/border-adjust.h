// Moving the page borders of several-up sheets inside their cells.
//
// A border is drawn by a line "x y w h ESPrs" after a line that translates and
// scales the coordinate system for the page's cell. Each border rectangle is
// moved inwards by one unscaled unit on every side, so borders of neighbouring
// cells no longer overlap.
#pragma once

#include <cups/cups.h>

#include <cstddef>

namespace qv {

// The adjustment's state for one job. Invariant: `scale` is the horizontal
// scale of the last scaling line read (1 before any), never 0 or non-finite.
struct BorderState {
  bool enabled = false;
  float scale = 1.0f;
};

// The state at the start of the copy loop: on when the job option
// "com.apple.print.PrintSettings.PMBorder..b." is "true" in any case.
BorderState BorderStateForJob(int numOptions, cups_option_t* options);

// Examines one line of the copy loop and rewrites it when it draws a border.
// `line` is the 1024-byte line buffer; `*length` its byte count, updated when
// the text is replaced.
void BorderAdjustLine(BorderState& state, char* line, std::size_t* length);

}  // namespace qv
