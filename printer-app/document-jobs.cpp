// Printing PostScript, PDF, JPEG and raster documents through the job pass.

#include "printer-app/document-jobs.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "filter/input-stream.h"
#include "printer-app/child-process.h"
#include "printer-app/document-format.h"
#include "printer-app/feature-code.h"
#include "printer-app/job-pass-pipe.h"
#include "printer-app/ps-image.h"

namespace {

// The application behind a job's printer.
QVPrinterApp* AppOf(pappl_job_t* job) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  return static_cast<QVPrinterApp*>(data.extension);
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
int OpenDocument(QVPrinterApp& app, pappl_job_t* job, QVDocumentKind kind) {
  const char* filename = papplJobGetFilename(job);
  const int fd = filename != nullptr ? open(filename, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job's document cannot be read.");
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
    if (got <= 0 || !QVDocumentIs(kind, head, static_cast<std::size_t>(got))) {
      problem = std::string("The document is not ") + QVDocumentKindName(kind) + ".";
    }
  }
  if (!problem.empty()) {
    close(fd);
    QVFailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, problem);
    return -1;
  }
  return fd;
}

// Sends PostScript from `fd` with the feature code through the job pass.
bool PassPostScript(pappl_job_t* job, const QVPreparedJob& prepared, int fd,
                    pappl_device_t* device) {
  QVJobPassPipe pass;
  if (!pass.start(prepared, device)) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
    return false;
  }
  bool written = false;
  {
    QVInputStream input(fd);
    written = QVInsertFeatureCode(input, pass.input(), prepared.featureCode);
  }
  const bool finished = pass.finish();
  if (!written || !finished) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
    return false;
  }
  papplJobSetImpressionsCompleted(job, 1);
  return true;
}

// Whether PAPPL was asked to cancel the job.
bool JobCanceled(void* job) {
  return papplJobIsCanceled(static_cast<pappl_job_t*>(job));
}

// Reads a JPEG picture as 8-bit gray rows; libjpeg's errors end the read
// through `jump` instead of the process.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// A decoded gray picture.
struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// Decodes the JPEG in `file` into `image` within `maxBytes` of pixels.
// Returns the empty string, or why it cannot.
std::string DecodeJpeg(FILE* file, std::size_t maxBytes, GrayImage& image) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  // Only plain data lives across the jump: `image` is resized before it.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return std::string("The JPEG picture is damaged: ") + error.message;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return "CMYK JPEG pictures are not supported.";
  }
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_calc_output_dimensions(&info);
  const std::size_t bytes = static_cast<std::size_t>(info.output_width) * info.output_height;
  if (info.output_width == 0 || info.output_height == 0 || bytes > maxBytes) {
    jpeg_destroy_decompress(&info);
    return "The JPEG picture is larger than the printer takes.";
  }
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.resize(bytes);
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row =
        image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

// The state of one raster job between its callbacks.
struct RasterJob {
  QVPreparedJob prepared;
  QVJobPassPipe pass;
  std::unique_ptr<QVPostScriptImageWriter> writer;
  unsigned bytesPerLine = 0;
};

}  // namespace

bool QVPrintPostScriptFile(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  QVPrinterApp& app = *AppOf(job);
  QVPreparedJob prepared;
  if (!QVPrepareJob(app, job, options, prepared)) {
    return false;
  }
  FdCloser document{OpenDocument(app, job, QVDocumentKind::kPostScript)};
  return document.fd >= 0 && PassPostScript(job, prepared, document.fd, device);
}

bool QVFilterPdf(pappl_job_t* job, pappl_device_t* device, void* data) {
  QVPrinterApp& app = *static_cast<QVPrinterApp*>(data);

  // 1. Settings and document first: nothing reaches the device before both
  //    are sound.
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  QVPreparedJob prepared;
  const bool ready = QVPrepareJob(app, job, options, prepared);
  papplJobDeletePrintOptions(options);
  if (!ready) {
    return false;
  }
  FdCloser pdf{OpenDocument(app, job, QVDocumentKind::kPdf)};
  if (pdf.fd < 0) {
    return false;
  }

  // 2. The converter writes PostScript for the job's paper into a spool file.
  char ps_name[1024];
  FdCloser ps{papplJobOpenFile(job, ps_name, sizeof(ps_name), nullptr, "ps", "w")};
  if (ps.fd < 0) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "No room for the converted document.");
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
      QVRunBoundedChild(command, ps.fd, app.converterLimits, JobCanceled, job);
  bool printed = false;
  if (!failure.empty()) {
    QVFailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
              "The PDF document cannot be printed: " + failure + ".");
  } else {
    // 3. The PostScript through the job pass, as for a PostScript document.
    FdCloser converted{open(ps_name, O_RDONLY | O_CLOEXEC)};
    struct stat info;
    if (converted.fd < 0 || fstat(converted.fd, &info) != 0 || info.st_size == 0) {
      QVFailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                "The PDF document gave no PostScript.");
    } else {
      printed = PassPostScript(job, prepared, converted.fd, device);
    }
  }
  unlink(ps_name);
  return printed;
}

