// The value model of the print dialog: print settings, model dictionaries and
// summaries are trees of strings, numbers, booleans, data, arrays and
// dictionaries.
//
// A Value holds its scalar by value and its container by shared reference:
// copying a Value that holds a dictionary copies the reference, so a mutable
// dictionary stored in another one and read back is the same object, and later
// changes to it are seen wherever it is stored. Dictionaries keep their
// insertion order and take any value as a key, strings or not.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

class Array;
class Dictionary;
using ArrayRef = std::shared_ptr<Array>;
using DictionaryRef = std::shared_ptr<Dictionary>;
using Data = std::vector<std::uint8_t>;

// What a Value holds. None is the absent value (a missing result, nil).
enum class ValueKind { None, String, Number, Boolean, Data, Array, Dictionary };

// A number keeps whether it was made as an integer, so that property lists
// round-trip and integer reads of integers are exact.
struct Number {
  bool isInteger = true;
  std::int64_t integer = 0;
  double real = 0.0;

  bool operator==(const Number& other) const;
};

// One value of the model. Invariant: at most one alternative is held; the
// containers are never null when held.
class Value {
 public:
  Value() = default;
  Value(const char* text);          // NOLINT: strings are the common case
  Value(std::string text);          // NOLINT
  Value(std::string_view text);     // NOLINT
  Value(ArrayRef array);            // NOLINT: a null reference gives None
  Value(DictionaryRef dictionary);  // NOLINT: a null reference gives None

  static Value integer(std::int64_t number);
  static Value real(double number);
  static Value boolean(bool flag);
  static Value data(Data bytes);

  ValueKind kind() const;
  bool isNone() const { return kind() == ValueKind::None; }
  bool isString() const { return kind() == ValueKind::String; }
  bool isDictionary() const { return kind() == ValueKind::Dictionary; }
  bool isArray() const { return kind() == ValueKind::Array; }

  // Typed access: the held value, or null/none when the value is of another
  // kind. The pointers point into this Value, so they are not offered on a
  // temporary (dictionary->get(key).asString() would dangle): use the copying
  // stringValue() and booleanValue() there, or keep the Value.
  const std::string* asString() const&;
  const Number* asNumber() const&;
  const bool* asBoolean() const&;
  const Data* asData() const&;
  const std::string* asString() const&& = delete;
  const Number* asNumber() const&& = delete;
  const bool* asBoolean() const&& = delete;
  const Data* asData() const&& = delete;
  ArrayRef asArray() const;
  DictionaryRef asDictionary() const;

  // Copies of a held string or boolean; none for other kinds.
  std::optional<std::string> stringValue() const;
  std::optional<bool> booleanValue() const;

  // A number read as a 32-bit integer (reals truncated toward zero, clamped); none
  // when the value is not a number.
  std::optional<std::int32_t> int32Value() const;
  // A number read as a double; none when the value is not a number.
  std::optional<double> doubleValue() const;

  // Whether both values are the same container object (or equal scalars).
  bool isSameObject(const Value& other) const;

  // Deep equality: equal kinds and contents, dictionaries regardless of order.
  bool operator==(const Value& other) const;

 private:
  std::variant<std::monostate, std::string, Number, bool, Data, ArrayRef, DictionaryRef> held_;
};

// An ordered list of values. Invariant: an immutable array refuses every change.
// A container stored in itself is refused; one stored deeper inside itself (a
// cycle) is not detected and must not be made.
class Array {
 public:
  // A new empty array, mutable unless told otherwise.
  static ArrayRef create(bool isMutable = true);

  bool isMutable() const { return mutable_; }
  std::size_t count() const { return items_.size(); }
  // The value at `index`; None when out of range.
  Value at(std::size_t index) const;
  const std::vector<Value>& items() const { return items_; }

  // Changes; each returns false (and changes nothing) on an immutable array,
  // an index out of range, or a value that is this array itself.
  bool append(Value value);
  bool set(std::size_t index, Value value);
  bool removeAt(std::size_t index);

  // A copy whose containers are new objects all the way down.
  ArrayRef deepCopy(bool isMutable) const;

 private:
  explicit Array(bool isMutable) : mutable_(isMutable) {}
  bool mutable_;
  std::vector<Value> items_;
};

// A dictionary in insertion order; keys are values (deep equality).
// Invariant: no two entries have equal keys; `stringIndex_` maps every string
// key to its entry's position; an immutable dictionary refuses every change.
class Dictionary {
 public:
  using Entry = std::pair<Value, Value>;

  // A new empty dictionary, mutable unless told otherwise.
  static DictionaryRef create(bool isMutable = true);

  bool isMutable() const { return mutable_; }
  std::size_t count() const { return entries_.size(); }
  bool isEmpty() const { return entries_.empty(); }
  // The entries in insertion order.
  const std::vector<Entry>& entries() const { return entries_; }

  // The value under `key`, or None.
  Value get(const Value& key) const;
  bool contains(const Value& key) const;

  // Stores `value` under `key`: an existing entry keeps its place and takes the
  // new value, a new one goes last. Storing None removes the entry. Returns
  // false (and changes nothing) on an immutable dictionary, a None key or a
  // value that is this dictionary itself.
  bool set(const Value& key, Value value);
  // Removes the entry under `key`; false when immutable or absent.
  bool remove(const Value& key);
  // Removes every entry; false when immutable.
  bool removeAll();

  // A copy whose containers are new objects all the way down.
  DictionaryRef deepCopy(bool isMutable) const;

 private:
  explicit Dictionary(bool isMutable) : mutable_(isMutable) {}
  std::size_t indexOf(const Value& key) const;
  void eraseAt(std::size_t index);
  bool mutable_;
  std::vector<Entry> entries_;
  // Lookups by string key (all keys of a property list) take constant time,
  // so reading a dictionary of many entries stays linear.
  std::unordered_map<std::string, std::size_t> stringIndex_;
};

}  // namespace qv
