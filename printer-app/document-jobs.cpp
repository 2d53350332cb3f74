// Printing PostScript, PDF, JPEG and raster documents through the job pass.

#include "printer-app/document-jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "filter/input-stream.h"
#include "printer-app/child-process.h"
#include "printer-app/document-format.h"
#include "printer-app/feature-code.h"
#include "printer-app/image-decode.h"
#include "printer-app/job-hooks.h"
#include "printer-app/job-pass-pipe.h"
#include "printer-app/ps-image.h"
#include "printer-app/text-document.h"

namespace qv {

namespace {

// The application behind a job's printer.
PrinterApp* AppOf(pappl_job_t* job) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  return static_cast<PrinterApp*>(data.extension);
}

// The device's finest resolution: pictures are never sent with more samples
// than their place on the page holds at it.
constexpr double kDeviceDpi = 600;

// The largest page a raster page may describe, in points (200 inches, the
// largest page PostScript interpreters are required to take).
constexpr double kMaxPagePoints = 14400;

// Whether PAPPL was asked to cancel the job.
bool JobCanceled(void* job) {
  return papplJobIsCanceled(static_cast<pappl_job_t*>(job));
}

// Ends a pass that could not finish. A cancelled job is no failure: the pass
// answers true and PAPPL ends the job as cancelled by its user (an answer of
// false would show it aborted until PAPPL is done with it). Any other job
// gets `message` as its reason, and the answer is false.
bool StopJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message) {
  if (papplJobIsCanceled(job)) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Stopped: the job was canceled.");
    return true;
  }
  FailJob(job, reason, message);
  return false;
}

// Closes a file descriptor.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

// Opens the job's document and checks that it is what the job says it is
// and not larger than the configured limit. Returns the descriptor, or -1
// after failing the job.
int OpenDocument(PrinterApp& app, pappl_job_t* job, DocumentKind kind) {
  const char* filename = papplJobGetFilename(job);
  const int fd = filename != nullptr ? open(filename, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    FailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job's document cannot be read.");
    return -1;
  }
  struct stat info;
  std::string problem;
  if (fstat(fd, &info) != 0 || info.st_size == 0) {
    problem = "The document is empty.";
  } else if (static_cast<unsigned long long>(info.st_size) > app.maxDocumentBytes) {
    problem = "The document is larger than the printer's limit of " +
              std::to_string(app.maxDocumentBytes / (1024 * 1024)) + " MiB.";
  } else {
    unsigned char head[1024];
    const ssize_t got = pread(fd, head, sizeof(head), 0);
    if (got <= 0 || !DocumentIs(kind, head, static_cast<std::size_t>(got))) {
      problem = std::string("The document is not ") + DocumentKindName(kind) + ".";
    }
  }
  if (!problem.empty()) {
    close(fd);
    FailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, problem);
    return -1;
  }
  return fd;
}

// Sends PostScript from `fd` with the feature code through the job pass.
bool PassPostScript(pappl_job_t* job, const PreparedJob& prepared, int fd, pappl_device_t* device) {
  JobPassPipe pass;
  if (!pass.start(prepared, device, job)) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
  }
  bool written = false;
  {
    InputStream input(fd);
    written = InsertFeatureCode(input, pass.input(), prepared.featureCode);
  }
  const bool finished = pass.finish();
  if (!written || !finished) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
  }
  papplJobSetImpressionsCompleted(job, 1);
  return true;
}

// The limits a picture for this job is decoded within: the system's
// advertised size limits, and reduction to what its place on the page holds.
ImageLimits PictureLimits(pappl_job_t* job, const PreparedJob& prepared) {
  ImageLimits limits;
  int max_width = 0;
  int max_height = 0;
  const std::size_t max_bytes = papplSystemGetMaxImageSize(
      papplPrinterGetSystem(papplJobGetPrinter(job)), &max_width, &max_height);
  if (max_width > 0) {
    limits.maxWidth = max_width;
  }
  if (max_height > 0) {
    limits.maxHeight = max_height;
  }
  if (max_bytes > 0) {
    limits.maxBytes = std::min(limits.maxBytes, max_bytes);
  }
  limits.targetWidth =
      std::max(1, static_cast<int>(std::ceil(prepared.areaWidth / 72 * kDeviceDpi)));
  limits.targetHeight =
      std::max(1, static_cast<int>(std::ceil(prepared.areaHeight / 72 * kDeviceDpi)));
  limits.canceled = JobCanceled;
  limits.cancelData = job;
  return limits;
}

