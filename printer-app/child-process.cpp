// Bounded child processes for document conversion.

#include "printer-app/child-process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace qv {

namespace {

// Sets one resource limit, soft and hard.
void Limit(int resource, unsigned long long value) {
  struct rlimit limit;
  // Soft and hard limits are equal, so the child gets no grace between them. Only the child calls
  // this, which leaves the application's own limits alone.
  limit.rlim_cur = static_cast<rlim_t>(value);
  limit.rlim_max = static_cast<rlim_t>(value);
  setrlimit(resource, &limit);
}

}  // namespace

std::string RunBoundedChild(const std::vector<std::string>& argv, int outputFd,
                            const ChildLimits& limits, bool (*canceled)(void*), void* data) {
  // 1. Everything the child needs is prepared before fork: between fork and
  //    exec only async-signal-safe calls are made.
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') {
    return "no converter program";
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    // The pointers refer to the strings in argv, which must stay unchanged until the fork; the
    // null added after the loop ends the list for execv.
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    return std::string("cannot open /dev/null: ") + std::strerror(errno);
  }

  // 2. The child: its own process group, limits, streams, the program.
  const pid_t pid = fork();
  if (pid == 0) {
    // Parent and child both set the group, so it exists whichever runs first and the kill by group
    // below can reach it.
    setpgid(0, 0);
    Limit(RLIMIT_AS, limits.memoryBytes);
    Limit(RLIMIT_FSIZE, limits.outputBytes);
    // The extra second lets the wall clock normally win: 120 seconds allow 121 of CPU time. A
    // converter with several busy threads can still reach the CPU limit first.
    Limit(RLIMIT_CPU, static_cast<unsigned long long>(limits.seconds) + 1);
    Limit(RLIMIT_CORE, 0);
    dup2(null_fd, STDIN_FILENO);
    dup2(outputFd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    // This must follow the dup2 calls, because it closes the original descriptors they copy from.
    closefrom(STDERR_FILENO + 1);
    execv(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
  }
  close(null_fd);
  if (pid < 0) {
    return std::string("cannot start the converter: ") + std::strerror(errno);
  }
  setpgid(pid, pid);

  // 3. Wait within the time limit; a run that overstays is killed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  int status = 0;
  for (;;) {
    // The result is 0 while the child still runs, which falls through to the cancel and deadline
    // tests.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      break;
    }
    if (done < 0 && errno != EINTR) {
      return std::string("lost the converter: ") + std::strerror(errno);
    }
    const bool stop = canceled != nullptr && canceled(data);
    if (stop || std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      // The second kill reaches the child even if its group could not be set up, and the waitpid
      // after it reaps the child so no zombie remains.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return stop ? "canceled"
                  : "the converter took longer than " + std::to_string(limits.seconds) + " seconds";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // 4. What the exit says.
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) {
      return {};
    }
    if (WEXITSTATUS(status) == 127) {
      return "the converter " + argv[0] + " could not be run";
    }
    return "the converter failed with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // Kills made by the loop have already returned above, so SIGKILL here is taken as the hard CPU
    // limit.
    if (sig == SIGXCPU || sig == SIGKILL) {
      return "the converter ran out of time";
    }
    if (sig == SIGXFSZ) {
      return "the converter's output grew past its limit";
    }
    return std::string("the converter stopped on signal ") + strsignal(sig);
  }
  return "the converter ended abnormally";
}

}  // namespace qv
