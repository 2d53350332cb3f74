// The entry types' character filters.

#include "panels/security/entry-filters.h"

#include "panels/security/edit-info-table.h"
#include "panels/security/entry-text.h"

namespace {

// The three characters no entry takes: a "+" would end a password early when
// it is deciphered, and the printer's job language quotes with '"'.
bool IsRefusedEverywhere(char32_t c) {
  return c == U'"' || c == U'+' || c == U'^';
}

}  // namespace

// Digits.
bool NumericKeyFilter(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// ASCII letters and digits.
bool AlphaNumericKeyFilter(char32_t c) {
  return NumericKeyFilter(c) || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Printable ASCII but " + ^.
bool AsciiKeyFilter(char32_t c) {
  return c >= 0x20 && c <= 0x7E && !IsRefusedEverywhere(c);
}

// Anything but " + ^.
bool WideCharKeyFilter(char32_t c) {
  return !IsRefusedEverywhere(c);
}

// The filter of a key's entry type.
bool FilterEditTextInputKey(const char* key, char32_t c) {
  switch (GetEditTextType(key)) {
    case qv::kEditTextTypeAscii:
      return AsciiKeyFilter(c);
    case qv::kEditTextTypeAlphaNumeric:
      return AlphaNumericKeyFilter(c);
    case qv::kEditTextTypeNumeric:
      return NumericKeyFilter(c);
    default:
      return WideCharKeyFilter(c);
  }
}

// Keeps the characters the entry allows.
std::optional<std::u16string> CheckUniCharString(const char16_t* units, std::size_t count,
                                                 const char* key) {
  if (units == nullptr || count == 0) {
    return std::nullopt;
  }
  std::u16string kept;
  kept.reserve(count);
  std::size_t index = 0;
  while (index < count) {
    std::size_t next = index;
    const char32_t c = UCFindComposedCharAtIndex(units, count, index, &next);
    if (c == 0) {
      break;
    }
    if (FilterEditTextInputKey(key, c)) {
      kept.append(units + index, next - index);
    }
    index = next;
  }
  return kept;
}
