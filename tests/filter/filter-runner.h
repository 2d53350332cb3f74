// Runs the built QVFilter as CUPS runs it and collects what it wrote.
#pragma once

#include <string>
#include <vector>

struct FilterRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number
};

struct FilterInvocation {
  std::vector<std::string> args;  // after the program name
  std::string input;              // written to a file, fed on standard input
  std::string ppd = std::string(QV_FIXTURES) + "/filter/minimal.ppd";
  bool ppd_set = true;
  bool close_stdout = false;        // start with standard output closed
  bool stdout_reader_gone = false;  // standard output is a pipe nobody reads
  bool stdout_full = false;         // standard output is a full disk (/dev/full)
};

// The usual five arguments: job 1 of "lp-user", titled "doc", with `options`.
std::vector<std::string> JobArgs(const std::string& options);

// Runs the filter and waits for it. A sanitizer report makes the filter exit
// with its own status and fails the calling test.
FilterRun RunFilter(const FilterInvocation& invocation);

// A file in a fresh temporary folder holding `bytes`; removed with the folder
// at the end of the test program.
std::string WriteTempFile(const std::string& name, const std::string& bytes);
