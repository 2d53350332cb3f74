// Where the application steps into PAPPL's handling of job requests and of
// the driver's capabilities.
//
// PAPPL 1.3 offers no callback between reading a Print-Job, Create-Job or
// Validate-Job request and creating the job, and it drops operation
// attributes such as "job-password" on the way. It also builds
// "finishings-supported" and its relatives from its own three finishing bits
// and appends, rather than replaces, a driver's own values. So the
// application defines, in the executable, the three functions through which
// PAPPL does these things; the dynamic linker binds PAPPL's calls to them,
// and each does the application's part and calls PAPPL's (or libcups')
// original:
//
// - _papplJobValidateDocumentAttributes: checks "job-password" (refusing a
//   hashed PIN or one the device's field cannot hold, with a message saying
//   why), takes it out of the request so it is never stored, logged later or
//   returned, and keeps "job-hold-until" "indefinite" for the device instead
//   of holding the job here;
// - _papplJobCreate: hands the PIN of the request to the job that was made
//   from it;
// - _papplJobProcess: processes each job once, and one job of a printer at
//   a time. PAPPL 1.3 starts a job's thread before marking the job as
//   processing, so two checks for work in quick succession (a job ending as
//   a Release-Job or a new job arrives) can start the same job twice, or a
//   second job while the first is still processing. Both would share the
//   printer's one open device, and the job that ends first would close it
//   under the other.
// - ippCopyAttributes: lets the driver's capability attributes replace
//   PAPPL's attributes of the same name.
#pragma once

#include <cups/ipp.h>

#include <cstddef>
#include <optional>
#include <string>

struct QVPrinterApp;

// The job attribute that records that a job was submitted with a PIN, so a
// job whose PIN is gone (the application restarted) is not printed unheld.
inline constexpr char kQVPinJobAttribute[] = "talverin-pin-job";

// Lets the hooks reach the application's PIN store.
void QVInstallJobHooks(QVPrinterApp* app);
