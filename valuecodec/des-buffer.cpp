// Enciphering and deciphering byte buffers block by block, with the padding
// rule of the last block.

#include "valuecodec/des.h"

namespace {

constexpr std::size_t kBlockSize = 8;

// The key schedule for selector (g, s) in `direction`.
qv::KeySchedule ScheduleFor(const qv::KeyConfig& config, std::int32_t g, std::int32_t s,
                            int direction) {
  return MakeKey(KeyDecode(config, GetDesKey(config, g, s)), direction);
}

}  // namespace

void DesEncryption(const qv::KeyConfig& config, unsigned char* buffer, std::size_t length,
                   unsigned char padding, std::size_t* resultLength, std::int32_t g,
                   std::int32_t s) {
  if (buffer == nullptr) {
    if (resultLength != nullptr) {
      *resultLength = 0;
    }
    return;
  }

  // 1. Look up and arrange the key, and build the enciphering schedule.
  const qv::KeySchedule schedule = ScheduleFor(config, g, s, qv::kDesEncipher);

  // 2. Encipher every complete block from the start.
  const std::size_t whole = length - length % kBlockSize;
  for (std::size_t at = 0; at < whole; at += kBlockSize) {
    DesMain(schedule, buffer + at);
  }

  // 3. With padding, fill the last block with its own count of missing bytes
  //    (a whole block of 8 when nothing remains) and encipher it as well.
  std::size_t reported = length;
  if (padding == 1) {
    const std::size_t remaining = length - whole;
    const auto fill = static_cast<unsigned char>(kBlockSize - remaining);
    for (std::size_t i = remaining; i < kBlockSize; ++i) {
      buffer[whole + i] = fill;
    }
    DesMain(schedule, buffer + whole);
    reported = whole + kBlockSize;
  }
  if (resultLength != nullptr) {
    *resultLength = reported;
  }
}

void DesDecryption(const qv::KeyConfig& config, unsigned char* buffer, std::size_t length,
                   unsigned char padding, std::int32_t g, std::int32_t s) {
  if (buffer == nullptr) {
    return;
  }

  // 1. Look up and arrange the key, and build the deciphering schedule.
  const qv::KeySchedule schedule = ScheduleFor(config, g, s, qv::kDesDecipher);

  // 2. Decipher the first block always, then every further complete block.
  std::size_t end = kBlockSize;
  DesMain(schedule, buffer);
  while (length >= end + kBlockSize) {
    DesMain(schedule, buffer + end);
    end += kBlockSize;
  }

  // 3. With padding, the last deciphered byte (1 to 8) says where the plain
  //    text ends.
  if (padding == 1) {
    const unsigned char count = buffer[end - 1];
    if (count >= 1 && count <= kBlockSize) {
      buffer[end - count] = '\0';
    }
  }
}
