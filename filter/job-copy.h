// The copy loop of the job pass: the job after its first line (and after the
// PJL of a job that brings its own), border lines adjusted, the end-of-
// transmission mark after the end-of-file comment dropped.
#pragma once

#include "filter/border-adjust.h"
#include "filter/input-stream.h"
#include "filter/job-output.h"

namespace qv {

// Copies the rest of `input` to `out`. The result is, byte for byte, that of
// reading the input line by line with psgets and, for each line, applying the
// border adjustment, then writing it unless it is the lone 0x04 byte after a
// "%%EOF\n" line. Lines that cannot be affected go out untouched in large runs.
// Stops at the first failed write and returns its system error number, else 0;
// a failed read ends the copy like the end of the job (see input.error()).
int CopyJob(InputStream& input, JobOutput& out, BorderState& border);

}  // namespace qv
