// A compiled gettext message catalog (.mo file) of a plug-in's localized
// strings: the translation of each key. The file is read whole and every
// offset checked against its size, so a damaged catalog is refused, never
// read past.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

class MessageCatalog {
 public:
  // Reads a catalog; none (with the reason in `error`) when the file cannot be
  // read or is not a well-formed catalog.
  static std::optional<MessageCatalog> read(const std::string& path, std::string* error);

  // Parses catalog bytes, as read does.
  static std::optional<MessageCatalog> parse(std::string_view bytes, std::string* error);

  // The translation of a key; null when the catalog has none. The catalog's
  // header (the empty key) is not a translation.
  const std::string* find(std::string_view key) const;

  std::size_t size() const { return messages_.size(); }

 private:
  std::unordered_map<std::string, std::string> messages_;
};

}  // namespace qv
