// Text handling of the platform: strings are UTF-8 everywhere; ICU gives the
// UTF-16 view that selection ranges count in, Form C, case-insensitive
// comparison and the 8-bit encodings of PPD texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The encodings PPD texts and print settings come in.
enum class TextEncoding {
  UTF8,
  ASCII,
  ISOLatin1,      // ISO 8859-1
  WindowsLatin1,  // Windows code page 1252
  MacRoman,
  MacJapanese,  // Shift JIS, as PPDs with "JIS83-RKSJ" use it
};

// Whether `bytes` is well-formed UTF-8.
bool IsValidUTF8(std::string_view bytes);

// Decodes bytes of an encoding into UTF-8; none when a byte sequence has no
// character in that encoding.
std::optional<std::string> DecodeText(std::string_view bytes, TextEncoding encoding);

// Encodes UTF-8 text into an encoding; none when the text is not valid UTF-8 or
// holds a character the encoding lacks.
std::optional<std::string> EncodeText(std::string_view text, TextEncoding encoding);

// The UTF-16 form of UTF-8 text; malformed sequences become U+FFFD.
std::u16string ToUTF16(std::string_view text);

// The UTF-8 form of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string FromUTF16(std::u16string_view units);

// The length of UTF-8 text in UTF-16 code units.
std::size_t UTF16Length(std::string_view text);

// Text normalised to Unicode Normalization Form C; none when it is not valid UTF-8.
std::optional<std::string> NormalizeFormC(std::string_view text);

// Whether two texts are equal after Unicode case folding.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qv
