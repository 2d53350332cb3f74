// Where the application steps into PAPPL's handling of job requests, of
// job processing and of the driver's capabilities.
//
// PAPPL 1.3 offers no public way to do what follows, so the application
// defines, in the executable, the functions through which PAPPL does these
// things; the dynamic linker binds PAPPL's calls to them, and each does the
// application's part and calls the original it found at start-up. The
// prototypes of PAPPL's private functions are those of PAPPL 1.3.1, the only
// version configure accepts; ResolveJobHooks refuses to start the
// application when any of them is missing.
//
// - _papplJobValidateDocumentAttributes: refuses a document format the
//   printer does not offer (PAPPL 1.3 looks for the offered formats where
//   they are not, and so accepts any), checks "job-password" (refusing a
//   hashed PIN or one the device's field cannot hold, with a message saying
//   why), takes it out of the request so it is never stored, logged later or
//   returned, and keeps "job-hold-until" "indefinite" for the device instead
//   of holding the job here;
// - _papplJobCreate: hands the PIN of the request to the job made from it;
// - _papplLogAttributes: shows "job-password" as "(hidden)" in the log of
//   requests, which PAPPL writes before the request is validated;
// - _papplJobProcess: one job of a printer at a time, each once, oldest
//   first. PAPPL 1.3 starts a job's thread before marking the job as
//   processing, so two checks for work in quick succession can start the same
//   job twice, or a second job while the first is still processing; and it
//   starts the newest pending job first;
// - _papplJobCopyDocumentData: PWG and Apple raster documents, which PAPPL
//   prints while they arrive, take the printer's turn like any other job. When
//   the printer is busy the request is refused as busy here: PAPPL's own
//   refusal takes the printer's lock and then the system's, the opposite
//   order of the state saving, and the two can wait on each other forever;
// - _papplPrinterIsAuthorized: printing needs no login, as on any printer,
//   wherever the application listens (loopback unless the administrator says
//   otherwise), unless the printer has a print group. PAPPL 1.3 asks every
//   client for a login to print as soon as logins are on for its
//   administrative pages, which would leave local desktops and CUPS queues
//   unable to print. Everything else about jobs (cancelling, holding,
//   releasing another's job) still needs the owner or an administrator;
// - ippCopyAttributes (libcups): lets the driver's capability attributes
//   replace PAPPL's attributes of the same name;
// - cupsRasterReadHeader2 (libcups): keeps, for the thread reading a raster
//   document, the header of the page whose lines PAPPL then hands to the
//   driver (see LastRasterHeader);
// - avahi_service_browser_new and avahi_service_resolver_new
//   (libavahi-client): PAPPL calls them without checking that it has a
//   connection to the Avahi daemon, and they abort the process without one
//   (the device list of the "Add Printer" page, printing to a dnssd: device).
#pragma once

#include <cups/raster.h>

#include <string>

namespace qv {

struct PrinterApp;

// The job attribute that records that a job was submitted with a PIN, so a
// job whose PIN is gone (the application restarted) is not printed unheld.
inline constexpr char kPinJobAttribute[] = "talverin-pin-job";

// Finds the original of every hooked function. Returns the empty string, or a
// message naming the functions that are missing.
std::string ResolveJobHooks();

// The header of the last raster page read on the calling thread, or null.
// PAPPL 1.3 hands the driver's raster callbacks the printer's page header
// (8-bit gray) with the lines of the page as sent, which may be 1-bit: this
// is what those lines hold. cupsRasterReadHeader2 (libcups) is hooked for it.
const cups_page_header2_t* LastRasterHeader();

// Forgets the calling thread's raster page header once its job has ended.
void ForgetRasterHeader();

// Lets the hooks reach the application's PIN store.
void InstallJobHooks(PrinterApp* app);

// From now on no job starts and no thread waiting for a printer touches
// PAPPL's objects again: the application is stopping.
void StopStartingJobs();

// Waits up to `milliseconds` until no printer is processing a job. Returns
// whether none is.
bool WaitForIdlePrinters(int milliseconds);

}  // namespace qv
