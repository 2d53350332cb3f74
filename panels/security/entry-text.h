// The text operations of the security panel's entry fields: Form C, walking
// the characters of UTF-16 text, and the width an entry is limited by.
//
// Entry texts are UTF-16 here, as the fields count their selections. An
// unpaired surrogate code unit is a character of its own: it counts 1 and
// stands for its own code unit value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text normalised to Unicode Normalization Form C; none when given none.
std::optional<std::u16string> stringConvertNormalize(std::optional<std::u16string_view> text);

// The code point of the character at `index` of `count` code units (a
// surrogate pair read as one code point), and in `next` the index of the
// character after it. An index at or past the end gives 0 and `next` = count.
char32_t UCFindComposedCharAtIndex(const char16_t* units, std::size_t count, std::size_t index,
                                   std::size_t* next);

namespace qv {

// Whether a code point counts 2 width units: one of the fixed East Asian
// wide, fullwidth and ambiguous ranges the printers measure with.
bool IsEastAsianWideCharacter(char32_t c);

}  // namespace qv

// The width of a text in width units, up to its first zero character: 2 for
// every wide character, 1 for every other. 0 for an empty text.
int CFStringGetEastAsianWidth(std::u16string_view text);
