// JSON forms of values, summaries and controls.

#include "tools/dialog-session/state-json.h"

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"

namespace qv::session {

namespace {

// Builds the JSON that the session's state shows: setting values, summaries and the controls of a
// view. Values go through one recursive function that carries its nesting depth; ValueToJson
// starts it at 0, and SummaryToJson calls that for its order and its entries. ControlsToJson walks
// a view's controls and casts each by its kind, with a pop-up's items built apart. No state is
// kept between calls, and a missing view or summary gives an empty form instead of an error.
constexpr int kMaxDepth = 64;
constexpr const char* kSummaryDisplayOrder = "Summary Display Order";

// A value at a nesting depth.
Json ValueToJsonAt(const qv::Value& value, int depth) {
  // The root is at depth 0, so a value at depth 64 is still converted and one at 65 becomes null.
  // Items and keys both come back here with depth + 1, which bounds the recursion for both.
  if (depth > kMaxDepth) {
    return nullptr;
  }
  switch (value.kind()) {
    case qv::ValueKind::None:
      return nullptr;
    case qv::ValueKind::String:
      return *value.asString();
    case qv::ValueKind::Number: {
      const qv::Number& number = *value.asNumber();
      // An integer keeps its own JSON type, so 3 is written as 3; passed as a double it would be
      // written as 3.0.
      if (number.isInteger) {
        return number.integer;
      }
      return number.real;
    }
    case qv::ValueKind::Boolean:
      return *value.asBoolean();
    case qv::ValueKind::Data:
      return Base64(*value.asData());
    case qv::ValueKind::Array: {
      Json array = Json::array();
      for (const qv::Value& item : value.asArray()->items()) {
        array.push_back(ValueToJsonAt(item, depth + 1));
      }
      return array;
    }
    case qv::ValueKind::Dictionary: {
      Json object = Json::object();
      for (const auto& [key, item] : value.asDictionary()->entries()) {
        // JSON names must be strings, so another key is dumped to text first: the integer 42 gives
        // "[42]". The replace handler puts a substitute character for invalid UTF-8, where the
        // default handler would throw.
        const std::string name =
            key.isString() ? *key.asString()
                           : "[" +
                                 ValueToJsonAt(key, depth + 1)
                                     .dump(-1, ' ', false, Json::error_handler_t::replace) +
                                 "]";
        object[name] = ValueToJsonAt(item, depth + 1);
      }
      return object;
    }
  }
  // Reached only when the kind matches none of the cases.
  return nullptr;
}

// The number of characters (code points) of a UTF-8 text.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    // A UTF-8 continuation byte has the bits 10xxxxxx, so masking with 0xC0 leaves 0x80; the other
    // bytes start a character and are counted. "é" is the two bytes C3 A9 and counts as 1.
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// A pop-up: its state and items.
Json PopUpToJson(const qv::PopUpButton& popUp) {
  Json items = Json::array();
  for (int i = 0; i < popUp.numberOfItems(); ++i) {
    const qv::MenuItem* item = popUp.itemAtIndex(i);
    Json entry;
    entry["title"] = item->title();
    entry["choice"] = item->representedObject() ? Json(*item->representedObject()) : Json(nullptr);
    entry["enabled"] = item->isEnabled();
    items.push_back(std::move(entry));
  }
  Json json;
  json["enabled"] = popUp.isEnabled();
  json["hidden"] = !popUp.isShown();
  // A negative index means that nothing is selected, which is shown as null and not as a number.
  json["selected"] =
      popUp.indexOfSelectedItem() >= 0 ? Json(popUp.indexOfSelectedItem()) : Json(nullptr);
  json["items"] = std::move(items);
  return json;
}

}  // namespace

// A value as JSON.
Json ValueToJson(const qv::Value& value) {
  return ValueToJsonAt(value, 0);
}

// Base64 with padding.
std::string Base64(const qv::Data& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t i = 0;
  // The bound is written as i + 2 because the size is unsigned: size() - 2 would wrap round to a
  // huge number for an empty or one-byte input. After the loop i stands at the zero, one or two
  // bytes left over.
  for (; i + 2 < bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit indexes from the top. The bytes 1, 2, 3 give
    // 0x010203, the indexes 0, 16, 8, 3 and the text "AQID".
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  // One byte left fills two characters, its last two bits padded with zeros: 0xFF gives the
  // indexes 63 and 48, so "/w==". With nothing left neither branch runs, so empty input gives
  // empty text.
  if (i + 1 == bytes.size()) {
    const unsigned group = bytes[i] << 16;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += "==";
  } else if (i + 2 == bytes.size()) {
    // Two bytes left fill three characters: 0xFF 0xFF gives the indexes 63, 63 and 60, so "//8=".
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += '=';
  }
  return text;
}

// The controls of a view.
//
// Controls loaded from interface files are the headless widgets, so the kind
// tells the class.
Json ControlsToJson(const qv::View* view) {
  Json controls = Json::object();
  if (view == nullptr) {
    return controls;
  }
  for (const qv::Control* control : view->allControls()) {
    // The name becomes the JSON key, so a control without one cannot be listed, and of several
    // with the same name the first is kept.
    if (control->name().empty() || controls.contains(control->name())) {
      continue;
    }
    Json json;
    switch (control->kind()) {
      case qv::ControlKind::View:
        // This continues the loop over the controls, not the switch, so a plain view gets no
        // entry; a break would add a null one.
        continue;
      case qv::ControlKind::PopUpButton:
        json = PopUpToJson(static_cast<const qv::PopUpButton&>(*control));
        break;
      case qv::ControlKind::CheckBox: {
        const auto& box = static_cast<const qv::CheckBox&>(*control);
        json["enabled"] = box.isEnabled();
        json["hidden"] = !box.isShown();
        json["title"] = box.title();
        json["state"] = box.state();
        break;
      }
      case qv::ControlKind::TextField:
      case qv::ControlKind::SecureTextField: {
        const auto& field = static_cast<const qv::TextField&>(*control);
        json["enabled"] = field.isEnabled();
        json["hidden"] = !field.isShown();
        json["secure"] = field.isSecure();
        // The content of a secure field must not reach the state, so its text is null and only its
        // length is told, in characters and not in bytes.
        if (field.isSecure()) {
          json["text"] = nullptr;
          json["length"] = CharacterCount(field.stringValue());
        } else {
          json["text"] = field.stringValue();
        }
        break;
      }
      case qv::ControlKind::StaticText: {
        // Labels are read through the text field class too, but report only text and colour.
        const auto& label = static_cast<const qv::TextField&>(*control);
        json["text"] = label.stringValue();
        json["color"] = label.textColor() == qv::TextColor::Gray ? "gray" : "black";
        break;
      }
    }
    controls[control->name()] = std::move(json);
  }
  return controls;
}

// A summary's order and entries.
Json SummaryToJson(const qv::DictionaryRef& summary) {
  Json json;
  // Both members are set before the null check, so that a missing summary has the same shape as an
  // empty one.
  json["order"] = nullptr;
  json["entries"] = Json::object();
  if (!summary) {
    return json;
  }
  for (const auto& [key, value] : summary->entries()) {
    if (key.isString() && *key.asString() == kSummaryDisplayOrder) {
      json["order"] = ValueToJson(value);
    } else {
      // Keys are named as in ValueToJsonAt, so a key looks the same here as in a nested
      // dictionary.
      const std::string name =
          key.isString()
              ? *key.asString()
              : "[" + ValueToJson(key).dump(-1, ' ', false, Json::error_handler_t::replace) + "]";
      json["entries"][name] = ValueToJson(value);
    }
  }
  return json;
}

}  // namespace qv::session
