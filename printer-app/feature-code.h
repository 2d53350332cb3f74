// The PPD's feature code in a PostScript job's setup section, placed where
// CUPS's pstops places it, so the job pass sees the same PostScript as behind
// a CUPS queue.
#pragma once

#include <cups/ppd.h>

#include <cstdio>
#include <string>

#include "filter/input-stream.h"

namespace qv {

// The code of every marked option of the document and any-setup sections, as
// pstops emits it (each choice framed by its %%BeginFeature comments).
std::string FeatureCode(ppd_file_t* ppd);

// The code that tells the device to print `copies` copies of the job, framed
// as pstops frames code that is no PPD option; empty for one copy. Whether the
// copies are collated is the PPD's collate option.
std::string CopiesCode(int copies);

// Copies a PostScript job from `input` to `out` with `code` at the end of its
// setup section: before "%%EndSetup" when the job has one, otherwise in a
// setup section of its own after "%%EndProlog" or before the first page. A job
// without structure comments gets it right after its first line; PJL in front
// of the PostScript passes unchanged. Returns false when writing failed.
bool InsertFeatureCode(InputStream& input, FILE* out, const std::string& code);

}  // namespace qv
