// The job pass: one PostScript job in, the same job framed in PJL out.
#pragma once

#include <cups/cups.h>

#include <cstdio>

#include "filter/input-stream.h"
#include "filter/pjl-header.h"

namespace qv {

// Reads the whole job from `input` and writes it to `out`: the job line, the
// header for the job's options (in front of the job, or just before the
// language switch of a job that brings PJL of its own), the job with its border
// lines adjusted, and for a wrapped job the end of job. Returns the filter's
// exit status: 0 for a job passed whole (and for an empty one), 1 when the
// input cannot be read, the output cannot be written, a password setting does
// not hold the 72 cipher bytes, or a job with PJL of its own that needs the
// header has no language switch to put it before (nothing is written in the
// last two cases). Each failure is told on standard error in an "ERROR:" line.
int RunJobPass(InputStream& input, FILE* out, int numOptions, cups_option_t* options,
               const JobIdentity& identity);

}  // namespace qv
