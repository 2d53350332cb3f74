// The character filters of the security panel's entries: which characters
// each entry type allows, and the text that keeps only those.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Whether a code point is allowed by entry type 3: the digits 0 to 9.
bool NumericKeyFilter(char32_t c);
// By entry type 2: ASCII letters and digits.
bool AlphaNumericKeyFilter(char32_t c);
// By entry type 1: printable ASCII (0x20 to 0x7E) except " + ^.
bool AsciiKeyFilter(char32_t c);
// By entry type 0: any character except " + ^.
bool WideCharKeyFilter(char32_t c);

// Whether the entry of `key` allows a code point: the filter of its entry
// type, WideCharKeyFilter for type 0, any other type, or a key not in the
// entry table.
bool FilterEditTextInputKey(const char* key, char32_t c);

// The characters of `count` code units that the entry of `key` allows, in
// order (both units of a surrogate pair kept or dropped together), up to the
// first zero character; none when given no characters.
std::optional<std::u16string> CheckUniCharString(const char16_t* units, std::size_t count,
                                                 const char* key);
