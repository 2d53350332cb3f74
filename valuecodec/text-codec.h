// Text forms of the values the security panel hands to the filter.
//
// MFP text carries every byte as two characters 0x30 + nibble ("abc" is
// "616263"); ASCII text carries every character as two hexadecimal digits.
// These are the byte-buffer decoders: they write into fixed buffers, never past
// them, and have no failure result: malformed input yields what the pair rules
// give.
#pragma once

#include <cstddef>

namespace qv {

// Size of the fixed value buffers the decoders write into: at most 1023 value
// bytes and a terminating zero byte.
inline constexpr std::size_t kValueBufferSize = 1024;

// Length to keep of `length` bytes so that at most `limit` remain and the cut
// does not split a UTF-8 sequence.
std::size_t CutAtCharBoundary(const unsigned char* bytes, std::size_t length, std::size_t limit);

}  // namespace qv

// Decodes MFP text into `out` and returns the number of bytes written, zero
// bytes included. Pairs are read until the first character of a pair is the
// terminating zero byte; an unpaired last character yields nothing. A value
// longer than outSize - 1 bytes is cut at a UTF-8 character boundary. The
// output is always zero-terminated. With either pointer absent it returns 0
// and writes nothing.
std::size_t QVCStringDecode(const char* text, char* out,
                            std::size_t outSize = qv::kValueBufferSize);

// Decodes `count` characters of hexadecimal text into `out`, one character per
// pair, each pair read as strtol with base 16 reads it (0 when it holds no
// digit). With an odd count the last pair is the one remaining digit. At most
// outSize - 1 characters are stored, cut at a UTF-8 character boundary; the
// output is always zero-terminated. Returns the number of characters stored.
std::size_t QVCStringDecodeASCII(const char* text, char* out, std::size_t count,
                                 std::size_t outSize = qv::kValueBufferSize);
