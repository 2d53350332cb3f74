// The job pass of QVFilter: the job line, the PJL header, the job with its
// border lines adjusted, and the end of job.

#include "filter/job-pass.h"

#include <cstring>

#include "filter/border-adjust.h"
#include "filter/job-copy.h"
#include "filter/job-output.h"
#include "filter/line-reader.h"
#include "filter/pjl.h"

namespace {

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
bool ReadLine(char* line, std::size_t* length, QVInputStream& input) {
  *length = kQVLineBufferSize;
  return psgets(line, length, input) != nullptr;
}

// Passes a job's own PJL up to its language switch, dropping job-name lines,
// and writes the header just before the switch. Without a switch the header is
// never written.
void PassOwnPJL(QVInputStream& input, FILE* out, char* line, int num_options,
                cups_option_t* options, const QVJobIdentity& identity) {
  std::size_t length = 0;
  while (!input.eof()) {
    if (!ReadLine(line, &length, input)) {
      return;
    }
    if (StartsWith(line, length, PJL_JOB_NAME)) {
      continue;
    }
    if (std::strstr(line, PJL_ENTER_POSTSCRIPT) != nullptr) {
      WritePJLHeader(num_options, options, out, identity);
      WriteLine(out, line, length);
      return;
    }
    WriteLine(out, line, length);
  }
}

}  // namespace

int QVRunJobPass(QVInputStream& input, FILE* out, int num_options, cups_option_t* options,
                 const QVJobIdentity& identity) {
  // 1. The first line decides whether the job brings PJL of its own.
  char line[kQVLineBufferSize];
  std::size_t length = 0;
  if (!ReadLine(line, &length, input)) {
    std::fputs("ERROR: Empty print file!\n", stderr);
    return 0;
  }
  const bool own_pjl = StartsWith(line, length, UEL_PJL);

  // 2. Job line and header: in front of the job, or inside its own PJL.
  WriteText(out, UEL_PJL_JOB);
  if (own_pjl) {
    PassOwnPJL(input, out, line, num_options, options, identity);
  } else {
    WritePJLHeader(num_options, options, out, identity);
    WriteText(out, PJL_ENTER_POSTSCRIPT);
    WriteLine(out, line, length);
  }

  // 3. The rest of the job.
  QVBorderState border = QVBorderStateForJob(num_options, options);
  {
    QVJobOutput job_output(out);
    QVCopyJob(input, job_output, border);
  }

  // 4. A wrapped job is closed here; a job with its own PJL closes itself.
  if (!own_pjl) {
    WriteText(out, UEL_PJL_EOJ);
    fputs_unlocked(UEL, out);
  }
  return 0;
}
