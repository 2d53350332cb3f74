// Helpers the cipher tests share: hexadecimal blocks and keys, and key
// configurations made from text.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "valuecodec/des.h"
#include "valuecodec/key-config.h"

using QVDesBlock = std::array<unsigned char, 8>;

// The 8 bytes written as 16 hexadecimal digits.
inline QVDesBlock BlockFromHex(const std::string& hex) {
  QVDesBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }
  return block;
}

// 16 uppercase hexadecimal digits of a block.
inline std::string HexFromBlock(const QVDesBlock& block) {
  std::string hex;
  char pair[3];
  for (const unsigned char byte : block) {
    std::snprintf(pair, sizeof pair, "%02X", byte);
    hex += pair;
  }
  return hex;
}

// A DES key written as 16 hexadecimal digits, in the form MakeKey takes.
inline qv::DesKeyNibbles NibblesFromHex(const std::string& hex) {
  qv::DesKeyNibbles key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    key[i] = static_cast<unsigned char>(std::stoul(hex.substr(i, 1), nullptr, 16));
  }
  return key;
}

// The configuration `text` describes; fails the test when it is malformed.
inline qv::KeyConfig ConfigFromText(const std::string& text) {
  qv::KeyConfigResult result = qv::ParseKeyConfig(text);
  EXPECT_TRUE(result.config.has_value()) << result.error;
  if (!result.config) {
    result = qv::ParseKeyConfig(
        "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 7\n"
        "selector 0 0\n");
  }
  return *result.config;
}
