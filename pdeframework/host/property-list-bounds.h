// Bounds on what a property list may grow into, checked on its bytes before
// libplist builds the tree.
//
// libplist parses nested containers by recursion, expands a binary list's
// shared objects into copies (a few hundred bytes whose arrays share one child
// grow into gigabytes) and only then hands the tree over, so a hostile file
// must be refused before it is parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The largest property list read, as it is and as it expands. Print settings
// hold a few hundred values; the count stays where libplist's XML reader, which
// compares each dictionary key with those before it, takes well under a second.
struct PropertyListBounds {
  std::size_t maxDepth = 512;           // values nested in containers, the top one at 1
  std::uint64_t maxObjects = 1u << 18;  // values, dictionary keys included
  std::uint64_t maxBytes = 64u << 20;   // file size, and text and data bytes expanded
};

inline constexpr PropertyListBounds kPropertyListBounds{};

// Checks XML property-list bytes with a light scan of their elements: their
// nesting and their number. Returns the reason for refusing them, or none.
std::optional<std::string> CheckXmlPropertyListBounds(std::string_view bytes,
                                                      const PropertyListBounds& bounds);

// Checks binary property-list bytes ("bplist00") by walking the object table
// from the top object as libplist would expand it, each shared object counted
// every time it is used: nesting, number of values and bytes of text and data.
// A reference cycle or a table that points outside the bytes is refused too.
// Returns the reason for refusing them, or none.
std::optional<std::string> CheckBinaryPropertyListBounds(std::string_view bytes,
                                                         const PropertyListBounds& bounds);

}  // namespace qv
