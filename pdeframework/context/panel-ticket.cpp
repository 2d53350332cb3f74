// Panel value table rows to and from the model dictionary.

#include "pdeframework/context/panel-ticket.h"

#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/host/unicode-text.h"

namespace {

// A row's key as a string, read as ASCII; none for static texts, rows
// without key, and keys that are not ASCII.
std::optional<std::string> RowKey(const PanelValueTableRow& row) {
  if (row.itemKind == PanelItemStaticText || row.key == nullptr) {
    return std::nullopt;
  }
  return qv::DecodeText(row.key, qv::TextEncoding::ASCII);
}

}  // namespace

// Writes the rows' values.
void ticketWritePrintSettings(const PanelValueTableRow* table, PMPrintSettings settings,
                              PMPrintSession session, std::string_view modelKey) {
  if (table == nullptr) {
    return;
  }
  const qv::DictionaryRef model = ticketGetModelDictionary(settings, session, modelKey);
  if (!model) {
    return;
  }
  for (const PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    const std::optional<std::string> key = RowKey(*row);
    if (key && row->value) {
      model->set(*key, *row->value);
    }
  }
}

// Reads the rows' values.
void ticketGetPrintSettings(PanelValueTableRow* table, PMPrintSettings settings,
                            PMPrintSession session, std::string_view modelKey) {
  if (table == nullptr) {
    return;
  }
  const qv::DictionaryRef model = ticketGetModelDictionary(settings, session, modelKey);
  if (!model) {
    return;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    const std::optional<std::string> key = RowKey(*row);
    if (!key) {
      continue;
    }
    const qv::Value stored = model->get(*key);
    if (const std::string* text = stored.asString()) {
      row->value = *text;
    }
  }
}
