// The field editor's view of its field.

#include "pdeframework/controls/text-field.h"

namespace qv {

// The text being edited.
std::string FieldEditor::string() const {
  return field_.stringValue();
}

// The selection in the text being edited.
TextRange FieldEditor::selectedRange() const {
  return field_.selectedRange();
}

}  // namespace qv
