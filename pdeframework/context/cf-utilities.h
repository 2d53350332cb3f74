// Small helpers the framework shares: string comparison with a case rule,
// emptiness and type checks, and typed dictionary lookup.
#pragma once

#include <string>
#include <string_view>

#include "pdeframework/host/value.h"

// Value kinds for typed dictionary lookup (any other number means "anything").
inline constexpr int kCFValueKindAny = 0;
inline constexpr int kCFValueKindDictionary = 1;
inline constexpr int kCFValueKindArray = 2;
inline constexpr int kCFValueKindString = 3;
inline constexpr int kCFValueKindURL = 4;  // the value model has no URLs: never matches
inline constexpr int kCFValueKindNumber = 5;
inline constexpr int kCFValueKindBoolean = 6;

// Whether two strings are equal, exactly or ignoring letter case (Unicode case
// folding); false when either is missing.
bool CFStringEqualTo(const std::string* a, const std::string* b, bool exact);
bool CFStringEqualTo(std::string_view a, std::string_view b, bool exact);
bool CFStringEqualTo(const std::string* a, std::string_view b, bool exact);
// As above for values: false unless both are strings.
bool CFStringEqualTo(const qv::Value& a, const qv::Value& b, bool exact);

// Whether a string is missing or has length 0.
bool CFStringIsEmpty(const std::string* text);
// Whether a value is missing (None), not a string, or the empty string.
bool CFStringIsEmpty(const qv::Value& text);

// Whether the object is present and of that kind.
bool CFTypeIsValid(const qv::Value& object, qv::ValueKind type);

// The value under `key` when it is of the kind asked for (kCFValueKind...);
// None when the dictionary is missing, not a dictionary or empty, the key is
// missing, absent from it, or the value is of another kind.
qv::Value CFDictionaryGetValueWithType(const qv::Value& dictionary, const qv::Value& key, int kind);
