// The entry table and its accessors.

#include "panels/security/edit-info-table.h"

#include <cstring>

const qv::EditInfTableRow myEditInfTable[] = {
    {"talverin.printers.770.secureName", qv::kEditTextTypeAscii, 8, 0, 1},
    {"talverin.printers.770.secureKey", qv::kEditTextTypeAscii, 8, 1, 0},
    {"talverin.printers.770.boxFileName", qv::kEditTextTypeWide, 30, 0, 0},
    {"talverin.printers.770.boxNumber", qv::kEditTextTypeNumeric, 9, 0, 1},
    {"talverin.printers.770.userName", qv::kEditTextTypeWide, 64, 0, 1},
    {"talverin.printers.770.userKey", qv::kEditTextTypeAscii, 32, 1, 0},
    {"talverin.printers.770.sectionName", qv::kEditTextTypeAscii, 8, 0, 1},
    {"talverin.printers.770.sectionKey", qv::kEditTextTypeAscii, 8, 1, 0},
    {nullptr, 0, 0, 0, 0},
};

namespace qv {

// Looks a key up in the table.
const EditInfTableRow* GetEditInfRow(const char* key) {
  if (key == nullptr) {
    return nullptr;
  }
  for (const EditInfTableRow* row = myEditInfTable; row->key != nullptr; ++row) {
    if (std::strcmp(row->key, key) == 0) {
      return row;
    }
  }
  return nullptr;
}

}  // namespace qv

// The entry type of a key.
std::int32_t GetEditTextType(const char* key) {
  const qv::EditInfTableRow* row = qv::GetEditInfRow(key);
  return row != nullptr ? row->type : qv::kEditTextTypeWide;
}

// The maximum width of a key.
std::int32_t GetEditTextMaxLength(const char* key) {
  const qv::EditInfTableRow* row = qv::GetEditInfRow(key);
  return row != nullptr ? row->maxLength : 0;
}

// Whether a key is a password entry.
bool IsEditTextPassword(const char* key) {
  const qv::EditInfTableRow* row = qv::GetEditInfRow(key);
  return row != nullptr && row->password == 1;
}

// Whether a key is a required entry.
bool IsEditTextRequired(const char* key) {
  const qv::EditInfTableRow* row = qv::GetEditInfRow(key);
  return row != nullptr && row->required == 1;
}
