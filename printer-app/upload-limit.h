// Where the application stops a document upload at the size limit.
//
// PAPPL 1.3 copies a job's document to the spool whole before anything can
// look at its size, so an upload that never ends fills the disk. Every byte
// of a request's body reaches PAPPL through libcups' httpRead2, and each
// request on a connection starts with httpReadRequest, both called from the
// client's own thread. The executable defines both (the dynamic linker binds
// PAPPL's calls to them); they count the body's bytes per request and, once
// the count passes the document size limit, httpRead2 fails (errno EFBIG):
// PAPPL then refuses the request and drops the job, and streamed raster stops.
#pragma once

namespace qv {

struct PrinterApp;

// Applies `app`'s document size limit to every request from now on. False,
// with the reason on standard error, when libcups' own functions cannot be
// found: the application must not run without the limit.
bool InstallUploadLimit(const PrinterApp* app);

}  // namespace qv
