// Starting QVFilter in a child process with files for its streams.

#include "filter-runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/program-run.h"

namespace {

namespace fs = std::filesystem;

// The temporary folder of this test program, removed when it exits.
const fs::path& TempFolder() {
  // The lambda runs on the first call only, so later calls return the same folder.
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "qvfilter-test-XXXXXX").string();
    // mkdtemp fills in the X characters within the string's own buffer, which is why the pattern
    // cannot be const.
    const char* made = mkdtemp(pattern.data());
    std::atexit([] { fs::remove_all(TempFolder()); });
    return fs::path(made ? made : pattern);
  }();
  return folder;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

}  // namespace

std::vector<std::string> JobArgs(const std::string& options) {
  return {"1", "lp-user", "doc", "1", options};
}

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const fs::path path = TempFolder() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

FilterRun RunFilter(const FilterInvocation& invocation) {
  // Numbers the stream files, run1.in, run1.out and so on, so that runs within one test program do
  // not overwrite each other.
  static int counter = 0;
  const std::string base = "run" + std::to_string(++counter);
  const std::string in_path = WriteTempFile(base + ".in", invocation.input);
  const fs::path out_path = TempFolder() / (base + ".out");
  const fs::path err_path = TempFolder() / (base + ".err");

  int gone[2] = {-1, -1};
  if (invocation.stdout_reader_gone && pipe(gone) == 0) {
    // With the read end closed before the fork, the child cannot inherit a reader, and its writes
    // to the pipe fail.
    close(gone[0]);
  }

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, STDIN_FILENO);
    dup2(err, STDERR_FILENO);
    if (invocation.close_stdout) {
      close(STDOUT_FILENO);
    } else if (invocation.stdout_reader_gone) {
      dup2(gone[1], STDOUT_FILENO);
    } else if (invocation.stdout_full) {
      dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
    } else {
      dup2(out, STDOUT_FILENO);
    }
    // A sanitizer report gets an exit status of its own.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      setenv(name, qvtest::WithSanitizerExitCode(std::getenv(name)).c_str(), 1);
    }
    // A PPD variable inherited from the caller is removed, so an unset variable can be tested
    // apart from an empty one.
    if (invocation.ppd_set) {
      setenv("PPD", invocation.ppd.c_str(), 1);
    } else {
      unsetenv("PPD");
    }
    // The pointers lead into invocation.args, which outlives the execv call; execv needs the null
    // pointer at the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("QVFilter"));
    for (const std::string& arg : invocation.args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(QVFILTER_PATH, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers, so the child does not remove
    // the temporary folder its parent still uses.
    _exit(127);
  }
  if (gone[1] >= 0) {
    close(gone[1]);
  }

  int wait_status = 0;
  // The output files are read only after the child has ended, when they are complete.
  waitpid(pid, &wait_status, 0);
  FilterRun run;
  // A filter killed by SIGPIPE, signal 13, gives 141.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  // A failed expectation is recorded against the running test, and the result is still returned.
  EXPECT_NE(run.status, qvtest::kSanitizerExitCode) << "reported by a sanitizer:\n" << run.err;
  EXPECT_FALSE(qvtest::HoldsSanitizerReport(run.err)) << "reported by a sanitizer:\n" << run.err;
  return run;
}
