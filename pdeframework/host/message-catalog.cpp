// Reading compiled gettext catalogs.

#include "pdeframework/host/message-catalog.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace qv {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;
// Catalogs of plug-in strings are small; anything far larger is not one.
constexpr std::uintmax_t kMaxCatalogSize = 16 * 1024 * 1024;

// Reads a 32-bit word at `offset` in the catalog's byte order; false when it
// does not fit.
bool ReadWord(std::string_view bytes, std::size_t offset, bool swapped, std::uint32_t* word) {
  if (offset > bytes.size() || bytes.size() - offset < 4) {
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  *word = swapped ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                     std::uint32_t{p[2]} << 8 | p[3])
                  : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                     std::uint32_t{p[1]} << 8 | p[0]);
  return true;
}

// Reads the string described by the table entry at `entry`; false when the
// entry or its string does not fit.
bool ReadString(std::string_view bytes, std::size_t entry, bool swapped, std::string_view* text) {
  std::uint32_t length = 0;
  std::uint32_t offset = 0;
  if (!ReadWord(bytes, entry, swapped, &length) || !ReadWord(bytes, entry + 4, swapped, &offset)) {
    return false;
  }
  if (offset > bytes.size() || bytes.size() - offset < std::size_t{length}) {
    return false;
  }
  *text = bytes.substr(offset, length);
  return true;
}

}  // namespace

// Reads a catalog file.
std::optional<MessageCatalog> MessageCatalog::read(const std::string& path, std::string* error) {
  std::error_code status;
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  if (status || size > kMaxCatalogSize) {
    if (error != nullptr) {
      *error = status ? "cannot read " + path : path + " is too large for a catalog";
    }
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!file || std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    if (error != nullptr) {
      *error = "cannot read " + path;
    }
    return std::nullopt;
  }
  return parse(bytes, error);
}

// Parses catalog bytes.
std::optional<MessageCatalog> MessageCatalog::parse(std::string_view bytes, std::string* error) {
  auto fail = [error](const char* reason) -> std::optional<MessageCatalog> {
    if (error != nullptr) {
      *error = reason;
    }
    return std::nullopt;
  };

  // 1. The header: magic number (which also gives the byte order), revision,
  //    count and the offsets of the key and translation tables.
  std::uint32_t magic = 0;
  if (!ReadWord(bytes, 0, false, &magic) || (magic != kMagic && magic != kMagicSwapped)) {
    return fail("not a message catalog");
  }
  const bool swapped = magic == kMagicSwapped;
  std::uint32_t revision = 0;
  std::uint32_t count = 0;
  std::uint32_t keys = 0;
  std::uint32_t translations = 0;
  if (!ReadWord(bytes, 4, swapped, &revision) || !ReadWord(bytes, 8, swapped, &count) ||
      !ReadWord(bytes, 12, swapped, &keys) || !ReadWord(bytes, 16, swapped, &translations)) {
    return fail("truncated catalog header");
  }
  if ((revision >> 16) > 1) {
    return fail("unknown catalog revision");
  }
  if (count > bytes.size() / 16) {
    return fail("catalog count does not fit the file");
  }

  // 2. Each key with its translation. A key with a context keeps it (context,
  //    0x04, key); a plural key and translation count by their first form.
  MessageCatalog catalog;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view key;
    std::string_view translation;
    if (!ReadString(bytes, std::size_t{keys} + std::size_t{i} * 8, swapped, &key) ||
        !ReadString(bytes, std::size_t{translations} + std::size_t{i} * 8, swapped, &translation)) {
      return fail("catalog entry out of bounds");
    }
    key = key.substr(0, key.find('\0'));
    translation = translation.substr(0, translation.find('\0'));
    if (!key.empty()) {
      catalog.messages_.emplace(std::string(key), std::string(translation));
    }
  }
  return catalog;
}

// The translation of a key.
const std::string* MessageCatalog::find(std::string_view key) const {
  const auto found = messages_.find(std::string(key));
  return found != messages_.end() ? &found->second : nullptr;
}

}  // namespace qv
