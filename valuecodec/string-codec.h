// The print dialog's side of the text forms: MFP text of strings and the
// hexadecimal (ASCII) form of MFP text.
//
// A string is UTF-8 in a std::string; "no result" is std::nullopt. The
// byte-buffer decoders the filter shares are in text-codec.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Most bytes a string may have in UTF-8, and most characters an MFP text may
// have, for the string operations: their buffers are 1024 bytes with a
// terminating zero byte.
inline constexpr std::size_t kStringLimit = 1023;

// Value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);

// MFP text of `bytes`: every byte b as the characters 0x30 + (b >> 4) and
// 0x30 + (b & 0x0F). Exactly twice as long as `bytes`.
std::string MfpEncode(std::string_view bytes);

// Hexadecimal text of `bytes`: every byte as two lowercase hexadecimal digits.
// For MFP text every pair begins with 3.
std::string AsciiEncode(std::string_view bytes);

}  // namespace qv

// MFP text of the UTF-8 bytes of `text`; none when `text` is not valid UTF-8 or
// longer than qv::kStringLimit bytes.
std::optional<std::string> QVCFStringEncode(std::string_view text);

// The string whose UTF-8 bytes `mfpText` encodes. Every pair (c1, c2) gives the
// byte (c1 - 0x30) * 16 + (c2 - 0x30) modulo 256; an unpaired last character
// gives nothing, as in the filter's decoder. None when the text is not ASCII,
// is longer than qv::kStringLimit characters, or the bytes are not valid UTF-8.
std::optional<std::string> QVCFStringDecode(std::string_view mfpText);
