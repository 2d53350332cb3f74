// Remembered entries: how the security panel's entries are stored in its
// model dictionary and read back. Names and numbers are stored as MFP text,
// passwords as enciphered values; an empty entry is the empty string.
//
// A password is only ever stored enciphered: without a usable key
// configuration nothing is stored for it, never a weaker form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdeframework/host/value.h"
#include "pdeframework/table/panel-value-table.h"
#include "valuecodec/key-config.h"

namespace qv {

// How an entry row is stored.
enum class EntryKind {
  Text,      // MFP text
  Number,    // MFP text; the box number, rewritten in decimal before printing
  Password,  // enciphered value
};

// The kind of an entry row: a number when its key has entry type 3 (digits
// only), else a password when its control is a secure entry field, else text.
EntryKind EntryKindOfRow(const PanelValueTableRow& row);

// The cipher the panel enciphers its passwords with: the installation's key
// configuration and the selector pair it names; no configuration when the
// configuration is missing, unreadable or malformed.
struct EntryCipher {
  const KeyConfig* config = nullptr;
  KeySelector selector;
};

// The installation's cipher (read once per process).
EntryCipher InstallationEntryCipher();

}  // namespace qv

// Store a non-empty value under `key` as MFP text and answer true; store
// nothing for an empty value, or one that has no MFP text (not UTF-8, or
// longer than 1023 bytes), and answer false.
bool SaveEditText(const qv::DictionaryRef& dictionary, const char* key, std::string_view value);
bool SaveEditTextNumber(const qv::DictionaryRef& dictionary, const char* key,
                        std::string_view value);

// Stores a non-empty password under `key` enciphered with the cipher and
// answers true. Stores nothing and answers false for an empty password, one
// that cannot be enciphered, or when there is no configuration or either part
// of the selector is -1.
bool SaveEditTextPassword(const qv::DictionaryRef& dictionary, const char* key,
                          const qv::EntryCipher& cipher, std::string_view value);

// When the dictionary holds a string under `key`, `value` becomes what it
// decodes to (none when it does not decode: MFP text of odd length, not
// ASCII, or not UTF-8 once decoded); otherwise `value` is left alone.
void LoadEditText(const qv::DictionaryRef& dictionary, const char* key,
                  std::optional<std::string>* value);
void LoadEditTextNumber(const qv::DictionaryRef& dictionary, const char* key,
                        std::optional<std::string>* value);

// The same for an enciphered password. Only a value of the enciphered form
// (288 characters in groups "3h3l") decodes, and nothing does without a
// configuration (or with a selector part of -1); the empty string is the
// empty password.
void LoadEditTextPassword(const qv::DictionaryRef& dictionary, const char* key,
                          const qv::EntryCipher& cipher, std::optional<std::string>* value);

namespace qv {

// The string the dictionary holds under `key`; none when absent or not a string.
std::optional<std::string> StoredEntry(const DictionaryRef& dictionary, const char* key);

}  // namespace qv