bool QVFilterJpeg(pappl_job_t* job, pappl_device_t* device, void* data) {
  QVPrinterApp& app = *static_cast<QVPrinterApp*>(data);

  // 1. Settings, then the whole picture decoded before anything is sent.
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  QVPreparedJob prepared;
  const bool ready = QVPrepareJob(app, job, options, prepared);
  papplJobDeletePrintOptions(options);
  if (!ready) {
    return false;
  }
  FdCloser fd{OpenDocument(app, job, QVDocumentKind::kJpeg)};
  if (fd.fd < 0) {
    return false;
  }
  FILE* file = fdopen(fd.fd, "rb");
  if (file == nullptr) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job's document cannot be read.");
    return false;
  }
  fd.fd = -1;
  int max_width = 0;
  int max_height = 0;
  const std::size_t max_bytes = papplSystemGetMaxImageSize(
      papplPrinterGetSystem(papplJobGetPrinter(job)), &max_width, &max_height);
  GrayImage image;
  const std::string problem = DecodeJpeg(file, max_bytes > 0 ? max_bytes : 256u << 20, image);
  std::fclose(file);
  if (!problem.empty()) {
    QVFailJob(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, problem);
    return false;
  }

  // 2. One page, the picture fitted into the imageable area.
  QVJobPassPipe pass;
  if (!pass.start(prepared, device)) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
    return false;
  }
  QVPostScriptImageWriter writer(pass.input());
  writer.begin(prepared.title, prepared.featureCode);
  writer.beginPage(prepared.pageWidth, prepared.pageLength,
                   QVFitImage(image.width, image.height, prepared.areaX, prepared.areaY,
                              prepared.areaWidth, prepared.areaHeight),
                   image.width, image.height, 8);
  for (int y = 0; y < image.height; ++y) {
    writer.writeRow(image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                    static_cast<std::size_t>(image.width));
  }
  writer.endPage();
  writer.end();
  if (!pass.finish()) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
    return false;
  }
  papplJobSetImpressionsCompleted(job, 1);
  return true;
}

bool QVRasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  auto raster = std::make_unique<RasterJob>();
  if (!QVPrepareJob(*AppOf(job), job, options, raster->prepared)) {
    return false;
  }
  if (!raster->pass.start(raster->prepared, device)) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "The job pass cannot be started.");
    return false;
  }
  raster->writer = std::make_unique<QVPostScriptImageWriter>(raster->pass.input());
  raster->writer->begin(raster->prepared.title, raster->prepared.featureCode);
  papplJobSetData(job, raster.release());
  return true;
}

bool QVRasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                       unsigned page) {
  (void)device;
  (void)page;
  auto* raster = static_cast<RasterJob*>(papplJobGetData(job));
  if (raster == nullptr) {
    return false;
  }
  const auto& header = options->header;
  if (header.cupsBitsPerPixel != 8 && header.cupsBitsPerPixel != 1) {
    QVFailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
              "Only gray raster pages can be printed.");
    return false;
  }
  // The raster covers the whole page, its first line at the top.
  const double width = header.PageSize[0] > 0 ? header.PageSize[0] : raster->prepared.pageWidth;
  const double length = header.PageSize[1] > 0 ? header.PageSize[1] : raster->prepared.pageLength;
  raster->bytesPerLine = header.cupsBytesPerLine;
  raster->writer->beginPage(width, length, QVImagePlacement{0, 0, width, length},
                            static_cast<int>(header.cupsWidth), static_cast<int>(header.cupsHeight),
                            static_cast<int>(header.cupsBitsPerPixel));
  return true;
}

bool QVRasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                       unsigned y, const unsigned char* line) {
  (void)options;
  (void)device;
  (void)y;
  auto* raster = static_cast<RasterJob*>(papplJobGetData(job));
  if (raster != nullptr) {
    raster->writer->writeRow(line, raster->bytesPerLine);
  }
  return raster != nullptr;
}

bool QVRasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page) {
  (void)options;
  (void)device;
  (void)page;
  auto* raster = static_cast<RasterJob*>(papplJobGetData(job));
  if (raster != nullptr) {
    raster->writer->endPage();
  }
  return raster != nullptr;
}

bool QVRasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  (void)options;
  (void)device;
  std::unique_ptr<RasterJob> raster(static_cast<RasterJob*>(papplJobGetData(job)));
  papplJobSetData(job, nullptr);
  if (!raster) {
    return false;
  }
  raster->writer->end();
  if (!raster->pass.finish()) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM, "Writing the job to the printer failed.");
    return false;
  }
  return true;
}
