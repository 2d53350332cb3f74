// Storing and reading the security panel's entries.

#include "panels/security/remembered-entries.h"

#include "panels/security/edit-info-table.h"
#include "pdeframework/context/system-log.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"

namespace {

// Whether the cipher can encipher and decipher.
bool CipherUsable(const qv::EntryCipher& cipher) {
  return cipher.config != nullptr && cipher.selector.group != qv::kKeyTableEnd &&
         cipher.selector.second != qv::kKeyTableEnd;
}

// Stores the MFP text of a non-empty value.
bool SaveEncoded(const qv::DictionaryRef& dictionary, const char* key, std::string_view value) {
  if (!dictionary || key == nullptr || value.empty()) {
    return false;
  }
  const std::optional<std::string> encoded = QVCFStringEncode(value);
  if (!encoded) {
    return false;
  }
  return dictionary->set(std::string(key), *encoded);
}

// Decodes the MFP text stored under a key. Text of odd length is malformed
// (the panel never writes it) and does not decode.
void LoadEncoded(const qv::DictionaryRef& dictionary, const char* key,
                 std::optional<std::string>* value) {
  if (value == nullptr) {
    return;
  }
  if (const std::optional<std::string> stored = qv::StoredEntry(dictionary, key)) {
    *value = stored->size() % 2 == 0 ? QVCFStringDecode(*stored) : std::nullopt;
  }
}

// Whether a stored password has the form of every enciphered value: 288
// characters, each pair a "3" and a hexadecimal digit. Anything else (a value
// of another length, bad hexadecimal) was not made by the panel and does not
// decode.
bool HasEncipheredForm(std::string_view text) {
  if (text.size() != qv::kEncipheredValueLength) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (text[i] != '3' || qv::HexDigitValue(text[i + 1]) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace qv {

// The kind of an entry row.
EntryKind EntryKindOfRow(const PanelValueTableRow& row) {
  if (GetEditTextType(row.key) == kEditTextTypeNumeric) {
    return EntryKind::Number;
  }
  if (row.control != nullptr && row.control->kind() == ControlKind::SecureTextField) {
    return EntryKind::Password;
  }
  return EntryKind::Text;
}

// The installation's key configuration and selector. The configuration is
// read once, and a failure goes to the dialog's system log, where the host
// and the support staff see it (the message names the file, never a key).
EntryCipher InstallationEntryCipher() {
  static KeyConfigSource source(KeyConfigPath(),
                                [](const std::string& message) { NSLog("%s", message.c_str()); });
  static const KeyConfig* const config = source.get();
  EntryCipher cipher;
  cipher.config = config;
  if (cipher.config != nullptr) {
    cipher.selector = cipher.config->selector();
  }
  return cipher;
}

}  // namespace qv

// A text entry.
bool SaveEditText(const qv::DictionaryRef& dictionary, const char* key, std::string_view value) {
  return SaveEncoded(dictionary, key, value);
}

// The number entry.
bool SaveEditTextNumber(const qv::DictionaryRef& dictionary, const char* key,
                        std::string_view value) {
  return SaveEncoded(dictionary, key, value);
}

// A password entry: enciphered, or not at all.
bool SaveEditTextPassword(const qv::DictionaryRef& dictionary, const char* key,
                          const qv::EntryCipher& cipher, std::string_view value) {
  if (!dictionary || key == nullptr || value.empty() || !CipherUsable(cipher)) {
    return false;
  }
  const std::optional<std::string> enciphered = QVCFStringEncodeWithEncrypt(
      *cipher.config, value, cipher.selector.group, cipher.selector.second);
  if (!enciphered) {
    return false;
  }
  return dictionary->set(std::string(key), *enciphered);
}

// A text entry.
void LoadEditText(const qv::DictionaryRef& dictionary, const char* key,
                  std::optional<std::string>* value) {
  LoadEncoded(dictionary, key, value);
}

// The number entry.
void LoadEditTextNumber(const qv::DictionaryRef& dictionary, const char* key,
                        std::optional<std::string>* value) {
  LoadEncoded(dictionary, key, value);
}

// A password entry.
void LoadEditTextPassword(const qv::DictionaryRef& dictionary, const char* key,
                          const qv::EntryCipher& cipher, std::optional<std::string>* value) {
  if (value == nullptr) {
    return;
  }
  const std::optional<std::string> stored = qv::StoredEntry(dictionary, key);
  if (!stored) {
    return;
  }
  if (stored->empty()) {
    *value = std::string();
    return;
  }
  if (!CipherUsable(cipher) || !HasEncipheredForm(*stored)) {
    *value = std::nullopt;
    return;
  }
  *value = QVCFStringDecodeWithDecrypt(*cipher.config, *stored, cipher.selector.group,
                                       cipher.selector.second);
}

namespace qv {

// A stored string.
std::optional<std::string> StoredEntry(const DictionaryRef& dictionary, const char* key) {
  if (!dictionary || key == nullptr) {
    return std::nullopt;
  }
  return dictionary->get(std::string(key)).stringValue();
}

}  // namespace qv
