// What the printer application's callbacks share: the PPD's model of the
// printers, the conversion limits and the PINs of jobs waiting to print.
#pragma once

#include <string>

#include "printer-app/child-process.h"
#include "printer-app/job-secrets.h"
#include "printer-app/ppd-model.h"

// The application's state for the life of the process. PAPPL keeps pointers
// into `model` (media, tray and bin names), so the object outlives the system.
struct QVPrinterApp {
  QVPpdModel model;
  std::string pdfConverter = "/usr/bin/pdftops";
  QVChildLimits converterLimits;
  unsigned long long maxDocumentBytes = 512ull * 1024 * 1024;
  QVJobSecrets secrets;
  // The folder below which `file:` devices may write, or empty when the
  // administrator allows none.
  std::string fileDeviceFolder;
  // PWG names of the smallest and largest custom size.
  char customMinName[64] = "";
  char customMaxName[64] = "";
};

// The driver names the application offers.
inline constexpr char kQVDriver770[] = "talverin_770";
inline constexpr char kQVDriver750[] = "talverin_750";
