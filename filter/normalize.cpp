// Form C normalisation with ICU.

#include "filter/normalize.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstring>
#include <vector>

std::optional<std::string> QVUTF8Normalize(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }

  // 1. Read the text as UTF-8; anything that is not valid UTF-8 has no result.
  UErrorCode status = U_ZERO_ERROR;
  const auto byte_count = static_cast<int32_t>(std::strlen(text));
  int32_t unit_count = 0;
  u_strFromUTF8(nullptr, 0, &unit_count, text, byte_count, &status);
  // Without a buffer the call only measures, so an overflow is the expected answer and unit_count
  // holds the length needed.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return std::nullopt;
  }
  std::vector<UChar> units(static_cast<std::size_t>(unit_count) + 1);
  // ICU calls return at once when handed a failure status, so the overflow must be cleared before
  // converting.
  status = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), unit_count + 1, nullptr, text, byte_count, &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }

  // 2. Compose canonically.
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  // This aliases units without copying, so the vector must outlive source; unit_count leaves out
  // the extra unit kept for the terminating zero.
  const icu::UnicodeString source(false, units.data(), unit_count);
  const icu::UnicodeString composed = nfc->normalize(source, status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }

  // 3. Back to UTF-8.
  std::string result;
  composed.toUTF8String(result);
  return result;
}
