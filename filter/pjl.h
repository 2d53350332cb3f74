// PJL fragments the job pass compares and writes.
#pragma once

#include <cstddef>

// Universal exit language: the last bytes of a wrapped job.
inline constexpr char UEL[] = "\033%-12345X";
// A job whose first 13 bytes are these brings PJL of its own.
inline constexpr char UEL_PJL[] = "\033%-12345X@PJL";
// First line of every output.
inline constexpr char UEL_PJL_JOB[] = "\033%-12345X@PJL JOB";
// End-of-job line of a wrapped job.
inline constexpr char UEL_PJL_EOJ[] = "\033%-12345X@PJL EOJ";
// Job-name lines with this 13-byte prefix are dropped from a job's own PJL.
inline constexpr char PJL_JOB_NAME[] = "@PJL JOB NAME";
// Language switch written after the header and searched for in a job's own PJL.
inline constexpr char PJL_ENTER_POSTSCRIPT[] = "@PJL ENTER LANGUAGE = POSTSCRIPT";

namespace qv {

// Size of the job pass's one line buffer: 1023 bytes of line and a zero byte.
inline constexpr std::size_t kLineBufferSize = 1024;

}  // namespace qv
