// The security panel's entry table: for each entry (named by its
// print-settings key) the characters it allows, its maximum width in width
// units, and whether it is a password and whether it is required.
#pragma once

#include <cstdint>

namespace qv {

// Entry types: the characters an entry allows.
inline constexpr std::int32_t kEditTextTypeWide = 0;          // any but " + ^
inline constexpr std::int32_t kEditTextTypeAscii = 1;         // printable ASCII but " + ^
inline constexpr std::int32_t kEditTextTypeAlphaNumeric = 2;  // 0-9, A-Z, a-z
inline constexpr std::int32_t kEditTextTypeNumeric = 3;       // 0-9

// One row of the entry table.
struct EditInfTableRow {
  const char* key;         // the print-settings key; null in the end row
  std::int32_t type;       // one of the entry types
  std::int32_t maxLength;  // the maximum width in width units
  std::uint8_t password;   // 1: a password entry
  std::uint8_t required;   // 1: the input checks require it when its field is enabled
};

}  // namespace qv

// The eight entries in panel order, ended by a row without key.
extern const qv::EditInfTableRow myEditInfTable[];

namespace qv {

// The row of `key`; null for a key that is not in the table (or none).
const EditInfTableRow* GetEditInfRow(const char* key);

}  // namespace qv

// The accessors answer type 0, width 0, not a password and not required for a
// key that is not in the table.
std::int32_t GetEditTextType(const char* key);
std::int32_t GetEditTextMaxLength(const char* key);
bool IsEditTextPassword(const char* key);
bool IsEditTextRequired(const char* key);
