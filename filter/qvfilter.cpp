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

#include "filter/input-stream.h"
#include "filter/job-pass.h"
#include "filter/job-preparation.h"
#include "valuecodec/key-config.h"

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

// Widens a pipe to 1 MiB, the most an unprivileged process may ask for, so
// the filters on either side of it switch turns a sixteenth as often as with
// the 64 KiB default. Anything that is not a pipe, or a refusal, is left as it
// was: the job runs the same, only slower.
void WidenPipe(int fd) {
  constexpr int kPipeBytes = 1 << 20;
  fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
}

}  // namespace

int main(int argc, char* argv[]) {
  // 1. Arguments: job-id user title copies options [file].
  if (argc != 6 && argc != 7) {
    std::fputs("ERROR: QVFilter job-id user title copies options [file]\n", stderr);
    return 1;
  }

  // A reader that went away must not kill the filter: the failed write is
  // reported and the job fails.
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
  WidenPipe(job.input_fd);
  WidenPipe(STDOUT_FILENO);
  qv::InputStream input(job.input_fd);
  const qv::JobIdentity identity{argv[3], argv[2]};

  // 2. Options: entries typed into the dialog, a PIN, and what a held job
  //    needs; a job that cannot be held as it asks stops here, before any
  //    output, so that it never prints unheld.
  job.num_options = cupsParseOptions(argv[5], 0, &job.options);
  const qv::JobPreparation prepared =
      qv::PrepareJobOptions(&job.num_options, &job.options, argv[2], argv[1],
                            [] { return qv::LoadKeyConfig(qv::KeyConfigPath()); });
  if (prepared.refused) {
    std::fprintf(stderr, "ERROR: %s\n", prepared.message.c_str());
    return 1;
  }
  if (!prepared.heldID.empty()) {
    std::fprintf(stderr, "INFO: Held at the printer for secure print under the ID \"%s\"\n",
                 prepared.heldID.c_str());
  }

  // 3. PPD.
  const char* ppd_path = std::getenv("PPD");
  job.ppd = ppdOpenFile(ppd_path);
  if (job.ppd == nullptr) {
    std::fprintf(stderr, "ERROR: ppeOpenFile(%s)\n", ppd_path ? ppd_path : "");
    return 1;
  }
  ppdMarkDefaults(job.ppd);
  cupsMarkOptions(job.ppd, job.num_options, job.options);

  // 4. The job itself.
  const int status = qv::RunJobPass(input, stdout, job.num_options, job.options, identity);
  std::fflush(stdout);
  return status;
}
