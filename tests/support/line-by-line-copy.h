// The copy loop as it must behave, written the plain way: every line read
// with psgets and examined. The copy-loop test and the job-pass fuzz target
// check the real loop, which skips most lines, against it.
#pragma once

#include <string>

#include "filter/border-adjust.h"
#include "filter/input-stream.h"

namespace qvtest {

// Reads `input` to its end line by line, applies the border adjustment to
// each line and drops the end-of-transmission mark after "%%EOF\n"; returns
// the bytes written.
std::string LineByLineCopy(qv::InputStream& input, qv::BorderState border);

}  // namespace qvtest
