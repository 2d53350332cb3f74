// String comparison, type checks and typed lookup.

#include "pdeframework/context/cf-utilities.h"

#include "pdeframework/host/unicode-text.h"

// Compares two present strings.
bool CFStringEqualTo(std::string_view a, std::string_view b, bool exact) {
  return exact ? a == b : qv::EqualIgnoringCase(a, b);
}

// Compares two strings that may be missing.
bool CFStringEqualTo(const std::string* a, const std::string* b, bool exact) {
  if (a == nullptr || b == nullptr) {
    return false;
  }
  return CFStringEqualTo(std::string_view(*a), std::string_view(*b), exact);
}

// Compares a string that may be missing with a present one.
bool CFStringEqualTo(const std::string* a, std::string_view b, bool exact) {
  return a != nullptr && CFStringEqualTo(std::string_view(*a), b, exact);
}

// Compares two values as strings.
bool CFStringEqualTo(const qv::Value& a, const qv::Value& b, bool exact) {
  return CFStringEqualTo(a.asString(), b.asString(), exact);
}

// Whether a string is missing or empty.
bool CFStringIsEmpty(const std::string* text) {
  return text == nullptr || text->empty();
}

// Whether a value is not a non-empty string.
bool CFStringIsEmpty(const qv::Value& text) {
  return CFStringIsEmpty(text.asString());
}

// Whether an object is present and of a kind.
bool CFTypeIsValid(const qv::Value& object, qv::ValueKind type) {
  return !object.isNone() && object.kind() == type;
}

// Looks a value up and checks its kind.
qv::Value CFDictionaryGetValueWithType(const qv::Value& dictionary, const qv::Value& key,
                                       int kind) {
  // 1. A present, non-empty dictionary and a present key.
  const qv::DictionaryRef table = dictionary.asDictionary();
  if (!table || table->isEmpty() || key.isNone()) {
    return qv::Value();
  }

  // 2. The value, if any.
  qv::Value value = table->get(key);
  if (value.isNone()) {
    return value;
  }

  // 3. Its kind.
  switch (kind) {
    case kCFValueKindDictionary:
      return value.isDictionary() ? value : qv::Value();
    case kCFValueKindArray:
      return value.isArray() ? value : qv::Value();
    case kCFValueKindString:
      return value.isString() ? value : qv::Value();
    case kCFValueKindURL:
      return qv::Value();
    case kCFValueKindNumber:
      return value.kind() == qv::ValueKind::Number ? value : qv::Value();
    case kCFValueKindBoolean:
      return value.kind() == qv::ValueKind::Boolean ? value : qv::Value();
    default:
      return value;
  }
}
