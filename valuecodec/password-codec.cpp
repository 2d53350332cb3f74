// Making and reading the enciphered values of password entries.

#include "valuecodec/password-codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "valuecodec/des.h"
#include "valuecodec/string-codec.h"
#include "valuecodec/text-codec.h"
#include "valuecodec/utf8-check.h"

namespace {

// Bytes of the block that a short password's "+" filling reaches.
constexpr std::size_t kPlusFillEnd = 64;

// The work block that deciphering happens in: room for every value the
// decoders can give, the cipher's whole last block and a terminating zero byte.
constexpr std::size_t kWorkBlockSize = 1025;

constexpr unsigned char kPlusFill = '+';
constexpr unsigned char kPadFill = 0x08;

}  // namespace

std::optional<std::string> QVCFStringEncodeWithEncrypt(const qv::KeyConfig& config,
                                                       std::string_view password, std::int32_t g,
                                                       std::int32_t s) {
  // 1. The password as at most 1023 UTF-8 bytes.
  if (password.size() > qv::kStringLimit || !qv::IsWellFormedUTF8(password)) {
    return std::nullopt;
  }

  // 2. The password block: its bytes, "+" up to byte 63, 0x08 up to byte 71,
  //    and room behind it for the cipher's padding block.
  std::array<unsigned char, qv::kPasswordBlockSize + 8> block{};
  const std::size_t used = std::min(password.size(), qv::kPasswordBlockSize);
  std::memcpy(block.data(), password.data(), used);
  std::size_t at = used;
  for (; at < kPlusFillEnd; ++at) {
    block[at] = kPlusFill;
  }
  for (; at < qv::kPasswordBlockSize; ++at) {
    block[at] = kPadFill;
  }

  // 3. Encipher it with padding; the padding block behind it is not used.
  std::size_t enciphered = 0;
  DesEncryption(config, block.data(), qv::kPasswordBlockSize, 1, &enciphered, g, s);

  // 4. MFP text of the 72 cipher bytes, written in hexadecimal.
  const std::string_view cipherBytes(reinterpret_cast<const char*>(block.data()),
                                     qv::kPasswordBlockSize);
  return qv::AsciiEncode(qv::MfpEncode(cipherBytes));
}

std::optional<std::string> QVCFStringDecodeWithDecrypt(const qv::KeyConfig& config,
                                                       std::string_view value, std::int32_t g,
                                                       std::int32_t s) {
  // 1. The value as ASCII text of at most 4095 characters.
  if (value.size() > qv::kEncipheredTextLimit ||
      std::any_of(value.begin(), value.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return std::nullopt;
  }

  // 2. Undo the hexadecimal form, then the MFP form (which stops at the first
  //    zero byte of the hexadecimal result).
  char mfpText[qv::kValueBufferSize] = {};
  QVCStringDecodeASCII(value.data(), mfpText, value.size(), sizeof mfpText);
  char cipherBytes[qv::kValueBufferSize] = {};
  const std::size_t count = QVCStringDecode(mfpText, cipherBytes, sizeof cipherBytes);

  // 3. No bytes: the empty password.
  if (count == 0) {
    return std::string();
  }

  // 4. Decipher in a zero-filled work block, a short value filled with "+" up
  //    to byte 63 first. For a whole value the padding rule ends the text at
  //    byte 64, where the block's 0x08 filling begins.
  std::array<unsigned char, kWorkBlockSize> work{};
  std::memcpy(work.data(), cipherBytes, count);
  for (std::size_t at = count; at < kPlusFillEnd; ++at) {
    work[at] = kPlusFill;
  }
  DesDecryption(config, work.data(), count, 1, g, s);

  // 5. The text ends at its first zero byte or "+"; without a "+" it ends at
  //    the value's length at the latest.
  const auto* text = reinterpret_cast<const char*>(work.data());
  std::size_t length = strnlen(text, work.size() - 1);
  const void* plus = std::memchr(text, kPlusFill, length);
  if (plus != nullptr) {
    length = static_cast<std::size_t>(static_cast<const char*>(plus) - text);
  } else {
    length = std::min(length, count);
  }

  // 6. The text must be UTF-8.
  std::string password(text, length);
  if (!qv::IsWellFormedUTF8(password)) {
    return std::nullopt;
  }
  return password;
}

std::optional<std::string> QVCFStringEncodeWithEncrypt(std::string_view password, std::int32_t g,
                                                       std::int32_t s) {
  const qv::KeyConfig* config = qv::InstallationKeyConfig();
  if (config == nullptr) {
    return std::nullopt;
  }
  return QVCFStringEncodeWithEncrypt(*config, password, g, s);
}

std::optional<std::string> QVCFStringDecodeWithDecrypt(std::string_view value, std::int32_t g,
                                                       std::int32_t s) {
  const qv::KeyConfig* config = qv::InstallationKeyConfig();
  if (config == nullptr) {
    return std::nullopt;
  }
  return QVCFStringDecodeWithDecrypt(*config, value, g, s);
}
