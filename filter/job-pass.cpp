// The job pass of QVFilter: the job line, the PJL header, the job with its
// border lines adjusted, and the end of job.

#include "filter/job-pass.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "filter/border-adjust.h"
#include "filter/job-copy.h"
#include "filter/job-output.h"
#include "filter/line-reader.h"
#include "filter/pjl-command.h"
#include "filter/pjl.h"

namespace qv {

namespace {

// The most of a job's own PJL held back while looking for its language switch
// when the job's settings need the header; a longer preamble stops the job.
constexpr std::size_t kOwnPJLHoldLimit = 1024 * 1024;

// What a part of the pass reports: carry on, or stop the job with this status.
constexpr int kPassOn = -1;
constexpr int kFailed = 1;

void WriteLine(FILE* out, const char* line, std::size_t length) {
  fwrite_unlocked(line, 1, length, out);
}

void WriteText(FILE* out, const char* text) {
  fputs_unlocked(text, out);
  fputc_unlocked('\n', out);
}

bool StartsWith(const char* line, std::size_t length, const char* prefix) {
  const std::size_t prefix_length = std::strlen(prefix);
  return length >= prefix_length && std::memcmp(line, prefix, prefix_length) == 0;
}

// Reads the next line of the job into the line buffer.
bool ReadLine(char* line, std::size_t* length, InputStream& input) {
  *length = kLineBufferSize;
  return psgets(line, length, input) != nullptr;
}

// Reports a failed read of the job and gives the failure status.
int ReadFailure(const InputStream& input) {
  std::fprintf(stderr, "ERROR: unable to read print file: %s\n", std::strerror(input.error()));
  return kFailed;
}

// Reports a failed write of the printer data and gives the failure status.
int WriteFailure(int error) {
  std::fprintf(stderr, "ERROR: unable to write print data: %s\n", std::strerror(error));
  return kFailed;
}

// Reports a job whose own PJL has no language switch to put the header before.
int NoSwitchFailure() {
  std::fputs(
      "ERROR: The job brings PJL of its own without a PostScript language switch, so its "
      "hold and security settings cannot be added; the job is not printed.\n",
      stderr);
  return kFailed;
}

// Passes a job's own PJL up to its language switch, dropping job-name lines,
// and writes the job line and the header just before the switch; the first
// line may be the switch itself. When the job's settings ask for device-side
// handling, the PJL before the switch is held back, and a job without a switch
// is stopped before anything is written. Returns kPassOn or the exit status.
int PassOwnPJL(InputStream& input, FILE* out, char* line, std::size_t length, int num_options,
               cups_option_t* options, const JobIdentity& identity) {
  const bool needs_header = AsksForDeviceHandling(num_options, options);
  std::string held;
  bool job_line_written = false;
  auto write_job_line = [&]() {
    if (!job_line_written) {
      WriteText(out, UEL_PJL_JOB);
      job_line_written = true;
    }
  };
  auto pass = [&](const char* bytes, std::size_t count) {
    if (needs_header) {
      held.append(bytes, count);
    } else {
      WriteLine(out, bytes, count);
    }
  };
  auto write_header_before = [&](const char* bytes, std::size_t count) {
    write_job_line();
    WriteLine(out, held.data(), held.size());
    WritePJLHeader(num_options, options, out, identity);
    WriteLine(out, bytes, count);
  };

  // 1. The first line: the job line takes its place, or, when it is the
  //    switch, takes the place of its universal exit language sequence, so
  //    the header and the switch stay in the one PJL job the line began.
  if (IsLanguageSwitch(line, length)) {
    const std::size_t uel = std::strlen(UEL);
    write_header_before(line + uel, length - uel);
    return kPassOn;
  }
  if (!needs_header) {
    write_job_line();
  }

  // 2. The lines up to the switch.
  while (!input.eof()) {
    if (!ReadLine(line, &length, input)) {
      break;
    }
    if (StartsWith(line, length, PJL_JOB_NAME)) {
      continue;
    }
    if (IsLanguageSwitch(line, length)) {
      write_header_before(line, length);
      return kPassOn;
    }
    pass(line, length);
    if (held.size() > kOwnPJLHoldLimit) {
      return NoSwitchFailure();
    }
  }

  // 3. No switch: the job passes as it came, unless it needs the header.
  if (input.error() != 0) {
    return ReadFailure(input);
  }
  return needs_header ? NoSwitchFailure() : kPassOn;
}

}  // namespace

int RunJobPass(InputStream& input, FILE* out, int num_options, cups_option_t* options,
               const JobIdentity& identity) {
  // 1. A password setting the header cannot carry stops the job before any
  //    output: a job meant to be held must not print with a broken header.
  if (const char* setting = FindMalformedKeySetting(num_options, options)) {
    std::fprintf(stderr,
                 "ERROR: The setting %s does not hold a 72-byte enciphered password; the job "
                 "is not printed.\n",
                 setting);
    return kFailed;
  }

  // 2. The first line decides whether the job brings PJL of its own.
  char line[kLineBufferSize];
  std::size_t length = 0;
  if (!ReadLine(line, &length, input)) {
    if (input.error() != 0) {
      return ReadFailure(input);
    }
    std::fputs("ERROR: Empty print file!\n", stderr);
    return 0;
  }
  const bool own_pjl = StartsOwnPJL(line, length);

  // 3. Job line and header: in front of the job, or inside its own PJL.
  if (own_pjl) {
    const int status = PassOwnPJL(input, out, line, length, num_options, options, identity);
    if (status != kPassOn) {
      return status;
    }
  } else {
    WriteText(out, UEL_PJL_JOB);
    WritePJLHeader(num_options, options, out, identity);
    WriteText(out, PJL_ENTER_POSTSCRIPT);
    WriteLine(out, line, length);
  }

  // 4. The rest of the job.
  BorderState border = BorderStateForJob(num_options, options);
  int write_error = 0;
  {
    JobOutput job_output(out);
    write_error = CopyJob(input, job_output, border);
  }
  if (write_error == 0 && input.error() != 0) {
    return ReadFailure(input);
  }

  // 5. A wrapped job is closed here; a job with its own PJL closes itself.
  if (write_error == 0 && !own_pjl) {
    WriteText(out, UEL_PJL_EOJ);
    fputs_unlocked(UEL, out);
  }

  // 6. Everything must have reached the output: a full disk or a device that
  //    went away is a failed job, not a printed one.
  if (write_error == 0 && std::fflush(out) != 0) {
    write_error = errno != 0 ? errno : EIO;
  }
  if (write_error == 0 && std::ferror(out) != 0) {
    write_error = EIO;
  }
  return write_error != 0 ? WriteFailure(write_error) : 0;
}

}  // namespace qv
