// What the printer application's callbacks share: the PPD's model of the
// printers, the conversion limits and the PINs of jobs waiting to print.
#pragma once

#include <string>

#include "printer-app/child-process.h"
#include "printer-app/job-secrets.h"
#include "printer-app/ppd-model.h"

namespace qv {

// The application's state for the life of the process. PAPPL keeps pointers
// into `model` (media, tray and bin names), so the object outlives the system.
struct PrinterApp {
  PpdModel model;
  std::string pdfConverter = "/usr/bin/pdftops";
  ChildLimits converterLimits;
  unsigned long long maxDocumentBytes = 512ull * 1024 * 1024;
  JobSecrets secrets;
  // The folder below which `file:` devices may write, or empty when the
  // administrator allows none.
  std::string fileDeviceFolder;
  // PWG names of the smallest and largest custom size.
  char customMinName[64] = "";
  char customMaxName[64] = "";
};

// The driver names the application offers.
inline constexpr char kDriver770[] = "talverin_770";
inline constexpr char kDriver750[] = "talverin_750";

}  // namespace qv
