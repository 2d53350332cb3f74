// The driver's job callbacks: every document, whatever its format, becomes
// PostScript with the PPD's feature code and leaves through the filter's job
// pass, so the device gets the bytes QVFilter writes for the same PostScript
// and settings.
#pragma once

#include <pappl/pappl.h>

// PostScript documents (the driver's own format).
bool QVPrintPostScriptFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

// PDF documents, turned into PostScript by the converter; `data` is the
// QVPrinterApp.
bool QVFilterPdf(pappl_job_t* job, pappl_device_t* device, void* data);

// JPEG and PNG pictures, as one image page fitted to the imageable area
// (PAPPL's own PNG filter is replaced: it can loop for ever on a damaged
// file); `data` is the QVPrinterApp.
bool QVFilterJpeg(pappl_job_t* job, pappl_device_t* device, void* data);
bool QVFilterPng(pappl_job_t* job, pappl_device_t* device, void* data);

// Plain text, in a fixed-width font on the job's paper.
bool QVFilterText(pappl_job_t* job, pappl_device_t* device, void* data);

// PWG and Apple raster pages, as image pages.
bool QVRasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool QVRasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                       unsigned page);
bool QVRasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                       unsigned y, const unsigned char* line);
bool QVRasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page);
bool QVRasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
