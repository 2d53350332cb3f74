// Enciphered values: how a password entry travels in the print settings.
//
// A password is put into a 72-byte block (its UTF-8 bytes, "+" up to byte 63,
// then 0x08 up to byte 71), enciphered with the entry cipher, MFP-encoded and
// written in hexadecimal: always 288 characters, every 4-character group of
// the form 3h3l for one cipher byte with the nibbles h and l.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "valuecodec/key-config.h"

namespace qv {

// Characters of every enciphered value.
inline constexpr std::size_t kEncipheredValueLength = 288;

// Bytes of the enciphered password block.
inline constexpr std::size_t kPasswordBlockSize = 72;

// Most characters QVCFStringDecodeWithDecrypt takes.
inline constexpr std::size_t kEncipheredTextLimit = 4095;

}  // namespace qv

// The enciphered value of `password` with the key selector (g, s) picks from
// `config`. None when the password is not valid UTF-8 or is longer than 1023
// bytes. Only the first 72 bytes take part, and only a password of at most 64
// bytes without "+" reads back whole.
std::optional<std::string> QVCFStringEncodeWithEncrypt(const qv::KeyConfig& config,
                                                       std::string_view password, std::int32_t g,
                                                       std::int32_t s);

// The password held by the enciphered value `value`, deciphered with the key
// selector (g, s) picks from `config`. The plain text ends at its first "+" or
// zero byte. An empty value gives the empty password. None when the value is
// not ASCII, is longer than 4095 characters, or deciphers into bytes that are
// not valid UTF-8 (as a value made with another key usually does).
std::optional<std::string> QVCFStringDecodeWithDecrypt(const qv::KeyConfig& config,
                                                       std::string_view value, std::int32_t g,
                                                       std::int32_t s);

// QVCFStringEncodeWithEncrypt with the installation's key configuration; none
// as well when the cipher is unavailable.
std::optional<std::string> QVCFStringEncodeWithEncrypt(std::string_view password, std::int32_t g,
                                                       std::int32_t s);

// QVCFStringDecodeWithDecrypt with the installation's key configuration; none
// as well when the cipher is unavailable.
std::optional<std::string> QVCFStringDecodeWithDecrypt(std::string_view value, std::int32_t g,
                                                       std::int32_t s);
