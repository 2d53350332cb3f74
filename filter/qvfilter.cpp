// QVFilter: the CUPS filter that frames a PostScript job in PJL for the
// TALVERIN 770 and 750 printers.
//
//   QVFilter job-id user title copies options [file]
//
// The job is read from `file` or standard input and written to standard output
// with the PJL job header in front and, for a job that brought no PJL of its
// own, the PJL end of job behind. The printer's PPD is named by $PPD.

#include <cups/cups.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filter/border-adjust.h"
#include "filter/input-stream.h"
#include "filter/line-reader.h"
#include "filter/pjl-header.h"
#include "filter/pjl.h"

namespace {

// What one job holds, released in one place whichever way the pass ends.
struct JobResources {
  int input_fd = STDIN_FILENO;
  int num_options = 0;
  cups_option_t* options = nullptr;
  ppd_file_t* ppd = nullptr;

  ~JobResources() {
    if (input_fd != STDIN_FILENO) {
      ::close(input_fd);
    }
    if (options != nullptr) {
      cupsFreeOptions(num_options, options);
    }
    if (ppd != nullptr) {
      ppdClose(ppd);
    }
  }
};

void WriteLine(const char* line, std::size_t length) {
  fwrite_unlocked(line, 1, length, stdout);
}

void WriteText(const char* text) {
  fputs_unlocked(text, stdout);
  fputc_unlocked('\n', stdout);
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
void PassOwnPJL(QVInputStream& input, char* line, const JobResources& job,
                const QVJobIdentity& identity) {
  std::size_t length = 0;
  while (!input.eof()) {
    if (!ReadLine(line, &length, input)) {
      return;
    }
    if (StartsWith(line, length, PJL_JOB_NAME)) {
      continue;
    }
    if (std::strstr(line, PJL_ENTER_POSTSCRIPT) != nullptr) {
      WritePJLHeader(job.num_options, job.options, stdout, identity);
      WriteLine(line, length);
      return;
    }
    WriteLine(line, length);
  }
}

// Copies the rest of the job, adjusting border lines and dropping the
// end-of-transmission mark that follows the end-of-file comment.
void CopyJob(QVInputStream& input, char* line, QVBorderState& border) {
  bool seen_eof_comment = false;
  std::size_t length = 0;
  while (!input.eof()) {
    if (!ReadLine(line, &length, input)) {
      return;
    }
    QVBorderAdjustLine(border, line, &length);
    // Both tests look at the text up to the line's first zero byte.
    if (std::strcmp(line, "%%EOF\n") == 0) {
      seen_eof_comment = true;
    } else if (seen_eof_comment && line[0] == '\x04' && line[1] == '\0') {
      continue;
    }
    WriteLine(line, length);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // 1. Arguments: job-id user title copies options [file].
  if (argc != 6 && argc != 7) {
    std::fputs("ERROR: QVFilter job-id user title copies options [file]\n", stderr);
    return 1;
  }

  // A reader that went away must not kill the filter; write errors are ignored.
  std::signal(SIGPIPE, SIG_IGN);
  static char output_buffer[64 * 1024];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof(output_buffer));

  JobResources job;
  if (argc == 7) {
    job.input_fd = ::open(argv[6], O_RDONLY | O_CLOEXEC);
    if (job.input_fd < 0) {
      job.input_fd = STDIN_FILENO;
      std::perror("ERROR: unable to open print file.");
      return 1;
    }
  }
  QVInputStream input(job.input_fd);
  const QVJobIdentity identity{argv[3], argv[2]};

  // 2. Options and PPD.
  job.num_options = cupsParseOptions(argv[5], 0, &job.options);
  const char* ppd_path = std::getenv("PPD");
  job.ppd = ppdOpenFile(ppd_path);
  if (job.ppd == nullptr) {
    std::fprintf(stderr, "ERROR: ppeOpenFile(%s)\n", ppd_path ? ppd_path : "");
    return 0;
  }
  ppdMarkDefaults(job.ppd);
  cupsMarkOptions(job.ppd, job.num_options, job.options);

  // 3. The first line decides whether the job brings PJL of its own.
  char line[kQVLineBufferSize];
  std::size_t length = 0;
  if (!ReadLine(line, &length, input)) {
    std::fputs("ERROR: Empty print file!\n", stderr);
    return 0;
  }
  const bool own_pjl = StartsWith(line, length, UEL_PJL);

  // 4. Job line and header: in front of the job, or inside its own PJL.
  WriteText(UEL_PJL_JOB);
  if (own_pjl) {
    PassOwnPJL(input, line, job, identity);
  } else {
    WritePJLHeader(job.num_options, job.options, stdout, identity);
    WriteText(PJL_ENTER_POSTSCRIPT);
    WriteLine(line, length);
  }

  // 5. The rest of the job.
  QVBorderState border = QVBorderStateForJob(job.num_options, job.options);
  CopyJob(input, line, border);

  // 6. A wrapped job is closed here; a job with its own PJL closes itself.
  if (!own_pjl) {
    WriteText(UEL_PJL_EOJ);
    fputs_unlocked(UEL, stdout);
  }
  std::fflush(stdout);
  return 0;
}
