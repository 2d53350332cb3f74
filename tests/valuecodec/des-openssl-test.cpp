// The cipher against OpenSSL's DES in electronic codebook mode, on random keys
// and blocks (a fixed seed, so every run checks the same cases).

#include <gtest/gtest.h>
#include <openssl/des.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/valuecodec/des-test-support.h"
#include "valuecodec/des.h"

namespace {

// OpenSSL's DES of one block with `key` (parity bits ignored, as DES does).
QVDesBlock OpenSslBlock(const QVDesBlock& key, const QVDesBlock& in, int direction) {
  DES_cblock keyBlock;
  std::memcpy(keyBlock, key.data(), key.size());
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  DES_cblock input;
  DES_cblock output;
  std::memcpy(input, in.data(), in.size());
  DES_ecb_encrypt(&input, &output, &schedule, direction);
  QVDesBlock out{};
  std::memcpy(out.data(), output, out.size());
  return out;
}

// The form MakeKey takes of an 8-byte key.
qv::DesKeyNibbles Nibbles(const QVDesBlock& key) {
  qv::DesKeyNibbles nibbles{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    nibbles[2 * i] = static_cast<unsigned char>(key[i] >> 4);
    nibbles[2 * i + 1] = static_cast<unsigned char>(key[i] & 0x0F);
  }
  return nibbles;
}

// Eight bytes from the generator.
QVDesBlock RandomBlock(std::mt19937_64& random) {
  QVDesBlock block{};
  const std::uint64_t bits = random();
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  return block;
}

TEST(DesOpenSslTest, BlocksAgreeOnRandomKeys) {
  std::mt19937_64 random(0x51564445);
  for (int i = 0; i < 2000; ++i) {
    const QVDesBlock key = RandomBlock(random);
    const QVDesBlock plain = RandomBlock(random);
    SCOPED_TRACE("key " + HexFromBlock(key) + ", plain text " + HexFromBlock(plain));

    QVDesBlock block = plain;
    DesMain(MakeKey(Nibbles(key), qv::kDesEncipher), block.data());
    ASSERT_EQ(HexFromBlock(block), HexFromBlock(OpenSslBlock(key, plain, DES_ENCRYPT)));

    DesMain(MakeKey(Nibbles(key), qv::kDesDecipher), block.data());
    ASSERT_EQ(HexFromBlock(block), HexFromBlock(plain));

    QVDesBlock deciphered = plain;
    DesMain(MakeKey(Nibbles(key), qv::kDesDecipher), deciphered.data());
    ASSERT_EQ(HexFromBlock(deciphered), HexFromBlock(OpenSslBlock(key, plain, DES_DECRYPT)));
  }
}

// A whole buffer through DesEncryption, with the key row arranged by a
// non-trivial permutation, equals OpenSSL's ECB with the arranged key.
TEST(DesOpenSslTest, BuffersAgreeWithArrangedKey) {
  const qv::KeyConfig config = ConfigFromText(
      "key 4 2 0123456789abcdef\n"
      "fallback 1111111111111111\n"
      "arrangement 7 2 5 0 3 6 1 4\n"
      "selector 4 2\n");
  const QVDesBlock row = BlockFromHex("0123456789ABCDEF");
  QVDesBlock arranged{};
  for (std::size_t i = 0; i < arranged.size(); ++i) {
    arranged[i] = row[config.arrangement()[i]];
  }
  ASSERT_EQ(HexFromBlock(arranged), "EF45AB0167CD2389");

  std::mt19937_64 random(72);
  std::vector<unsigned char> buffer(72 + 8);
  for (std::size_t i = 0; i < 72; ++i) {
    buffer[i] = static_cast<unsigned char>(random());
  }
  std::vector<unsigned char> expected = buffer;
  std::fill(expected.begin() + 72, expected.end(), 0x08);
  for (std::size_t at = 0; at < expected.size(); at += 8) {
    QVDesBlock block{};
    std::memcpy(block.data(), expected.data() + at, 8);
    block = OpenSslBlock(arranged, block, DES_ENCRYPT);
    std::memcpy(expected.data() + at, block.data(), 8);
  }

  std::size_t length = 0;
  DesEncryption(config, buffer.data(), 72, 1, &length, 4, 2);
  EXPECT_EQ(length, 80u);
  EXPECT_EQ(buffer, expected);
}

}  // namespace
