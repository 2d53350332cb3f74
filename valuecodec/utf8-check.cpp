// UTF-8 validation through ICU's strict sequence reader.

#include "valuecodec/utf8-check.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace qv {

bool IsWellFormedUTF8(std::string_view bytes) {
  // ICU's macro indexes with 32-bit signed offsets, so a longer view is refused before the
  // narrowing cast below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c = 0;
    // Advances `at` past one whole sequence and sets `c` negative if it is ill-formed; a zero byte
    // gives 0 and passes.
    U8_NEXT(data, at, length, c);
    if (c < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace qv
