// PostScript documents of image pages: how JPEG pictures and raster pages
// reach the job pass, which only takes PostScript.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace qv {

// Where an image goes on a page, in points from the page's lower left corner.
struct ImagePlacement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Writes one structured PostScript document of gray image pages to a stream:
// header, setup with the PPD's feature code, then pages whose rows are
// deflated and sent as ASCII85 text (the device's Flate and ASCII85 filters
// undo both), so a picture costs the device link about what its PNG would.
//
// Invariant: rows are written only between beginPage and endPage, and exactly
// `height` rows of `bytesPerRow` bytes each; the writer checks the count.
class PostScriptImageWriter {
 public:
  explicit PostScriptImageWriter(FILE* out) : out_(out) {}
  PostScriptImageWriter(const PostScriptImageWriter&) = delete;
  PostScriptImageWriter& operator=(const PostScriptImageWriter&) = delete;
  ~PostScriptImageWriter();

  // Header comments and the setup section with `featureCode`.
  void begin(const std::string& title, const std::string& featureCode);

  // Starts a page of `pageWidth` x `pageLength` points holding an image of
  // `width` x `height` samples of `bitsPerSample` (1 or 8) gray bits; a 1-bit
  // image paints its 1 bits black, an 8-bit one reads 0 as black.
  void beginPage(double pageWidth, double pageLength, const ImagePlacement& placement, int width,
                 int height, int bitsPerSample);

  // One row of the current page's image.
  void writeRow(const unsigned char* row, std::size_t bytes);

  // Ends the current page. False when the compressor failed (the page's
  // data is then incomplete and the job must not be reported as printed).
  bool endPage();

  // Trailer and end of file.
  void end();

  int pages() const { return pages_; }

 private:
  void put85(const unsigned char* bytes, std::size_t count);
  void flush85(bool last);
  bool deflateInput(const unsigned char* bytes, std::size_t count, int flush);

  FILE* out_;
  z_stream zstream_{};
  bool deflating_ = false;
  bool failed_ = false;
  int pages_ = 0;
  unsigned char pending_[4] = {};
  std::size_t pendingCount_ = 0;
  std::size_t column_ = 0;
};

// Where an image of `width` x `height` samples goes to fill as much of the
// area (x, y, w, h) as it can without distortion, centred.
ImagePlacement FitImage(int width, int height, double x, double y, double w, double h);

}  // namespace qv
