// The entry table and its accessors.

#include "panels/security/edit-info-table.h"

#include <cstring>

const EditInfTableRow myEditInfTable[] = {
    {"talverin.printers.770.secureName", kEditTextTypeAscii, 8, 0, 1},
    {"talverin.printers.770.secureKey", kEditTextTypeAscii, 8, 1, 0},
    {"talverin.printers.770.boxFileName", kEditTextTypeWide, 30, 0, 0},
    {"talverin.printers.770.boxNumber", kEditTextTypeNumeric, 9, 0, 1},
    {"talverin.printers.770.userName", kEditTextTypeWide, 64, 0, 1},
    {"talverin.printers.770.userKey", kEditTextTypeAscii, 32, 1, 0},
    {"talverin.printers.770.sectionName", kEditTextTypeAscii, 8, 0, 1},
    {"talverin.printers.770.sectionKey", kEditTextTypeAscii, 8, 1, 0},
    {nullptr, 0, 0, 0, 0},
};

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

// The entry type of a key.
std::int32_t GetEditTextType(const char* key) {
  const EditInfTableRow* row = GetEditInfRow(key);
  return row != nullptr ? row->type : kEditTextTypeWide;
}

// The maximum width of a key.
std::int32_t GetEditTextMaxLength(const char* key) {
  const EditInfTableRow* row = GetEditInfRow(key);
  return row != nullptr ? row->maxLength : 0;
}

// Whether a key is a password entry.
bool IsEditTextPassword(const char* key) {
  const EditInfTableRow* row = GetEditInfRow(key);
  return row != nullptr && row->password == 1;
}

// Whether a key is a required entry.
bool IsEditTextRequired(const char* key) {
  const EditInfTableRow* row = GetEditInfRow(key);
  return row != nullptr && row->required == 1;
}
