// The installation's key configuration of the entry cipher: the key table, the
// fallback key, the key arrangement and the key selector the security panel
// passes.
//
// None of these are written in the program. They are read from a text file, by
// default /etc/talverin/qv-cipher.conf (the build's QV_KEY_CONFIG_PATH) or the
// file named by the environment variable QV_CIPHER_CONFIG, one statement a
// line, "#" starting a comment:
//
//   key G S HHHHHHHHHHHHHHHH      a key-table row: first and second selector
//                                 (signed decimal) and 8 key bytes in hexadecimal
//   fallback HHHHHHHHHHHHHHHH     the key of the table's end row
//   arrangement P0 P1 ... P7      byte i of the DES key is byte Pi of the row
//   selector G S                  the pair the security panel passes
//
// A file that is missing, unreadable or malformed leaves the cipher unavailable;
// nothing then falls back to a weaker form of the passwords.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the installation's key configuration lives unless QV_CIPHER_CONFIG names
// another file: the path the build was configured with (QV_KEY_CONFIG_PATH).
#ifndef QV_KEY_CONFIG_PATH
#define QV_KEY_CONFIG_PATH "/etc/talverin/qv-cipher.conf"
#endif

namespace qv {

inline constexpr char kDefaultKeyConfigPath[] = QV_KEY_CONFIG_PATH;

// The first selector of the key table's end row; no other row may carry it.
inline constexpr std::int32_t kKeyTableEnd = -1;

// The 8 bytes of one key-table row, in the order the configuration lists them.
using DesKey = std::array<unsigned char, 8>;

// One row of the key table `DesKeyTb`.
struct DesKeyRow {
  std::int32_t first = 0;   // the group the row belongs to
  std::int32_t second = 0;  // the row's selector within its group
  DesKey key{};
};

// The pair of selectors that picks a key row.
struct KeySelector {
  std::int32_t group = 0;
  std::int32_t second = 0;
};

// A complete key configuration.
//
// Invariant: the key table ends with exactly one end row (first selector -1)
// holding the fallback key, no other row has -1 as first selector, the
// arrangement is a permutation of 0 to 7 and neither part of the selector is -1.
// Only ParseKeyConfig makes one, so every KeyConfig in the program holds it.
class KeyConfig {
 public:
  // The key table in configuration order, its end row last.
  const std::vector<DesKeyRow>& DesKeyTb() const { return table_; }
  // Byte i of the DES key is byte arrangement()[i] of the selected row.
  const std::array<unsigned char, 8>& arrangement() const { return arrangement_; }
  // The selector pair the security panel enciphers its passwords with.
  KeySelector selector() const { return selector_; }

 private:
  friend struct KeyConfigParser;
  KeyConfig() = default;

  std::vector<DesKeyRow> table_;
  std::array<unsigned char, 8> arrangement_{};
  KeySelector selector_;
};

// The outcome of reading a key configuration: the configuration, or a message
// saying what is wrong (naming the line when one line is at fault). The
// message never repeats the file's values, since they may be keys.
struct KeyConfigResult {
  std::optional<KeyConfig> config;
  std::string error;
};

// Reads a key configuration from its text.
KeyConfigResult ParseKeyConfig(std::string_view text);

// Reads the key configuration file at `path`. A file that cannot be opened or
// read, that is not a regular file (a FIFO or a device is never waited on) or
// is larger than 64 KiB, or whose text is malformed, gives an error that
// starts with the path.
KeyConfigResult LoadKeyConfig(const std::string& path);

// The path of the installation's key configuration: QV_CIPHER_CONFIG when it is
// set and not empty, otherwise kDefaultKeyConfigPath.
std::string KeyConfigPath();

// Reads a key configuration file on first use and keeps it.
//
// Invariant: the file is read at most once; a failure is reported exactly once,
// through the `report` function given at construction, and the source then
// stays unavailable. One source is used from one thread at a time.
class KeyConfigSource {
 public:
  using Report = std::function<void(const std::string& message)>;

  KeyConfigSource(std::string path, Report report);

  // The configuration, or nullptr when the file could not be used.
  const KeyConfig* get();

 private:
  std::string path_;
  Report report_;
  bool loaded_ = false;
  std::optional<KeyConfig> config_;
};

// The installation's key configuration, read once per process from
// KeyConfigPath(). Returns nullptr when it is missing, unreadable or
// malformed; the first such call writes one message to the system log. Safe to
// call from any thread.
const KeyConfig* InstallationKeyConfig();

// The selector pair the security panel passes, from the installation's key
// configuration; none when the cipher is unavailable. A caller without a
// selector stores no password at all rather than a weaker form of it.
std::optional<KeySelector> CipherSelector();

}  // namespace qv
