// Tests of DesEncryption and DesDecryption on buffers: the blocks they touch,
// the lengths they report and the padding rule of the last block.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/valuecodec/des-test-support.h"
#include "valuecodec/des.h"

namespace {

const char kConfig[] =
    "key 0 0 133457799bbcdff1\n"
    "fallback 0e329232ea6d0d73\n"
    "arrangement 0 1 2 3 4 5 6 7\n"
    "selector 0 0\n";

// A buffer of `length` counting bytes 0x41, 0x42, ... and `room` zero bytes.
std::vector<unsigned char> Counting(std::size_t length, std::size_t room) {
  std::vector<unsigned char> buffer(length + room, 0);
  std::iota(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length),
            static_cast<unsigned char>(0x41));
  return buffer;
}

class DesPaddingTest : public testing::Test {
 protected:
  // Deciphers `buffer` without padding, so the filling shows as it is.
  void DecipherPlain(std::vector<unsigned char>& buffer, std::size_t length) {
    DesDecryption(config_, buffer.data(), length, 0, 0, 0);
  }

  const qv::KeyConfig config_ = ConfigFromText(kConfig);
};

// Length given, padding switch, length reported.
struct LengthCase {
  std::size_t length;
  unsigned char padding;
  std::size_t reported;
};

const LengthCase kLengthCases[] = {
    {0, 1, 8},   {1, 1, 8},   {5, 1, 8},   {7, 1, 8},   {8, 1, 16}, {9, 1, 16},
    {15, 1, 16}, {16, 1, 24}, {72, 1, 80}, {0, 0, 0},   {5, 0, 5},  {8, 0, 8},
    {13, 0, 13}, {72, 0, 72}, {5, 2, 5},   {72, 8, 72},
};

TEST_F(DesPaddingTest, EncipheringReportsTheLengthAndFillsTheLastBlock) {
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(testing::Message()
                 << "length " << c.length << ", padding " << static_cast<int>(c.padding));
    std::vector<unsigned char> buffer = Counting(c.length, 8);
    const std::vector<unsigned char> original = buffer;
    std::size_t reported = 12345;
    DesEncryption(config_, buffer.data(), c.length, c.padding, &reported, 0, 0);
    EXPECT_EQ(reported, c.reported);

    // A tail left unenciphered keeps its bytes; so does the room behind.
    const std::size_t whole = c.length - c.length % 8;
    const std::size_t enciphered = c.padding == 1 ? whole + 8 : whole;
    for (std::size_t i = enciphered; i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], original[i]) << "byte " << i;
    }

    // Deciphered without padding, the text comes back with its filling.
    if (enciphered > 0) {
      DecipherPlain(buffer, enciphered);
      for (std::size_t i = 0; i < c.length; ++i) {
        EXPECT_EQ(buffer[i], original[i]) << "byte " << i;
      }
      const auto fill = static_cast<unsigned char>(8 - c.length % 8);
      for (std::size_t i = c.length; i < enciphered; ++i) {
        EXPECT_EQ(buffer[i], fill) << "byte " << i;
      }
    }
  }
}

TEST_F(DesPaddingTest, PaddedRoundTripEndsWithAZeroByte) {
  for (std::size_t length = 0; length <= 24; ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    std::vector<unsigned char> buffer = Counting(length, 8);
    std::size_t reported = 0;
    DesEncryption(config_, buffer.data(), length, 1, &reported, 0, 0);
    DesDecryption(config_, buffer.data(), reported, 1, 0, 0);
    const std::vector<unsigned char> expected = Counting(length, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer[length], 0);
  }
}

// The last byte of the deciphered block, and where that puts a zero byte
// (-1: nowhere).
struct PaddingRuleCase {
  unsigned char lastByte;
  int zeroAt;
};

const PaddingRuleCase kPaddingRuleCases[] = {
    {0x00, -1}, {0x01, 7}, {0x03, 5}, {0x08, 0}, {0x09, -1}, {0xFF, -1},
};

TEST_F(DesPaddingTest, DecipheringEndsTheTextByTheLastByte) {
  for (const PaddingRuleCase& c : kPaddingRuleCases) {
    SCOPED_TRACE(testing::Message() << "last byte " << static_cast<int>(c.lastByte));
    std::vector<unsigned char> buffer = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, c.lastByte};
    const std::vector<unsigned char> plain = buffer;
    DesEncryption(config_, buffer.data(), 8, 0, nullptr, 0, 0);
    DesDecryption(config_, buffer.data(), 8, 1, 0, 0);
    std::vector<unsigned char> expected = plain;
    if (c.zeroAt >= 0) {
      expected[static_cast<std::size_t>(c.zeroAt)] = 0;
    }
    EXPECT_EQ(buffer, expected);
  }
}

TEST_F(DesPaddingTest, DecipheringTakesOneBlockAtLeastAndLeavesAShortTail) {
  // 12 bytes: the first block is deciphered, the 4 bytes behind it are not.
  std::vector<unsigned char> buffer = Counting(16, 0);
  DesEncryption(config_, buffer.data(), 16, 0, nullptr, 0, 0);
  std::vector<unsigned char> enciphered = buffer;
  DesDecryption(config_, buffer.data(), 12, 0, 0, 0);
  const std::vector<unsigned char> plain = Counting(16, 0);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 8, buffer.begin()));
  EXPECT_TRUE(std::equal(enciphered.begin() + 8, enciphered.end(), buffer.begin() + 8));

  // 3 bytes: still the whole first block.
  buffer = enciphered;
  DesDecryption(config_, buffer.data(), 3, 0, 0, 0);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 8, buffer.begin()));
}

TEST_F(DesPaddingTest, MissingBufferIsLeftAlone) {
  std::size_t reported = 99;
  DesEncryption(config_, nullptr, 8, 1, &reported, 0, 0);
  EXPECT_EQ(reported, 0u);
  DesDecryption(config_, nullptr, 8, 1, 0, 0);
}

}  // namespace
