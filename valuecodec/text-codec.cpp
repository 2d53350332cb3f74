// Byte-buffer decoders of MFP text and ASCII (hexadecimal) text.

#include "valuecodec/text-codec.h"

#include <cstdlib>

namespace {

bool IsContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Where to cut a value whose first `limit` bytes are `kept` and whose byte at
// position `limit` is `next`: the cut falls before the UTF-8 sequence that
// `next` continues, so no character is split.
std::size_t CutBefore(const unsigned char* kept, std::size_t limit, unsigned char next) {
  std::size_t cut = limit;
  unsigned char first_dropped = next;
  while (cut > 0 && IsContinuationByte(first_dropped)) {
    --cut;
    first_dropped = kept[cut];
  }
  return cut;
}

// One MFP pair: only the low four bits of the first character count, the second
// counts with its full value, both offset by 0x30, modulo 256.
unsigned char MfpPair(unsigned char high, unsigned char low) {
  return static_cast<unsigned char>((high - 0x30) * 16 + (low - 0x30));
}

// One ASCII pair, read as strtol with base 16 reads a string of these
// characters (a missing second character ends the string).
unsigned char HexPair(char high, char low) {
  const char pair[3] = {high, low, '\0'};
  return static_cast<unsigned char>(std::strtol(pair, nullptr, 16));
}

}  // namespace

namespace qv {

std::size_t CutAtCharBoundary(const unsigned char* bytes, std::size_t length, std::size_t limit) {
  if (length <= limit) {
    return length;
  }
  return CutBefore(bytes, limit, bytes[limit]);
}

}  // namespace qv

std::size_t QVCStringDecode(const char* text, char* out, std::size_t outSize) {
  if (text == nullptr || out == nullptr || outSize == 0) {
    return 0;
  }
  const std::size_t limit = outSize - 1;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  const auto* in = reinterpret_cast<const unsigned char*>(text);

  std::size_t stored = 0;
  while (in[0] != '\0' && in[1] != '\0') {
    const unsigned char byte = MfpPair(in[0], in[1]);
    in += 2;
    if (stored == limit) {
      stored = CutBefore(bytes, limit, byte);
      break;
    }
    bytes[stored++] = byte;
  }
  bytes[stored] = '\0';
  return stored;
}

std::size_t QVCStringDecodeASCII(const char* text, char* out, std::size_t count,
                                 std::size_t outSize) {
  if (text == nullptr || out == nullptr || outSize == 0) {
    return 0;
  }
  const std::size_t limit = outSize - 1;
  auto* bytes = reinterpret_cast<unsigned char*>(out);

  std::size_t stored = 0;
  for (std::size_t i = 0; i < count; i += 2) {
    const unsigned char byte = HexPair(text[i], i + 1 < count ? text[i + 1] : '\0');
    if (stored == limit) {
      stored = CutBefore(bytes, limit, byte);
      break;
    }
    bytes[stored++] = byte;
  }
  bytes[stored] = '\0';
  return stored;
}
