// The DES key schedule and block function.

#include "valuecodec/des.h"

#include <cstdint>

namespace {

// Bit positions are counted as the DES standard counts them: 1 is the most
// significant bit of the input.

constexpr unsigned char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,  //
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,  //
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,  //
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

constexpr unsigned char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,  //
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,  //
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,  //
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

constexpr unsigned char kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,  //
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,  //
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

constexpr unsigned char kRoundPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,  //
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr unsigned char kKeyChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,  //
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,  //
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,  //
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

constexpr unsigned char kKeyChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,  //
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,   //
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,  //
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Left rotations of the two key halves before each round.
constexpr unsigned char kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const std::array<unsigned char, 64>* const kSBoxes[8] = {&T0, &T1, &T2, &T3, &T4, &T5, &T6, &T7};

// Picks bits of the `inBits`-bit value `in` into an `outCount`-bit value: output
// bit i (from the most significant) is input bit table[i].
std::uint64_t Permute(std::uint64_t in, int inBits, const unsigned char* table, int outCount) {
  std::uint64_t out = 0;
  for (int i = 0; i < outCount; ++i) {
    out = (out << 1) | ((in >> (inBits - table[i])) & 1);
  }
  return out;
}

// Rotates a 28-bit key half left by `count` bits.
std::uint32_t Rotate28(std::uint32_t half, int count) {
  return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFF;
}

// Outer two bits (first and last) of a 6-bit chunk, as a row number.
unsigned char OuterBits(std::uint64_t chunk) {
  return static_cast<unsigned char>(((chunk >> 4) & 2) | (chunk & 1));
}

// Middle four bits of a 6-bit chunk, as a column number.
unsigned char MiddleBits(std::uint64_t chunk) {
  return static_cast<unsigned char>((chunk >> 1) & 0x0F);
}

// The cipher function of one round: expansion, round key, S-boxes and
// permutation of the 32-bit right half.
std::uint32_t RoundFunction(std::uint32_t right, const unsigned char* outer,
                            const unsigned char* middle) {
  const std::uint64_t expanded = Permute(right, 32, kExpansion, 48);
  std::uint32_t boxed = 0;
  for (int box = 0; box < 8; ++box) {
    const std::uint64_t chunk = (expanded >> (42 - 6 * box)) & 0x3F;
    const unsigned row = OuterBits(chunk) ^ outer[box];
    const unsigned column = MiddleBits(chunk) ^ middle[box];
    boxed = (boxed << 4) | (*kSBoxes[box])[row * 16 + column];
  }
  return static_cast<std::uint32_t>(Permute(boxed, 32, kRoundPermutation, 32));
}

}  // namespace

qv::KeySchedule MakeKey(const qv::DesKeyNibbles& key, int direction) {
  qv::KeySchedule schedule;

  // 1. Gather the 64 key bits and choose the 56 that count.
  std::uint64_t bits = 0;
  for (const unsigned char nibble : key) {
    bits = (bits << 4) | (nibble & 0x0F);
  }
  const std::uint64_t chosen = Permute(bits, 64, kKeyChoice1, 56);
  std::uint32_t left = static_cast<std::uint32_t>(chosen >> 28);
  std::uint32_t right = static_cast<std::uint32_t>(chosen & 0x0FFFFFFF);

  // 2. Rotate the halves round by round, choose the 48 round-key bits and split
  //    every 6-bit chunk as the S-boxes are indexed. Deciphering stores the
  //    round keys from the last round back.
  for (int round = 0; round < 16; ++round) {
    left = Rotate28(left, kKeyShifts[round]);
    right = Rotate28(right, kKeyShifts[round]);
    const std::uint64_t halves = (static_cast<std::uint64_t>(left) << 28) | right;
    const std::uint64_t roundKey = Permute(halves, 56, kKeyChoice2, 48);
    const int slot = direction == qv::kDesEncipher ? round : 15 - round;
    for (int box = 0; box < 8; ++box) {
      const std::uint64_t chunk = (roundKey >> (42 - 6 * box)) & 0x3F;
      schedule.key16[slot][box] = OuterBits(chunk);
      schedule.key32[slot][box] = MiddleBits(chunk);
    }
  }
  return schedule;
}

void DesMain(const qv::KeySchedule& schedule, unsigned char* block) {
  // 1. Read the block, first byte most significant, and permute it.
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    bits = (bits << 8) | block[i];
  }
  bits = Permute(bits, 64, kInitialPermutation, 64);
  std::uint32_t left = static_cast<std::uint32_t>(bits >> 32);
  std::uint32_t right = static_cast<std::uint32_t>(bits);

  // 2. Sixteen rounds with the round keys in schedule order.
  for (int round = 0; round < 16; ++round) {
    const std::uint32_t next =
        left ^ RoundFunction(right, schedule.key16[round], schedule.key32[round]);
    left = right;
    right = next;
  }

  // 3. Swap the halves, apply the final permutation and write the block back.
  bits = (static_cast<std::uint64_t>(right) << 32) | left;
  bits = Permute(bits, 64, kFinalPermutation, 64);
  for (int i = 7; i >= 0; --i) {
    block[i] = static_cast<unsigned char>(bits);
    bits >>= 8;
  }
}