// Decodes a picture with `decode` and prints it as one page fitted into the
// imageable area.
bool PrintPicture(pappl_job_t* job, pappl_device_t* device, PrinterApp& app, DocumentKind kind,
                  std::string (*decode)(FILE*, const ImageLimits&, GrayImage&)) {
  // 1. Settings, then the whole picture decoded before anything is sent.
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  PreparedJob prepared;
  const bool ready = PrepareJob(app, job, options, prepared);
  papplJobDeletePrintOptions(options);
  if (!ready) {
    return false;
  }
  FdCloser fd{OpenDocument(app, job, kind)};
  if (fd.fd < 0) {
    return false;
  }
  FILE* file = fdopen(fd.fd, "rb");
  if (file == nullptr) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job's document cannot be read.");
  }
  fd.fd = -1;
  GrayImage image;
  const std::string problem = decode(file, PictureLimits(job, prepared), image);
  std::fclose(file);
  if (!problem.empty()) {
    return StopJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, problem);
  }

  // 2. One page, the picture fitted into the imageable area.
  JobPassPipe pass;
  if (!pass.start(prepared, device, job)) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
  }
  PostScriptImageWriter writer(pass.input());
  writer.begin(prepared.title, prepared.featureCode);
  writer.beginPage(prepared.pageWidth, prepared.pageLength,
                   FitImage(image.width, image.height, prepared.areaX, prepared.areaY,
                            prepared.areaWidth, prepared.areaHeight),
                   image.width, image.height, 8);
  for (int y = 0; y < image.height; ++y) {
    if (y % 64 == 0 && papplJobIsCanceled(job)) {
      break;
    }
    writer.writeRow(image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                    static_cast<std::size_t>(image.width));
  }
  const bool page_written = writer.endPage();
  writer.end();
  if (!pass.finish() || !page_written || papplJobIsCanceled(job)) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
  }
  papplJobSetImpressionsCompleted(job, 1);
  return true;
}

// The state of one raster job between its callbacks.
struct RasterJob {
  PreparedJob prepared;
  JobPassPipe pass;
  std::unique_ptr<PostScriptImageWriter> writer;
  // The bytes of a line PAPPL hands over, and of an image row.
  unsigned lineBytes = 0;
  std::vector<unsigned char> row;
  // 1-bit lines whose 1 bits are white, turned round for the image's black.
  bool invert = false;
};

}  // namespace

bool PrintPostScriptFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  PrinterApp& app = *AppOf(job);
  PreparedJob prepared;
  if (!PrepareJob(app, job, options, prepared)) {
    return false;
  }
  FdCloser document{OpenDocument(app, job, DocumentKind::kPostScript)};
  return document.fd >= 0 && PassPostScript(job, prepared, document.fd, device);
}

