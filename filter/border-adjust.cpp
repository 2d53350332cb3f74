// Rewriting border rectangles line by line.

#include "filter/border-adjust.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "filter/pjl.h"

QVBorderState QVBorderStateForJob(int numOptions, cups_option_t* options) {
  const char* border =
      cupsGetOption("com.apple.print.PrintSettings.PMBorder..b.", numOptions, options);
  QVBorderState state;
  state.enabled = border != nullptr && strcasecmp(border, "true") == 0;
  return state;
}

namespace {

// True when the procedure name is directly followed by a line ending. A line
// ends at its first line feed or carriage return, so the name can only be
// followed by one at the very end of the line's text.
bool EndsWithBorderCall(const char* text, std::size_t text_length) {
  const std::string_view view(text, text_length);
  return view.ends_with("ESPrs\n") || view.ends_with("ESPrs\r") || view.ends_with("ESPrs\r\n");
}

}  // namespace

void QVBorderAdjustLine(QVBorderState& state, char* line, std::size_t* length) {
  if (!state.enabled) {
    return;
  }
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  // 1. A scaling line sets the scale of the cell that follows. A scale of 0
  //    (or one that is not a number) would make the border offset infinite, so
  //    it leaves the current scale as it was.
  if (std::strstr(line, "translate") != nullptr && std::strstr(line, "scale") != nullptr) {
    const int read = std::sscanf(line, "%f %f translate %f %f scale", &x, &y, &w, &h);
    if (read >= 3 && w != 0.0f && std::isfinite(w)) {
      state.scale = w;
    }
  }

  // 2. A border line: the procedure name directly followed by the line ending.
  // Only the text before a zero byte counts, as for every text test of a line.
  if (!EndsWithBorderCall(line, std::strlen(line))) {
    return;
  }
  if (std::sscanf(line, "%f %f %f %f ESPrs", &x, &y, &w, &h) != 4 || w == 0.0f || h == 0.0f) {
    return;
  }
  const float d = 1.0f / state.scale;
  x = x + d;
  y = y + d;
  w = w + (-2.0f * d);
  h = h + (-2.0f * d);
  const int written = std::snprintf(line, kQVLineBufferSize, "%.2f %.2f %.2f %.2f ESPrs\r\n",
                                    static_cast<double>(x), static_cast<double>(y),
                                    static_cast<double>(w), static_cast<double>(h));
  // Four numbers of at most 39 digits each always fit; the bound is kept anyway.
  *length = written < static_cast<int>(kQVLineBufferSize) ? static_cast<std::size_t>(written)
                                                          : kQVLineBufferSize - 1;
}
