// Fuzz target: the PJL header writer with arbitrary option values.
//
// Input: fields separated by zero bytes: the job title, the user name, then
// option names and values in turn. Values may hold any byte but zero (quotes,
// line ends, escapes), as options given to CUPS may.
//
// Checked beyond the sanitizers: every header line is one PJL command. No
// title or setting may end a line early or bring an escape byte (which would
// let a job name add commands or leave PJL). Password fields carry raw cipher
// bytes, so the check stops at the first of them.

#include <cups/cups.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "filter/pjl-header.h"

namespace {

// The input's fields, split at zero bytes.
std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      fields.emplace_back();
    } else {
      fields.back() += static_cast<char>(data[i]);
    }
  }
  return fields;
}

// Lines that carry raw cipher bytes between their quotes.
constexpr const char* kPasswordLines[] = {"@PJL SET HOLDKEY = \"", "@PJL SET QVSECTIONKEY = \"",
                                          "@PJL SET QVUSERKEY = \""};

// Aborts unless every line up to the first password line is one PJL command.
void CheckHeader(std::string_view header) {
  while (!header.empty()) {
    for (const char* prefix : kPasswordLines) {
      if (header.starts_with(prefix)) {
        return;
      }
    }
    const std::size_t end = header.find('\n');
    const std::string_view line = header.substr(0, end);
    if (end == std::string_view::npos || !line.starts_with("@PJL ") ||
        line.find_first_of("\r\x1b") != std::string_view::npos) {
      std::fprintf(stderr, "header line is not one PJL command: \"%.*s\"\n",
                   static_cast<int>(line.size()), line.data());
      std::abort();
    }
    header.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = Fields(data, size);
  fields.resize(std::max<std::size_t>(fields.size(), 2));

  cups_option_t* options = nullptr;
  int num_options = 0;
  for (std::size_t i = 2; i + 1 < fields.size(); i += 2) {
    num_options = cupsAddOption(fields[i].c_str(), fields[i + 1].c_str(), num_options, &options);
  }
  const qv::JobIdentity identity{fields[0].c_str(), fields[1].c_str()};
  char* header = nullptr;
  std::size_t header_size = 0;
  FILE* out = open_memstream(&header, &header_size);
  if (out == nullptr) {
    std::abort();
  }
  WritePJLHeader(num_options, options, out, identity);
  std::fclose(out);
  CheckHeader(std::string_view(header, header_size));
  std::free(header);
  cupsFreeOptions(num_options, options);
  return 0;
}