bool FilterPdf(pappl_job_t* job, pappl_device_t* device, void* data) {
  PrinterApp& app = *static_cast<PrinterApp*>(data);

  // 1. Settings and document first: nothing reaches the device before both
  //    are sound.
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  PreparedJob prepared;
  const bool ready = PrepareJob(app, job, options, prepared);
  papplJobDeletePrintOptions(options);
  if (!ready) {
    return false;
  }
  FdCloser pdf{OpenDocument(app, job, DocumentKind::kPdf)};
  if (pdf.fd < 0) {
    return false;
  }

  // 2. The converter writes PostScript for the job's paper into a spool file.
  char ps_name[1024];
  FdCloser ps{papplJobOpenFile(job, ps_name, sizeof(ps_name), nullptr, "ps", "w")};
  if (ps.fd < 0) {
    FailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "No room for the converted document.");
    return false;
  }
  const std::vector<std::string> argv{app.pdfConverter,
                                      "-level3",
                                      "-paperw",
                                      std::to_string(static_cast<int>(prepared.pageWidth + 0.5)),
                                      "-paperh",
                                      std::to_string(static_cast<int>(prepared.pageLength + 0.5)),
                                      papplJobGetFilename(job),
                                      "-"};
  // Only the pages "page-ranges" asks for.
  std::vector<std::string> command = argv;
  if (prepared.firstPage > 0) {
    const std::vector<std::string> pages{"-f", std::to_string(prepared.firstPage), "-l",
                                         std::to_string(prepared.lastPage)};
    command.insert(command.begin() + 1, pages.begin(), pages.end());
  }
  const std::string failure =
      RunBoundedChild(command, ps.fd, app.converterLimits, JobCanceled, job);
  bool printed = false;
  if (!failure.empty()) {
    printed = StopJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                      "The PDF document cannot be printed: " + failure + ".");
  } else {
    // 3. The PostScript through the job pass, as for a PostScript document.
    FdCloser converted{open(ps_name, O_RDONLY | O_CLOEXEC)};
    struct stat info;
    if (converted.fd < 0 || fstat(converted.fd, &info) != 0 || info.st_size == 0) {
      StopJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
              "The PDF document gave no PostScript.");
    } else {
      printed = PassPostScript(job, prepared, converted.fd, device);
    }
  }
  unlink(ps_name);
  return printed;
}

bool FilterJpeg(pappl_job_t* job, pappl_device_t* device, void* data) {
  return PrintPicture(job, device, *static_cast<PrinterApp*>(data), DocumentKind::kJpeg,
                      DecodeJpeg);
}

bool FilterPng(pappl_job_t* job, pappl_device_t* device, void* data) {
  return PrintPicture(job, device, *static_cast<PrinterApp*>(data), DocumentKind::kPng, DecodePng);
}

bool FilterText(pappl_job_t* job, pappl_device_t* device, void* data) {
  PrinterApp& app = *static_cast<PrinterApp*>(data);

  // 1. Settings and document.
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  PreparedJob prepared;
  const bool ready = PrepareJob(app, job, options, prepared);
  papplJobDeletePrintOptions(options);
  if (!ready) {
    return false;
  }
  FdCloser fd{OpenDocument(app, job, DocumentKind::kText)};
  if (fd.fd < 0) {
    return false;
  }
  FILE* file = fdopen(fd.fd, "rb");
  if (file == nullptr) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job's document cannot be read.");
  }
  fd.fd = -1;

  // 2. The text laid out as it is read, through the job pass.
  JobPassPipe pass;
  if (!pass.start(prepared, device, job)) {
    std::fclose(file);
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
  }
  const TextPage page{prepared.pageWidth, prepared.pageLength, prepared.areaX,
                      prepared.areaY,     prepared.areaWidth,  prepared.areaHeight};
  const int pages = WriteTextDocument(file, pass.input(), page, prepared.title,
                                      prepared.featureCode, JobCanceled, job);
  std::fclose(file);
  if (!pass.finish() || pages < 0) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
  }
  papplJobSetImpressionsCompleted(job, pages);
  return true;
}

bool RasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  auto raster = std::make_unique<RasterJob>();
  if (!PrepareJob(*AppOf(job), job, options, raster->prepared)) {
    return false;
  }
  // The job pass starts with the first page PAPPL accepts, so a job whose
  // first page is refused sends nothing to the device.
  (void)device;
  papplJobSetData(job, raster.release());
  return true;
}

