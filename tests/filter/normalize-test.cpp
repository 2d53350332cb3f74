// Form C normalisation of header names.

#include "filter/normalize.h"

#include <gtest/gtest.h>

namespace {

// Null and malformed UTF-8 give no value, while an empty string gives an empty one, so callers can
// tell them apart. Composition joins "e" and the combining acute CC 81 into C3 A9, and two Hangul
// jamo into one syllable, EA B0 80.
TEST(QVUTF8Normalize, ComposesValidTextAndRejectsTheRest) {
  const struct {
    const char* name;
    const char* text;
    std::optional<std::string> result;
  } cases[] = {
      {"absent", nullptr, std::nullopt},
      {"empty", "", std::string()},
      {"ascii", "Report 7", std::string("Report 7")},
      {"decomposed", "e\xCC\x81t\xC3\xA9", std::string("\xC3\xA9t\xC3\xA9")},
      {"hangul jamo", "\xE1\x84\x80\xE1\x85\xA1", std::string("\xEA\xB0\x80")},
      {"emoji kept", "\xF0\x9F\x96\xA8", std::string("\xF0\x9F\x96\xA8")},
      {"invalid byte", "a\xFF", std::nullopt},
      {"truncated sequence", "a\xC3", std::nullopt},
      {"overlong slash", "\xC0\xAF", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QVUTF8Normalize(c.text), c.result) << c.name;
  }
}

}  // namespace
