// Rewriting border rectangles line by line.

#include "filter/border-adjust.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "filter/pjl.h"

namespace qv {

BorderState BorderStateForJob(int numOptions, cups_option_t* options) {
  const char* border =
      cupsGetOption("com.apple.print.PrintSettings.PMBorder..b.", numOptions, options);
  BorderState state;
  state.enabled = border != nullptr && strcasecmp(border, "true") == 0;
  return state;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads a border call: a line that is exactly four finite numbers separated by
// blanks, the procedure name and the line end ("\n", "\r" or "\r\n"), as
// pstops writes it. Any other line (more or fewer numbers, another operator on
// the line, a zero byte) is not a border call and must pass byte for byte.
bool ReadBorderCall(std::string_view text, float numbers[4]) {
  // 1. The procedure name directly followed by the line end.
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with("\n") || text.ends_with("\r")) {
    text.remove_suffix(1);
  } else {
    return false;
  }
  if (!text.ends_with("ESPrs")) {
    return false;
  }
  text.remove_suffix(5);

  // 2. Exactly four numbers before it, each a whole word.
  for (int i = 0; i < 4; ++i) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
      return false;
    }
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string word(text.substr(0, end));
    char* stop = nullptr;
    numbers[i] = std::strtof(word.c_str(), &stop);
    if (word.empty() || stop != word.c_str() + word.size() || !std::isfinite(numbers[i])) {
      return false;
    }
    text.remove_prefix(end);
  }

  // 3. Only the blank before the name is left.
  return !text.empty() && std::all_of(text.begin(), text.end(), IsBlank);
}

}  // namespace

void BorderAdjustLine(BorderState& state, char* line, std::size_t* length) {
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

  // 2. A border line, rewritten only when every result is a finite number: a
  //    scale whose reciprocal overflows leaves the line as it was.
  float numbers[4] = {};
  if (!ReadBorderCall(std::string_view(line, *length), numbers)) {
    return;
  }
  x = numbers[0];
  y = numbers[1];
  w = numbers[2];
  h = numbers[3];
  if (w == 0.0f || h == 0.0f) {
    return;
  }
  const float d = 1.0f / state.scale;
  x = x + d;
  y = y + d;
  w = w + (-2.0f * d);
  h = h + (-2.0f * d);
  if (!std::isfinite(d) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) ||
      !std::isfinite(h)) {
    return;
  }
  const int written =
      std::snprintf(line, kLineBufferSize, "%.2f %.2f %.2f %.2f ESPrs\r\n", static_cast<double>(x),
                    static_cast<double>(y), static_cast<double>(w), static_cast<double>(h));
  // Four finite single-precision numbers with two decimals (at most 42
  // characters each) always fit; the bound is kept anyway.
  *length = written < static_cast<int>(kLineBufferSize) ? static_cast<std::size_t>(written)
                                                        : kLineBufferSize - 1;
}

}  // namespace qv
