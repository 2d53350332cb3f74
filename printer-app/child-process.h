// Running a document converter as a child process with bounded time, memory
// and output, without a shell.
#pragma once

#include <string>
#include <vector>

namespace qv {

// Limits of one converter run.
struct ChildLimits {
  int seconds = 120;                                       // wall-clock time
  unsigned long long memoryBytes = 1024ull * 1024 * 1024;  // address space
  unsigned long long outputBytes = 2048ull * 1024 * 1024;  // largest file written
};

// Runs `argv` (argv[0] an absolute path) with standard input from /dev/null,
// standard output to `outputFd` and standard error discarded, in a process
// group of its own. The child gets the memory, output and CPU-time limits;
// when the wall-clock time runs out, or `canceled` (polled while waiting)
// returns true, the whole group is killed. Returns the empty string on exit
// status 0, otherwise what went wrong.
std::string RunBoundedChild(const std::vector<std::string>& argv, int outputFd,
                            const ChildLimits& limits, bool (*canceled)(void*) = nullptr,
                            void* data = nullptr);

}  // namespace qv
