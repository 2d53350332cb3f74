// Fuzz target: the filter's job pass, job options and job bytes together.
//
// Input: the option string (as CUPS passes it in the fifth argument) up to the
// first zero byte, then the job's bytes. Without a zero byte the whole input
// is the job and there are no options. The pass runs as main runs it: options
// parsed with cupsParseOptions and marked in the sample PPD, the job read from
// a file descriptor, the output written to a stream.
//
// Checked beyond the sanitizers: the copy loop, which passes unaffected lines
// through in large runs, writes exactly what reading the job line by line with
// psgets and examining every line writes, over the same bytes and options.

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filter/border-adjust.h"
#include "filter/input-stream.h"
#include "filter/job-copy.h"
#include "filter/job-output.h"
#include "filter/job-pass.h"
#include "filter/line-reader.h"
#include "filter/pjl.h"
#include "fuzz/support/fuzz-files.h"
#include "tests/support/line-by-line-copy.h"

namespace {

// The copy loop as the pass runs it, writing to a file descriptor.
std::string FastCopy(qv::InputStream& input, qv::BorderState border, qvfuzz::MemoryFile& output) {
  output.reset(nullptr, 0);
  FILE* out = fdopen(dup(output.fd()), "w");
  if (out == nullptr) {
    std::abort();
  }
  {
    qv::JobOutput job_output(out);
    qv::CopyJob(input, job_output, border);
  }
  std::fclose(out);
  std::string written;
  char block[65536];
  ssize_t got = 0;
  for (off_t at = 0; (got = pread(output.fd(), block, sizeof block, at)) > 0; at += got) {
    written.append(block, static_cast<std::size_t>(got));
  }
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qvfuzz::MemoryFile job;
  static qvfuzz::MemoryFile output;
  static FILE* null_output = std::fopen("/dev/null", "w");
  static ppd_file_t* ppd = ppdOpenFile(QV_SAMPLE_PPD);
  if (null_output == nullptr || ppd == nullptr) {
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
  {
    qv::InputStream input(job.fd());
    const qv::JobIdentity identity{"fuzz \"title\"", "fuzz-user"};
    qv::RunJobPass(input, null_output, num_options, options, identity);
    std::fflush(null_output);
  }

  // 3. The copy loop against the line-by-line reading of the same bytes.
  const qv::BorderState border = qv::BorderStateForJob(num_options, options);
  std::string expected;
  {
    job.reset(job_bytes, job_size);
    qv::InputStream input(job.fd());
    expected = qvtest::LineByLineCopy(input, border);
  }
  std::string written;
  {
    job.reset(job_bytes, job_size);
    qv::InputStream input(job.fd());
    written = FastCopy(input, border, output);
  }
  if (written != expected) {
    std::size_t at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at]) {
      ++at;
    }
    std::fprintf(stderr, "copy loop: %zu bytes written, %zu expected, first difference at %zu\n",
                 written.size(), expected.size(), at);
    std::abort();
  }

  cupsFreeOptions(num_options, options);
  return 0;
}
