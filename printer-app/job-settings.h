// One job's way through the driver before its first byte reaches the device:
// its IPP attributes read, mapped onto the PPD, its PIN taken, the feature
// code made. A job that cannot be printed as asked stops here.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "printer-app/job-options.h"
#include "printer-app/printer-app.h"

// Everything the job pass and the document writers need for one job.
struct QVPreparedJob {
  QVJobOptions options;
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
};

// A value as ippAttributeString writes it (a backslash before each
// backslash, quote and bracket), back as it was sent.
std::string QVUnquoteAttributeString(const char* quoted);

// Reads the job's settings from its attributes and PAPPL's job options.
QVIppJobSettings QVReadJobSettings(pappl_job_t* job, const pappl_pr_options_t* options);

// Prepares the job. On failure the job is given the reason (as its message
// and a job-state reason), the reason is logged, and false is returned:
// nothing must then be written to the device.
bool QVPrepareJob(QVPrinterApp& app, pappl_job_t* job, const pappl_pr_options_t* options,
                  QVPreparedJob& prepared);

// Stops a job with `message` as its reason, logged and shown as the job's
// message.
void QVFailJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message);
