// Property lists through libplist.

#include "pdeframework/host/property-list.h"

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "pdeframework/host/property-list-bounds.h"

namespace qv {

namespace {

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Recursion bound for nested containers, so hostile input cannot exhaust the
// stack; parsed lists are checked against the same bound before they are built.
constexpr int kMaxDepth = static_cast<int>(kPropertyListBounds.maxDepth);

// Converts one libplist node into a value; None for nodes nested too deep.
Value FromNode(plist_t node, bool mutableContainers, int depth) {
  if (depth > kMaxDepth) {
    return Value();
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t flag = 0;
      plist_get_bool_val(node, &flag);
      return Value::boolean(flag != 0);
    }
    case PLIST_UINT: {
      uint64_t number = 0;
      plist_get_uint_val(node, &number);
      // libplist keeps negative integers in two's complement.
      return Value::integer(static_cast<std::int64_t>(number));
    }
    case PLIST_UID: {
      uint64_t number = 0;
      plist_get_uid_val(node, &number);
      return Value::integer(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
      double number = 0.0;
      plist_get_real_val(node, &number);
      return Value::real(number);
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return Value::real(seconds + microseconds / 1e6);
    }
    case PLIST_STRING: {
      // A string may hold zero bytes (XML and binary lists allow them); the
      // copying getter asserts that there are none and would abort. libplist
      // keeps no byte after the first zero byte (it reads an XML string's
      // rest as zero bytes), so the text ends there, as it would for any
      // reader of C strings.
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return Value(text != nullptr ? std::string(text, strnlen(text, length)) : std::string());
    }
    case PLIST_KEY: {
      char* text = nullptr;
      plist_get_key_val(node, &text);
      Value value(text != nullptr ? std::string(text) : std::string());
      std::free(text);
      return value;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      Data data;
      if (bytes != nullptr) {
        data.assign(reinterpret_cast<const std::uint8_t*>(bytes),
                    reinterpret_cast<const std::uint8_t*>(bytes) + length);
      }
      std::free(bytes);
      return Value::data(std::move(data));
    }
    case PLIST_ARRAY: {
      // Items are taken in turn: fetching each by its index costs a walk
      // along the array in libplist.
      ArrayRef array = Array::create(true);
      plist_array_iter iter = nullptr;
      plist_array_new_iter(node, &iter);
      for (;;) {
        plist_t child = nullptr;
        plist_array_next_item(node, iter, &child);
        if (child == nullptr) {
          break;
        }
        Value item = FromNode(child, mutableContainers, depth + 1);
        if (!item.isNone()) {
          array->append(std::move(item));
        }
      }
      std::free(iter);
      return mutableContainers ? Value(array) : Value(array->deepCopy(false));
    }
    case PLIST_DICT: {
      DictionaryRef dictionary = Dictionary::create(true);
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (item == nullptr) {
          std::free(key);
          break;
        }
        Value value = FromNode(item, mutableContainers, depth + 1);
        if (key != nullptr && !value.isNone()) {
          dictionary->set(Value(std::string(key)), std::move(value));
        }
        std::free(key);
      }
      std::free(iter);
      return mutableContainers ? Value(dictionary) : Value(dictionary->deepCopy(false));
    }
    default:
      return Value();
  }
}

// Converts a value into a new libplist node; null for None or nesting too deep.
plist_t ToNode(const Value& value, std::size_t* skipped, int depth) {
  if (depth > kMaxDepth) {
    return nullptr;
  }
  switch (value.kind()) {
    case ValueKind::None:
      return nullptr;
    case ValueKind::String:
      return plist_new_string(value.asString()->c_str());
    case ValueKind::Boolean:
      return plist_new_bool(*value.asBoolean() ? 1 : 0);
    case ValueKind::Number: {
      const Number& number = *value.asNumber();
      return number.isInteger ? plist_new_uint(static_cast<uint64_t>(number.integer))
                              : plist_new_real(number.real);
    }
    case ValueKind::Data: {
      const Data& data = *value.asData();
      return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case ValueKind::Array: {
      plist_t node = plist_new_array();
      for (const Value& item : value.asArray()->items()) {
        if (plist_t child = ToNode(item, skipped, depth + 1)) {
          plist_array_append_item(node, child);
        }
      }
      return node;
    }
    case ValueKind::Dictionary: {
      plist_t node = plist_new_dict();
      for (const auto& [key, item] : value.asDictionary()->entries()) {
        plist_t child = key.isString() ? ToNode(item, skipped, depth + 1) : nullptr;
        if (child == nullptr) {
          ++*skipped;
          continue;
        }
        plist_dict_set_item(node, key.asString()->c_str(), child);
      }
      return node;
    }
  }
  return nullptr;
}

}  // namespace

// Parses XML or binary property-list bytes.
Value ParsePropertyList(std::string_view bytes, bool mutableContainers, std::string* error) {
  auto refuse = [error](std::string reason) {
    if (error != nullptr) {
      *error = std::move(reason);
    }
    return Value();
  };

  // 1. Empty input is not a property list; libplist takes 32-bit lengths.
  if (bytes.empty()) {
    return refuse("empty property list");
  }
  if (bytes.size() > kPropertyListBounds.maxBytes) {
    return refuse("property list larger than " +
                  std::to_string(kPropertyListBounds.maxBytes >> 20) + " MiB");
  }
  static_assert(kPropertyListBounds.maxBytes <= std::numeric_limits<uint32_t>::max());

  // 2. Nesting, number of values and expanded size, before libplist builds
  //    anything.
  const auto length = static_cast<uint32_t>(bytes.size());
  const bool binary = plist_is_binary(bytes.data(), length) != 0;
  if (std::optional<std::string> refused =
          binary ? CheckBinaryPropertyListBounds(bytes, kPropertyListBounds)
                 : CheckXmlPropertyListBounds(bytes, kPropertyListBounds)) {
    return refuse(std::move(*refused));
  }

  // 3. Parse, binary or XML by the header.
  plist_t raw = nullptr;
  if (binary) {
    plist_from_bin(bytes.data(), length, &raw);
  } else {
    plist_from_xml(bytes.data(), length, &raw);
  }
  const PlistPtr root(raw);
  if (!root) {
    return refuse("not a well-formed property list");
  }

  // 4. Convert.
  Value value = FromNode(root.get(), mutableContainers, 0);
  if (value.isNone()) {
    return refuse("property list holds no value");
  }
  return value;
}

// Reads and parses a property-list file.
Value ReadPropertyListFile(const std::string& path, bool mutableContainers, std::string* error) {
  // 1. Only a regular file is read (a folder opens but reads nothing, a FIFO
  //    or a device may never end).
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    if (error != nullptr) {
      *error = "cannot open " + path + ": not a readable file";
    }
    return Value();
  }

