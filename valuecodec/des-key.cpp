// Selecting a key row and arranging it into the DES key.

#include "valuecodec/des.h"

const qv::DesKeyRow& GetDesKey(const qv::KeyConfig& config, std::int32_t g, std::int32_t s) {
  const std::vector<qv::DesKeyRow>& table = config.DesKeyTb();

  // 1. Count the rows before the end row, which holds the fallback key.
  std::size_t count = 0;
  while (table[count].first != qv::kKeyTableEnd) {
    ++count;
  }
  const qv::DesKeyRow& fallback = table[count];

  // 2. Find the first row of group g.
  std::size_t row = 0;
  while (row < count && table[row].first != g) {
    ++row;
  }
  if (row == count) {
    return fallback;
  }

  // 3. A second selector of 0 takes the group's first row.
  if (s == 0) {
    return table[row];
  }

  // 4. Otherwise the group's row with that second selector, or the fallback key
  //    (not the group's first key) when the group has none.
  for (; row < count && table[row].first == g; ++row) {
    if (table[row].second == s) {
      return table[row];
    }
  }
  return fallback;
}

qv::DesKeyNibbles KeyDecode(const qv::KeyConfig& config, const qv::DesKeyRow& row) {
  qv::DesKeyNibbles key{};
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char byte = row.key[config.arrangement()[i]];
    key[2 * i] = static_cast<unsigned char>(byte >> 4);
    key[2 * i + 1] = static_cast<unsigned char>(byte & 0x0F);
  }
  return key;
}
