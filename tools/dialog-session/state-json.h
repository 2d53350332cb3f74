// The JSON forms of what the session's state reports: values of the print settings,
// summaries and the controls of a panel's view.
#pragma once

#include <nlohmann/json.hpp>

#include "pdeframework/controls/view.h"
#include "pdeframework/host/value.h"

namespace qv::session {

using Json = nlohmann::ordered_json;

// A value as JSON: strings, numbers, booleans and arrays as themselves, None as
// null, data as a base64 string, dictionaries as objects in their own order.
// A dictionary key that is not a string is shown as its JSON text in square
// brackets ("[42]", "[true]"). Nesting deeper than 64 levels shows as null.
Json ValueToJson(const qv::Value& value);

// Bytes as base64 (RFC 4648, with padding).
std::string Base64(const qv::Data& bytes);

// The controls of a view by field name, in interface-file order (views and
// unnamed controls left out): pop-ups, check boxes, entry fields and labels
// with what a user sees of each.
Json ControlsToJson(const qv::View* view);

// A summary dictionary as {"order": [...], "entries": {...}}: the order is the
// "Summary Display Order" array (null when missing), the entries every other
// entry.
Json SummaryToJson(const qv::DictionaryRef& summary);

}  // namespace qv::session
