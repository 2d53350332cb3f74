// Checking property-list bytes against the bounds before they are parsed.

#include "pdeframework/host/property-list-bounds.h"

#include <algorithm>
#include <unordered_map>

namespace qv {

namespace {

constexpr char kMalformed[] = "not a well-formed property list";

std::string TooDeep(const PropertyListBounds& bounds) {
  return "property list nested deeper than " + std::to_string(bounds.maxDepth) + " levels";
}

std::string TooMany(const PropertyListBounds& bounds) {
  return "property list holds more than " + std::to_string(bounds.maxObjects) + " values";
}

std::string TooLarge(const PropertyListBounds& bounds) {
  return "property list expands to more than " + std::to_string(bounds.maxBytes >> 20) + " MiB";
}

// Adds without wrapping round: sums past any bound stay past it.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// ---------------------------------------------------------------------------
// XML: elements are counted and their nesting followed; comments, processing
// instructions, declarations and character data sections hold no elements.

// The position just after `end` searched from `from`, or npos.
std::size_t After(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t found = text.find(end, from);
  return found == std::string_view::npos ? found : found + end.size();
}

// The position just after the '>' closing the tag that starts at `from`,
// stepping over quoted attribute values; npos when the tag is not closed.
std::size_t AfterTag(std::string_view text, std::size_t from) {
  for (std::size_t at = from + 1; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"' || c == '\'') {
      at = text.find(c, at + 1);
      if (at == std::string_view::npos) {
        return at;
      }
    } else if (c == '>') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

// ---------------------------------------------------------------------------
// Binary: the trailer names the table of object offsets and the top object;
// containers hold references (object numbers) to their items.

// What one object expands to.
struct Expansion {
  std::uint64_t objects = 0;
  std::uint64_t bytes = 0;
  std::size_t height = 0;  // levels of values it spans, itself included
};

class BinaryWalker {
 public:
  BinaryWalker(std::string_view bytes, const PropertyListBounds& bounds)
      : bytes_(bytes), bounds_(bounds) {}

  // Reads the trailer and walks from the top object.
  std::optional<std::string> check() {
    // 1. The trailer: sizes of offsets and references, object count, top
    //    object and where the offset table starts.
    constexpr std::size_t kHeader = 8;
    constexpr std::size_t kTrailer = 32;
    if (bytes_.size() < kHeader + kTrailer) {
      return kMalformed;
    }
    end_ = bytes_.size() - kTrailer;
    offsetSize_ = Byte(end_ + 6);
    refSize_ = Byte(end_ + 7);
    const std::uint64_t count = Number(end_ + 8, 8);
    const std::uint64_t top = Number(end_ + 16, 8);
    table_ = Number(end_ + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count == 0 ||
        top >= count || table_ < kHeader || table_ > end_ ||
        count > (end_ - table_) / offsetSize_) {
      return kMalformed;
    }
    count_ = count;

    // 2. The walk.
    Expansion expansion;
    return walk(top, 1, &expansion);
  }

 private:
  enum class State { Walking, Done };
  struct Memo {
    State state = State::Walking;
    Expansion expansion;
  };

  unsigned Byte(std::uint64_t at) const { return static_cast<unsigned char>(bytes_[at]); }

  // A big-endian unsigned number of `size` bytes at `at` (within the bytes).
  std::uint64_t Number(std::uint64_t at, unsigned size) const {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
      value = (value << 8) | Byte(at + i);
    }
    return value;
  }

  // True when `count` units of `unit` bytes from `at` lie before the trailer.
  bool Fits(std::uint64_t at, std::uint64_t count, std::uint64_t unit) const {
    return at <= end_ && (unit == 0 || count <= (end_ - at) / unit);
  }

  // The length an object's marker gives: its low four bits, or the integer
  // object after the marker when they are all set. `*payload` is where the
  // object's contents begin.
  bool Length(std::uint64_t at, std::uint64_t* length, std::uint64_t* payload) const {
    const unsigned low = Byte(at) & 0x0F;
    if (low != 0x0F) {
      *length = low;
      *payload = at + 1;
      return true;
    }
    if (!Fits(at + 1, 1, 1) || (Byte(at + 1) & 0xF0) != 0x10 || (Byte(at + 1) & 0x0F) > 3) {
      return false;
    }
    const unsigned size = 1u << (Byte(at + 1) & 0x0F);
    if (!Fits(at + 2, size, 1)) {
      return false;
    }
    *length = Number(at + 2, size);
    *payload = at + 2 + size;
    return true;
  }

  // Checks the expansion of object `index` found at `depth`, storing it in
  // `*result`; the reason for refusing the list otherwise.
  std::optional<std::string> walk(std::uint64_t index, std::size_t depth, Expansion* result) {
    // 1. Known objects: a cycle, or what they expand to from here.
    if (depth > bounds_.maxDepth) {
      return TooDeep(bounds_);
    }
    const auto [found, added] = memo_.try_emplace(index);
    Memo* memo = &found->second;  // stays valid while the map grows
    if (!added) {
      if (memo->state == State::Walking) {
        return "property list refers to itself";
      }
      if (depth - 1 + memo->expansion.height > bounds_.maxDepth) {
        return TooDeep(bounds_);
      }
      *result = memo->expansion;
      return std::nullopt;
    }
    if (memo_.size() > bounds_.maxObjects) {
      return TooMany(bounds_);
    }

    // 2. The object's marker and length.
    const std::uint64_t at = Number(table_ + index * offsetSize_, offsetSize_);
    if (at < 8 || at >= end_) {
      return kMalformed;
    }
    std::uint64_t length = 0;
    std::uint64_t payload = 0;
    if (!Length(at, &length, &payload)) {
      return kMalformed;
    }
    Expansion expansion{1, 0, 1};
    const unsigned kind = Byte(at) >> 4;

    // 3. Text and data count their bytes (UTF-16 text as UTF-8 at most);
    //    containers everything their items expand to.
    if (kind == 0x4 || kind == 0x5 || kind == 0x6) {
      const std::uint64_t unit = kind == 0x6 ? 2 : 1;
      if (!Fits(payload, length, unit)) {
        return kMalformed;
      }
      expansion.bytes = kind == 0x6 ? length * 3 : length;
    } else if (kind == 0xA || kind == 0xC || kind == 0xD) {
      const std::uint64_t references = kind == 0xD ? length * 2 : length;
      if (length > end_ || !Fits(payload, references, refSize_)) {
        return kMalformed;
      }
      for (std::uint64_t i = 0; i < references; ++i) {
        const std::uint64_t child = Number(payload + i * refSize_, refSize_);
        if (child >= count_) {
          return kMalformed;
        }
        Expansion item;
        if (std::optional<std::string> refused = walk(child, depth + 1, &item)) {
          return refused;
        }
        expansion.objects = SaturatingAdd(expansion.objects, item.objects);
        expansion.bytes = SaturatingAdd(expansion.bytes, item.bytes);
        expansion.height = std::max(expansion.height, item.height + 1);
        if (expansion.objects > bounds_.maxObjects) {
          return TooMany(bounds_);
        }
        if (expansion.bytes > bounds_.maxBytes) {
          return TooLarge(bounds_);
        }
      }
    }
    if (expansion.bytes > bounds_.maxBytes) {
      return TooLarge(bounds_);
    }

    // 4. Known from now on.
    memo->state = State::Done;
    memo->expansion = expansion;
    *result = expansion;
    return std::nullopt;
  }

  std::string_view bytes_;
  const PropertyListBounds& bounds_;
  std::uint64_t end_ = 0;  // where the trailer begins
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t table_ = 0;
  std::unordered_map<std::uint64_t, Memo> memo_;
};

}  // namespace

std::optional<std::string> CheckXmlPropertyListBounds(std::string_view bytes,
                                                      const PropertyListBounds& bounds) {
  std::size_t depth = 0;
  std::uint64_t elements = 0;
  std::size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    // 1. Constructs that hold no elements; one left open is malformed.
    if (rest.starts_with("<!--")) {
      at = After(bytes, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = After(bytes, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = After(bytes, at + 2, "?>");
    } else if (rest.starts_with("<!")) {
      // A declaration, with its internal subset between brackets if any.
      const std::size_t close = bytes.find_first_of("[>", at);
      at =
          close != std::string_view::npos && bytes[close] == '[' ? After(bytes, close, "]") : close;
      at = at != std::string_view::npos ? After(bytes, at, ">") : at;
    } else if (rest.starts_with("</")) {
      // 2. An end tag closes one level.
      depth = depth > 0 ? depth - 1 : 0;
      at = After(bytes, at + 2, ">");
    } else {
      // 3. A start tag: one more value, and one more level unless it closes
      //    itself. The <plist> element around the top value adds a level.
      const std::size_t after = AfterTag(bytes, at);
      if (after == std::string_view::npos) {
        return kMalformed;
      }
      if (++elements > bounds.maxObjects) {
        return TooMany(bounds);
      }
      if (bytes[after - 2] != '/' && ++depth > bounds.maxDepth + 1) {
        return TooDeep(bounds);
      }
      at = after;
    }
    if (at == std::string_view::npos) {
      return kMalformed;
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckBinaryPropertyListBounds(std::string_view bytes,
                                                         const PropertyListBounds& bounds) {
  return BinaryWalker(bytes, bounds).check();
}

}  // namespace qv