bool RasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page) {
  (void)page;
  auto* raster = static_cast<RasterJob*>(papplJobGetData(job));
  if (raster == nullptr) {
    return papplJobIsCanceled(job);
  }
  // The lines PAPPL hands over are the page's as sent, which its header
  // describes; the printer's header in `options` says 8-bit gray even for a
  // 1-bit page.
  const cups_page_header2_t* sent = LastRasterHeader();
  const auto& header = sent != nullptr ? *sent : options->header;
  if (header.cupsBitsPerPixel != 8 && header.cupsBitsPerPixel != 1) {
    FailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
            "Only gray raster pages can be printed.");
    return false;
  }
  // No paper needs more samples than a 200-inch page at 1200 dpi; more would
  // not even fit the image operator's integers.
  constexpr unsigned kMaxRasterSamples = 240000;
  if (header.cupsWidth > kMaxRasterSamples || header.cupsHeight > kMaxRasterSamples) {
    FailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
            "The raster page is larger than any paper the printer takes.");
    return false;
  }
  // A line shorter than its samples cannot be printed as sent.
  const unsigned row_bytes = (header.cupsWidth * header.cupsBitsPerPixel + 7) / 8;
  if (header.cupsBytesPerLine < row_bytes) {
    FailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
            "The raster page's lines are shorter than its width.");
    return false;
  }
  // The raster covers the whole page, its first line at the top. A page size
  // the header leaves out, or one no paper has, is the job's paper.
  const auto page_size = [](unsigned points, double paper) {
    return points > 0 && points <= kMaxPagePoints ? static_cast<double>(points) : paper;
  };
  if (!raster->writer) {
    if (!raster->pass.start(raster->prepared, device, job)) {
      return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
    }
    raster->writer = std::make_unique<PostScriptImageWriter>(raster->pass.input());
    raster->writer->begin(raster->prepared.title, raster->prepared.featureCode);
  }
  const double width = page_size(header.PageSize[0], raster->prepared.pageWidth);
  const double length = page_size(header.PageSize[1], raster->prepared.pageLength);
  raster->lineBytes = header.cupsBytesPerLine;
  raster->row.assign(row_bytes, 0);
  raster->invert = header.cupsBitsPerPixel == 1 && header.cupsColorSpace != CUPS_CSPACE_K;
  raster->writer->beginPage(width, length, ImagePlacement{0, 0, width, length},
                            static_cast<int>(header.cupsWidth), static_cast<int>(header.cupsHeight),
                            static_cast<int>(header.cupsBitsPerPixel));
  return true;
}

bool RasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned y, const unsigned char* line) {
  (void)options;
  (void)device;
  (void)y;
  auto* raster = static_cast<RasterJob*>(papplJobGetData(job));
  if (raster == nullptr || !raster->writer) {
    return papplJobIsCanceled(job);
  }
  // Never more than the line PAPPL holds, nor than a row of the image.
  const std::size_t take = std::min<std::size_t>(raster->lineBytes, raster->row.size());
  std::copy_n(line, take, raster->row.begin());
  if (raster->invert) {
    for (unsigned char& byte : raster->row) {
      byte = static_cast<unsigned char>(~byte);
    }
  }
  raster->writer->writeRow(raster->row.data(), raster->row.size());
  return true;
}

bool RasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                   unsigned page) {
  (void)options;
  (void)device;
  (void)page;
  auto* raster = static_cast<RasterJob*>(papplJobGetData(job));
  if (raster == nullptr || !raster->writer) {
    return papplJobIsCanceled(job);
  }
  if (!raster->writer->endPage()) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
  }
  return true;
}

bool RasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  (void)options;
  (void)device;
  std::unique_ptr<RasterJob> raster(static_cast<RasterJob*>(papplJobGetData(job)));
  papplJobSetData(job, nullptr);
  ForgetRasterHeader();
  if (!raster) {
    return papplJobIsCanceled(job);
  }
  if (!raster->writer) {
    // No page was accepted: nothing was sent, and there is nothing to end.
    return true;
  }
  raster->writer->end();
  raster->writer.reset();
  if (!raster->pass.finish()) {
    return StopJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
  }
  return true;
}

}  // namespace qv
