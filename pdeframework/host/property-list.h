// Property lists (XML and binary) read into and written from the value model,
// with libplist doing the parsing and the writing.
#pragma once

#include <string>
#include <string_view>

#include "pdeframework/host/value.h"

namespace qv {

enum class PropertyListFormat { Xml, Binary };

// Parses property-list bytes, XML or binary (told apart by their header).
// Containers are mutable when `mutableContainers` is set. Returns None, with a
// reason in `error` when given, for empty or malformed input. Dates read as
// real numbers of seconds since 1 January 2001, identifiers as integers.
Value ParsePropertyList(std::string_view bytes, bool mutableContainers,
                        std::string* error = nullptr);

// Reads a property-list file. None (with a reason) when the file cannot be
// read or does not parse.
Value ReadPropertyListFile(const std::string& path, bool mutableContainers,
                           std::string* error = nullptr);

// Serialises a value. A property list has only string keys: dictionary entries
// under other keys are left out (and counted in `skippedEntries` when given).
// Returns false for None, which has no property-list form.
bool SerializePropertyList(const Value& value, PropertyListFormat format, std::string* bytes,
                           std::size_t* skippedEntries = nullptr);

// Writes a value to a property-list file, replacing it. False (with a reason)
// when the value has no form or the file cannot be written.
bool WritePropertyListFile(const std::string& path, const Value& value, PropertyListFormat format,
                           std::string* error = nullptr);

}  // namespace qv