  // 2. Read it whole, but no further than a property list may be large.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    if (error != nullptr) {
      *error = "cannot open " + path;
    }
    return Value();
  }
  std::string bytes;
  char buffer[8192];
  std::size_t count = 0;
  while (bytes.size() <= kPropertyListBounds.maxBytes &&
         (count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, count);
  }
  if (std::ferror(file.get()) != 0) {
    if (error != nullptr) {
      *error = "cannot read " + path;
    }
    return Value();
  }
  return ParsePropertyList(bytes, mutableContainers, error);
}

// Serialises a value as XML or binary.
bool SerializePropertyList(const Value& value, PropertyListFormat format, std::string* bytes,
                           std::size_t* skippedEntries) {
  std::size_t skipped = 0;
  const PlistPtr root(ToNode(value, &skipped, 0));
  if (skippedEntries != nullptr) {
    *skippedEntries = skipped;
  }
  if (!root || bytes == nullptr) {
    return false;
  }
  char* out = nullptr;
  uint32_t length = 0;
  if (format == PropertyListFormat::Xml) {
    plist_to_xml(root.get(), &out, &length);
  } else {
    plist_to_bin(root.get(), &out, &length);
  }
  if (out == nullptr) {
    return false;
  }
  bytes->assign(out, length);
  if (format == PropertyListFormat::Xml) {
    plist_to_xml_free(out);
  } else {
    plist_to_bin_free(out);
  }
  return true;
}

// Writes a property-list file.
bool WritePropertyListFile(const std::string& path, const Value& value, PropertyListFormat format,
                           std::string* error) {
  std::string bytes;
  if (!SerializePropertyList(value, format, &bytes)) {
    if (error != nullptr) {
      *error = "value has no property-list form";
    }
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    if (error != nullptr) {
      *error = "cannot write " + path;
    }
    return false;
  }
  return true;
}

}  // namespace qv
