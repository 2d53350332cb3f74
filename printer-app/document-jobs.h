// The driver's job callbacks: every document, whatever its format, becomes
// PostScript with the PPD's feature code and leaves through the filter's job
// pass, so the device gets the bytes QVFilter writes for the same PostScript
// and settings.
#pragma once

#include <pappl/pappl.h>

namespace qv {

// PostScript documents (the driver's own format).
bool PrintPostScriptFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

// PDF documents, turned into PostScript by the converter; `data` is the
// PrinterApp.
bool FilterPdf(pappl_job_t* job, pappl_device_t* device, void* data);

// JPEG and PNG pictures, as one image page fitted to the imageable area
// (PAPPL's own PNG filter is replaced: it can loop for ever on a damaged
// file); `data` is the PrinterApp.
bool FilterJpeg(pappl_job_t* job, pappl_device_t* device, void* data);
bool FilterPng(pappl_job_t* job, pappl_device_t* device, void* data);

// Plain text, in a fixed-width font on the job's paper.
bool FilterText(pappl_job_t* job, pappl_device_t* device, void* data);

// PWG and Apple raster pages, as image pages.
bool RasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool RasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page);
bool RasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned y, const unsigned char* line);
bool RasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                   unsigned page);
bool RasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace qv
