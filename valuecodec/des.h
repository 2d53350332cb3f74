// The entry cipher: single DES (FIPS 46-3) on 8-byte blocks in electronic
// codebook mode, with an optional padding rule for the last block, keyed from
// the installation's key table.
//
// Every call builds its own key schedule; nothing is shared between calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "valuecodec/key-config.h"

// The DES S-boxes S1 to S8, 64 entries each, indexed by (outer two input bits)
// * 16 + (middle four input bits); each entry holds the four output bits.
extern const std::array<unsigned char, 64> T0;
extern const std::array<unsigned char, 64> T1;
extern const std::array<unsigned char, 64> T2;
extern const std::array<unsigned char, 64> T3;
extern const std::array<unsigned char, 64> T4;
extern const std::array<unsigned char, 64> T5;
extern const std::array<unsigned char, 64> T6;
extern const std::array<unsigned char, 64> T7;

namespace qv {

// A 64-bit DES key as 16 values of 4 bits, the most significant nibble of the
// first key byte first.
using DesKeyNibbles = std::array<unsigned char, 16>;

// The round keys of one direction, in the order the rounds use them. For round
// r and S-box j the 6-bit round-key chunk is split as the S-boxes are indexed:
// key16[r][j] holds its outer two bits (first and last), key32[r][j] its
// middle four.
struct KeySchedule {
  unsigned char key16[16][8] = {};
  unsigned char key32[16][8] = {};
};

// The directions MakeKey accepts.
inline constexpr int kDesDecipher = 0;
inline constexpr int kDesEncipher = 1;

}  // namespace qv

// The key row selector (g, s) picks from config's key table: the first row of
// group g when s is 0, the row of group g whose second selector is s otherwise;
// the end row (the fallback key) when g has no rows or its group has no row s.
const qv::DesKeyRow& GetDesKey(const qv::KeyConfig& config, std::int32_t g, std::int32_t s);

// The DES key made from a key row: byte i is byte config.arrangement()[i] of
// the row, each byte moved whole.
qv::DesKeyNibbles KeyDecode(const qv::KeyConfig& config, const qv::DesKeyRow& row);

// The key schedule of `key` for `direction` (kDesEncipher = 1 or
// kDesDecipher = 0, which takes the round keys in reverse order).
qv::KeySchedule MakeKey(const qv::DesKeyNibbles& key, int direction);

// Enciphers or deciphers, by the schedule's direction, the 8 bytes at `block`
// in place: the 16 rounds of DES, the first byte holding the most significant
// bits.
void DesMain(const qv::KeySchedule& schedule, unsigned char* block);

// Enciphers `length` bytes of `buffer` in place with the key selector (g, s)
// picks, block by block from the start.
//
// With `padding` equal to 1, the r bytes after the complete blocks (0 to 7) are
// followed by 8 - r bytes of the value 8 - r, that last block is enciphered too,
// and *resultLength is length - r + 8; the buffer must have room for 8 more
// bytes. Otherwise the r bytes stay as they are and *resultLength is `length`.
// A missing buffer enciphers nothing and reports 0; a missing resultLength is
// not written.
void DesEncryption(const qv::KeyConfig& config, unsigned char* buffer, std::size_t length,
                   unsigned char padding, std::size_t* resultLength, std::int32_t g,
                   std::int32_t s);

// Deciphers `buffer` in place with the key selector (g, s) picks: the block at
// the start always (so the buffer must hold at least 8 bytes, whatever
// `length`), then each further complete block within `length`; a shorter tail
// stays as it is.
//
// With `padding` equal to 1, the last byte v of the last deciphered block, when
// it is 1 to 8, ends the plain text: a zero byte is written v bytes before the
// end of that block. Nothing else about the padding is checked. A missing
// buffer deciphers nothing.
void DesDecryption(const qv::KeyConfig& config, unsigned char* buffer, std::size_t length,
                   unsigned char padding, std::int32_t g, std::int32_t s);
