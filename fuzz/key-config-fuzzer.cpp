// Fuzz target: the key configuration reader.
//
// Input: the text of a key configuration file. A text that reads is then used
// as the security panel and the filter use it: a password is enciphered with
// its selector and read back.
//
// Checked beyond the sanitizers: a configuration that reads keeps its stated
// invariant (one end row, last; a permutation as arrangement; no -1 selector),
// and one that does not read says why.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "valuecodec/key-config.h"
#include "valuecodec/password-codec.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "key configuration: %s\n", what);
    std::abort();
  }
}

// The invariant of every configuration qv::ParseKeyConfig makes.
void CheckConfig(const qv::KeyConfig& config) {
  const auto& table = config.DesKeyTb();
  Check(!table.empty() && table.back().first == qv::kKeyTableEnd, "no end row last");
  Check(std::count_if(table.begin(), table.end(),
                      [](const qv::DesKeyRow& row) { return row.first == qv::kKeyTableEnd; }) == 1,
        "more than one end row");
  std::array<unsigned char, 8> sorted = config.arrangement();
  std::sort(sorted.begin(), sorted.end());
  for (unsigned char i = 0; i < 8; ++i) {
    Check(sorted[i] == i, "the arrangement is not a permutation");
  }
  Check(config.selector().group != qv::kKeyTableEnd && config.selector().second != qv::kKeyTableEnd,
        "the selector names the end row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::KeyConfigResult result = qv::ParseKeyConfig(text);
  if (!result.config) {
    Check(!result.error.empty(), "a configuration refused without a message");
    return 0;
  }
  const qv::KeyConfig& config = *result.config;
  CheckConfig(config);

  // A password enciphered with the configuration's selector reads back.
  const qv::KeySelector selector = config.selector();
  const std::optional<std::string> value =
      QVCFStringEncodeWithEncrypt(config, "secret-1234", selector.group, selector.second);
  Check(value.has_value(), "a password cannot be enciphered");
  const std::optional<std::string> back =
      QVCFStringDecodeWithDecrypt(config, *value, selector.group, selector.second);
  Check(back && *back == "secret-1234", "a password does not read back");
  return 0;
}
