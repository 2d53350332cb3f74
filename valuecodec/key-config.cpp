// Parsing of the key configuration's text into a KeyConfig.

#include "valuecodec/key-config.h"

#include <charconv>
#include <string>
#include <vector>

#include "valuecodec/string-codec.h"

namespace qv {

namespace {

// Splits one line, its comment already removed, into words separated by
// spaces, tabs and carriage returns.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) {
      break;
    }
    std::size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// Reads a whole word as a signed 32-bit decimal number (an optional sign, then
// digits). Returns none for anything else or a value out of range.
std::optional<std::int32_t> ParseSelector(std::string_view word) {
  if (!word.empty() && word.front() == '+') {
    word.remove_prefix(1);
    if (!word.empty() && word.front() == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

// Reads exactly 16 hexadecimal digits as 8 key bytes.
std::optional<DesKey> ParseKey(std::string_view word) {
  if (word.size() != 16) {
    return std::nullopt;
  }
  DesKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = HexDigitValue(word[2 * i]);
    const int low = HexDigitValue(word[2 * i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    key[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return key;
}

}  // namespace

// Builds a KeyConfig statement by statement; the only maker of one.
struct KeyConfigParser {
  KeyConfig config;
  std::optional<DesKey> fallback;
  bool hasArrangement = false;
  bool hasSelector = false;

  // Applies one statement; returns what is wrong with it, or an empty text.
  std::string Statement(const std::vector<std::string_view>& words) {
    const std::string_view name = words[0];
    if (name == "key") {
      return KeyRow(words);
    }
    if (name == "fallback") {
      return Fallback(words);
    }
    if (name == "arrangement") {
      return Arrangement(words);
    }
    if (name == "selector") {
      return Selector(words);
    }
    return "unknown statement (expected key, fallback, arrangement or selector)";
  }

  // "key G S HHHHHHHHHHHHHHHH": one more row of the table.
  std::string KeyRow(const std::vector<std::string_view>& words) {
    if (words.size() != 4) {
      return "\"key\" takes two selectors and a key";
    }
    const auto first = ParseSelector(words[1]);
    const auto second = ParseSelector(words[2]);
    if (!first || !second) {
      return "a selector must be a signed 32-bit decimal number";
    }
    if (*first == kKeyTableEnd) {
      return "-1 as first selector is reserved for the fallback key";
    }
    const auto key = ParseKey(words[3]);
    if (!key) {
      return "a key must be 16 hexadecimal digits";
    }
    if (SplitsGroup(*first)) {
      return "the rows of one first selector must stand together";
    }
    config.table_.push_back({*first, *second, *key});
    return {};
  }

  // Whether a row of group `first` would stand apart from the group's earlier
  // rows.
  bool SplitsGroup(std::int32_t first) const {
    const auto& table = config.table_;
    if (table.empty() || table.back().first == first) {
      return false;
    }
    for (const DesKeyRow& row : table) {
      if (row.first == first) {
        return true;
      }
    }
    return false;
  }

  // "fallback HHHHHHHHHHHHHHHH": the key of the end row.
  std::string Fallback(const std::vector<std::string_view>& words) {
    if (fallback) {
      return "a second \"fallback\" statement";
    }
    if (words.size() != 2) {
      return "\"fallback\" takes one key";
    }
    fallback = ParseKey(words[1]);
    if (!fallback) {
      return "a key must be 16 hexadecimal digits";
    }
    return {};
  }

  // "arrangement P0 ... P7": a permutation of the byte positions 0 to 7.
  std::string Arrangement(const std::vector<std::string_view>& words) {
    if (hasArrangement) {
      return "a second \"arrangement\" statement";
    }
    if (words.size() != 9) {
      return "\"arrangement\" takes eight byte positions";
    }
    bool seen[8] = {};
    for (std::size_t i = 0; i < 8; ++i) {
      const std::string_view word = words[i + 1];
      if (word.size() != 1 || word[0] < '0' || word[0] > '7') {
        return "a byte position must be a number from 0 to 7";
      }
      const int position = word[0] - '0';
      if (seen[position]) {
        return "the byte positions must name each of 0 to 7 once";
      }
      seen[position] = true;
      config.arrangement_[i] = static_cast<unsigned char>(position);
    }
    hasArrangement = true;
    return {};
  }

  // "selector G S": the pair the security panel passes. A part of -1 would
  // make the panel store passwords unenciphered, so it is refused.
  std::string Selector(const std::vector<std::string_view>& words) {
    if (hasSelector) {
      return "a second \"selector\" statement";
    }
    if (words.size() != 3) {
      return "\"selector\" takes two selectors";
    }
    const auto group = ParseSelector(words[1]);
    const auto second = ParseSelector(words[2]);
    if (!group || !second) {
      return "a selector must be a signed 32-bit decimal number";
    }
    if (*group == -1 || *second == -1) {
      return "a selector of -1 would leave passwords unenciphered";
    }
    config.selector_ = {*group, *second};
    hasSelector = true;
    return {};
  }

  // Checks that every required statement was given and closes the table with
  // its end row.
  std::string Finish() {
    if (!fallback) {
      return "no \"fallback\" statement";
    }
    if (!hasArrangement) {
      return "no \"arrangement\" statement";
    }
    if (!hasSelector) {
      return "no \"selector\" statement";
    }
    config.table_.push_back({kKeyTableEnd, 0, *fallback});
    return {};
  }
};

KeyConfigResult ParseKeyConfig(std::string_view text) {
  KeyConfigParser parser;
  std::size_t lineNumber = 0;
  std::size_t at = 0;

  // 1. Apply the statements line by line, stopping at the first faulty one.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;

    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) {
      continue;
    }
    std::string error = parser.Statement(words);
    if (!error.empty()) {
      return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + error};
    }
  }

  // 2. Check the whole and add the end row.
  std::string error = parser.Finish();
  if (!error.empty()) {
    return {std::nullopt, error};
  }
  return {std::move(parser.config), {}};
}

}  // namespace qv
