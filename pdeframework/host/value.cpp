// The value model: scalars by value, containers by shared reference.

#include "pdeframework/host/value.h"

#include <cmath>
#include <limits>

namespace qv {

// Numbers are equal when they denote the same quantity, integer or real.
bool Number::operator==(const Number& other) const {
  if (isInteger && other.isInteger) {
    return integer == other.integer;
  }
  const double left = isInteger ? static_cast<double>(integer) : real;
  const double right = other.isInteger ? static_cast<double>(other.integer) : other.real;
  return left == right;
}

// Makes a string value from a C string; a null pointer gives None.
Value::Value(const char* text) {
  if (text != nullptr) {
    held_ = std::string(text);
  }
}

// Makes a string value.
Value::Value(std::string text) : held_(std::move(text)) {}

// Makes a string value from a view.
Value::Value(std::string_view text) : held_(std::string(text)) {}

// Holds a reference to an array; a null reference gives None.
Value::Value(ArrayRef array) {
  if (array) {
    held_ = std::move(array);
  }
}

// Holds a reference to a dictionary; a null reference gives None.
Value::Value(DictionaryRef dictionary) {
  if (dictionary) {
    held_ = std::move(dictionary);
  }
}

// Makes an integer number.
Value Value::integer(std::int64_t number) {
  Value value;
  value.held_ = Number{true, number, static_cast<double>(number)};
  return value;
}

// Makes a real number.
Value Value::real(double number) {
  Value value;
  value.held_ = Number{false, 0, number};
  return value;
}

// Makes a boolean.
Value Value::boolean(bool flag) {
  Value value;
  value.held_ = flag;
  return value;
}

// Makes a data block.
Value Value::data(Data bytes) {
  Value value;
  value.held_ = std::move(bytes);
  return value;
}

// The kind of what is held.
ValueKind Value::kind() const {
  switch (held_.index()) {
    case 1:
      return ValueKind::String;
    case 2:
      return ValueKind::Number;
    case 3:
      return ValueKind::Boolean;
    case 4:
      return ValueKind::Data;
    case 5:
      return ValueKind::Array;
    case 6:
      return ValueKind::Dictionary;
    default:
      return ValueKind::None;
  }
}

// The held string, or null.
const std::string* Value::asString() const& {
  return std::get_if<std::string>(&held_);
}

// The held number, or null.
const Number* Value::asNumber() const& {
  return std::get_if<Number>(&held_);
}

// The held boolean, or null.
const bool* Value::asBoolean() const& {
  return std::get_if<bool>(&held_);
}

// The held data, or null.
const Data* Value::asData() const& {
  return std::get_if<Data>(&held_);
}

// A copy of the held string, or none.
std::optional<std::string> Value::stringValue() const {
  const std::string* text = asString();
  return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

// A copy of the held boolean, or none.
std::optional<bool> Value::booleanValue() const {
  const bool* flag = asBoolean();
  return flag != nullptr ? std::optional<bool>(*flag) : std::nullopt;
}

// The held array reference, or null.
ArrayRef Value::asArray() const {
  const auto* array = std::get_if<ArrayRef>(&held_);
  return array != nullptr ? *array : nullptr;
}

// The held dictionary reference, or null.
DictionaryRef Value::asDictionary() const {
  const auto* dictionary = std::get_if<DictionaryRef>(&held_);
  return dictionary != nullptr ? *dictionary : nullptr;
}

// A number as a 32-bit integer, truncated and clamped; none for other kinds
// and for a real that is not a number.
std::optional<std::int32_t> Value::int32Value() const {
  const Number* number = asNumber();
  if (number == nullptr) {
    return std::nullopt;
  }
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (number->isInteger) {
    if (number->integer < kMin) {
      return kMin;
    }
    if (number->integer > kMax) {
      return kMax;
    }
    return static_cast<std::int32_t>(number->integer);
  }
  if (std::isnan(number->real)) {
    return std::nullopt;
  }
  if (number->real <= static_cast<double>(kMin)) {
    return kMin;
  }
  if (number->real >= static_cast<double>(kMax)) {
    return kMax;
  }
  return static_cast<std::int32_t>(number->real);
}

// A number as a double; none for other kinds.
std::optional<double> Value::doubleValue() const {
  const Number* number = asNumber();
  if (number == nullptr) {
    return std::nullopt;
  }
  return number->isInteger ? static_cast<double>(number->integer) : number->real;
}

// Identity for containers, equality for scalars.
bool Value::isSameObject(const Value& other) const {
  if (kind() != other.kind()) {
    return false;
  }
  if (isArray()) {
    return asArray() == other.asArray();
  }
  if (isDictionary()) {
    return asDictionary() == other.asDictionary();
  }
  return *this == other;
}

// Deep equality; dictionaries compare as sets of entries.
bool Value::operator==(const Value& other) const {
  if (kind() != other.kind()) {
    return false;
  }
  switch (kind()) {
    case ValueKind::None:
      return true;
    case ValueKind::String:
      return *asString() == *other.asString();
    case ValueKind::Number:
      return *asNumber() == *other.asNumber();
    case ValueKind::Boolean:
      return *asBoolean() == *other.asBoolean();
    case ValueKind::Data:
      return *asData() == *other.asData();
    case ValueKind::Array: {
      const ArrayRef left = asArray();
      const ArrayRef right = other.asArray();
      return left == right || left->items() == right->items();
    }
    case ValueKind::Dictionary: {
      const DictionaryRef left = asDictionary();
      const DictionaryRef right = other.asDictionary();
      if (left == right) {
        return true;
      }
      if (left->count() != right->count()) {
        return false;
      }
      for (const auto& [key, value] : left->entries()) {
        if (!right->contains(key) || !(right->get(key) == value)) {
          return false;
        }
      }
      return true;
    }
  }
  return false;
}

// A new empty array.
ArrayRef Array::create(bool isMutable) {
  return ArrayRef(new Array(isMutable));
}

// The value at `index`, or None when out of range.
Value Array::at(std::size_t index) const {
  return index < items_.size() ? items_[index] : Value();
}

// Appends a value at the end.
bool Array::append(Value value) {
  if (!mutable_ || value.asArray().get() == this) {
    return false;
  }
  items_.push_back(std::move(value));
  return true;
}

// Replaces the value at `index`.
bool Array::set(std::size_t index, Value value) {
  if (!mutable_ || index >= items_.size() || value.asArray().get() == this) {
    return false;
  }
  items_[index] = std::move(value);
  return true;
}

// Removes the value at `index`.
bool Array::removeAt(std::size_t index) {
  if (!mutable_ || index >= items_.size()) {
    return false;
  }
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

namespace {

// A deep copy of one value: new containers, same scalars.
Value DeepCopyValue(const Value& value, bool isMutable) {
  if (const ArrayRef array = value.asArray()) {
    return array->deepCopy(isMutable);
  }
  if (const DictionaryRef dictionary = value.asDictionary()) {
    return dictionary->deepCopy(isMutable);
  }
  return value;
}

}  // namespace

// A deep copy of the array.
ArrayRef Array::deepCopy(bool isMutable) const {
  ArrayRef copy(new Array(true));
  for (const Value& item : items_) {
    copy->items_.push_back(DeepCopyValue(item, isMutable));
  }
  copy->mutable_ = isMutable;
  return copy;
}

// A new empty dictionary.
DictionaryRef Dictionary::create(bool isMutable) {
  return DictionaryRef(new Dictionary(isMutable));
}

// The position of the entry with an equal key, or count() when there is none.
std::size_t Dictionary::indexOf(const Value& key) const {
  if (const std::string* text = key.asString()) {
    const auto found = stringIndex_.find(*text);
    return found != stringIndex_.end() ? found->second : entries_.size();
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) {
      return i;
    }
  }
  return entries_.size();
}

// The value under `key`, or None.
Value Dictionary::get(const Value& key) const {
  const std::size_t index = indexOf(key);
  return index < entries_.size() ? entries_[index].second : Value();
}

// Whether an entry has an equal key.
bool Dictionary::contains(const Value& key) const {
  return indexOf(key) < entries_.size();
}

// Stores a value under a key, keeping the entry's place when it exists.
bool Dictionary::set(const Value& key, Value value) {
  if (!mutable_ || key.isNone() || value.asDictionary().get() == this) {
    return false;
  }
  const std::size_t index = indexOf(key);
  if (value.isNone()) {
    if (index < entries_.size()) {
      eraseAt(index);
    }
    return true;
  }
  if (index < entries_.size()) {
    entries_[index].second = std::move(value);
  } else {
    if (const std::string* text = key.asString()) {
      stringIndex_.emplace(*text, entries_.size());
    }
    entries_.emplace_back(key, std::move(value));
  }
  return true;
}

// Removes the entry at `index` and moves the positions after it up.
void Dictionary::eraseAt(std::size_t index) {
  if (const std::string* text = entries_[index].first.asString()) {
    stringIndex_.erase(*text);
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  for (std::size_t i = index; i < entries_.size(); ++i) {
    if (const std::string* text = entries_[i].first.asString()) {
      stringIndex_[*text] = i;
    }
  }
}

// Removes the entry under a key.
bool Dictionary::remove(const Value& key) {
  const std::size_t index = indexOf(key);
  if (!mutable_ || index >= entries_.size()) {
    return false;
  }
  eraseAt(index);
  return true;
}

bool Dictionary::removeAll() {
  if (!mutable_) {
    return false;
  }
  entries_.clear();
  stringIndex_.clear();
  return true;
}

// A deep copy of the dictionary, in the same order.
DictionaryRef Dictionary::deepCopy(bool isMutable) const {
  DictionaryRef copy(new Dictionary(true));
  for (const auto& [key, value] : entries_) {
    copy->entries_.emplace_back(key, DeepCopyValue(value, isMutable));
  }
  copy->stringIndex_ = stringIndex_;
  copy->mutable_ = isMutable;
  return copy;
}

}  // namespace qv
