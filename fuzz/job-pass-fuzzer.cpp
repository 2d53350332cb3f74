// Fuzz target: the filter's job pass, job options and job bytes together.
//
// Input: the option string (as CUPS passes it in the fifth argument) up to the
// first zero byte, then the job's bytes. Without a zero byte the whole input
// is the job and there are no options. The pass runs as main runs it: options
// parsed with cupsParseOptions and marked in the sample PPD, the job read from
// a file descriptor, the output written to a stream.

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filter/input-stream.h"
#include "filter/job-pass.h"
#include "fuzz/support/fuzz-files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qvfuzz::MemoryFile job;
  static FILE* out = std::fopen("/dev/null", "w");
  static ppd_file_t* ppd = ppdOpenFile(QV_SAMPLE_PPD);
  if (out == nullptr || ppd == nullptr) {
    std::abort();
  }

  // 1. Options and job bytes.
  const auto* separator = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  std::string option_text;
  const std::uint8_t* job_bytes = data;
  std::size_t job_size = size;
  if (separator != nullptr) {
    option_text.assign(reinterpret_cast<const char*>(data), separator - data);
    job_bytes = separator + 1;
    job_size = size - (job_bytes - data);
  }
  cups_option_t* options = nullptr;
  const int num_options = cupsParseOptions(option_text.c_str(), 0, &options);
  ppdMarkDefaults(ppd);
  cupsMarkOptions(ppd, num_options, options);

  // 2. The pass, as main runs it.
  job.reset(job_bytes, job_size);
  QVInputStream input(job.fd());
  const QVJobIdentity identity{"fuzz \"title\"", "fuzz-user"};
  QVRunJobPass(input, out, num_options, options, identity);
  std::fflush(out);

  cupsFreeOptions(num_options, options);
  return 0;
}
