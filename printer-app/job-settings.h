// One job's way through the driver before its first byte reaches the device:
// its IPP attributes read, mapped onto the PPD, its PIN taken, the feature
// code made. A job that cannot be printed as asked stops here.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

#include "printer-app/job-options.h"
#include "printer-app/printer-app.h"

namespace qv {

// Everything the job pass and the document writers need for one job.
struct PreparedJob {
  JobOptions options;
  std::string title;
  std::string user;
  std::string featureCode;
  // The page in points and its imageable area (x, y, width, height).
  double pageWidth = 0;
  double pageLength = 0;
  double areaX = 0;
  double areaY = 0;
  double areaWidth = 0;
  double areaHeight = 0;
  // The pages "page-ranges" asks for, from 1; 0 and 0 for every page.
  int firstPage = 0;
  int lastPage = 0;
};

// Reads the job's settings from its attributes and PAPPL's job options.
IppJobSettings ReadJobSettings(pappl_job_t* job, const pappl_pr_options_t* options);

// Checks a job request before a job is made of it, with the same mapping the
// job will get and the printer's defaults for what the request leaves out:
// job handling, box, accounts and finishings. `pinJob` says the request
// carries a PIN. Returns why the job cannot print as asked, or none.
std::optional<std::string> CheckJobRequest(const PpdModel& model, pappl_printer_t* printer,
                                           ipp_t* request, bool pinJob);

// Prepares the job. On failure the job is given the reason (as its message
// and a job-state reason), the reason is logged, and false is returned:
// nothing must then be written to the device.
bool PrepareJob(PrinterApp& app, pappl_job_t* job, const pappl_pr_options_t* options,
                PreparedJob& prepared);

// Stops a job with `message` as its reason, logged and shown as the job's
// message.
void FailJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message);

}  // namespace qv
