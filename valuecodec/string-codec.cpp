// The string operations of the MFP and hexadecimal text forms.

#include "valuecodec/string-codec.h"

#include <algorithm>

#include "valuecodec/utf8-check.h"

namespace {

// Turns bytes into two printable forms and back, spending two characters on each byte, high nibble
// first. MfpEncode and AsciiEncode take any bytes unchecked; the QVCFString functions add the
// length and UTF-8 checks. Password enciphering chains both encoders, so one cipher byte becomes
// four characters.
constexpr char kHexDigits[] = "0123456789abcdef";

// Whether every byte of `text` is ASCII (below 0x80).
bool IsAscii(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

namespace qv {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::string MfpEncode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Nibbles above 9 run on past '9' in ASCII: 0xAF becomes ":?".
    text.push_back(static_cast<char>(0x30 + (byte >> 4)));
    text.push_back(static_cast<char>(0x30 + (byte & 0x0F)));
  }
  return text;
}

std::string AsciiEncode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0F]);
  }
  return text;
}

}  // namespace qv

std::optional<std::string> QVCFStringEncode(std::string_view text) {
  if (text.size() > qv::kStringLimit || !qv::IsWellFormedUTF8(text)) {
    return std::nullopt;
  }
  return qv::MfpEncode(text);
}

std::optional<std::string> QVCFStringDecode(std::string_view mfpText) {
  if (mfpText.size() > qv::kStringLimit || !IsAscii(mfpText)) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(mfpText.size() / 2);
  // Comparing i + 1 avoids size() - 1, which would wrap around for empty text.
  for (std::size_t i = 0; i + 1 < mfpText.size(); i += 2) {
    const auto high = static_cast<unsigned char>(mfpText[i]);
    const auto low = static_cast<unsigned char>(mfpText[i + 1]);
    // Letters are not hexadecimal digits here: "4A" gives 4 * 16 + 17 = 0x51.
    bytes.push_back(
        static_cast<char>(static_cast<unsigned char>((high - 0x30) * 16 + (low - 0x30))));
  }
  if (!qv::IsWellFormedUTF8(bytes)) {
    return std::nullopt;
  }
  return bytes;
}
