// Running a document converter as a child process with bounded time, memory
// and output, without a shell.
#pragma once

#include <string>
#include <vector>

// Limits of one converter run.
struct QVChildLimits {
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
std::string QVRunBoundedChild(const std::vector<std::string>& argv, int outputFd,
                              const QVChildLimits& limits, bool (*canceled)(void*) = nullptr,
                              void* data = nullptr);
