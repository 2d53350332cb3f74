// Writing image pages as structured PostScript with ASCII85 image data.

#include "printer-app/ps-image.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// ASCII85 lines stay well below the 255 characters structured PostScript
// allows, and no line begins with "%%", which a reader could take for a
// structure comment.
constexpr std::size_t kLineWidth = 76;

// zlib's default level: within a few per cent of its best on scanned and
// rendered pages, at a fraction of the time.
constexpr int kDeflateLevel = Z_DEFAULT_COMPRESSION;

}  // namespace

PostScriptImageWriter::~PostScriptImageWriter() {
  if (deflating_) {
    deflateEnd(&zstream_);
  }
}

void PostScriptImageWriter::begin(const std::string& title, const std::string& featureCode) {
  std::string safe_title;
  for (char c : title) {
    // A title goes into a comment: no line ends, no parentheses to balance.
    safe_title += (static_cast<unsigned char>(c) < 0x20 || c == '(' || c == ')') ? '_' : c;
  }
  std::fprintf(out_,
               "%%!PS-Adobe-3.0\n%%%%Title: (%s)\n%%%%Creator: talverin-printer-app\n"
               "%%%%LanguageLevel: 3\n%%%%Pages: (atend)\n%%%%EndComments\n"
               "%%%%BeginProlog\n%%%%EndProlog\n%%%%BeginSetup\n",
               safe_title.c_str());
  std::fwrite(featureCode.data(), 1, featureCode.size(), out_);
  std::fputs("%%EndSetup\n", out_);
}

void PostScriptImageWriter::beginPage(double pageWidth, double pageLength,
                                      const ImagePlacement& placement, int width, int height,
                                      int bitsPerSample) {
  ++pages_;
  std::fprintf(out_, "%%%%Page: %d %d\n%%%%PageBoundingBox: 0 0 %d %d\n", pages_, pages_,
               static_cast<int>(pageWidth + 0.5), static_cast<int>(pageLength + 0.5));
  std::fprintf(out_,
               "gsave\n%.3f %.3f translate %.3f %.3f scale\n/DeviceGray setcolorspace\n"
               "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent %d /Decode [%s]\n"
               "   /ImageMatrix [%d 0 0 -%d 0 %d]\n"
               "   /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n",
               placement.x, placement.y, placement.width, placement.height, width, height,
               bitsPerSample, bitsPerSample == 1 ? "1 0" : "0 1", width, height, height);
  pendingCount_ = 0;
  column_ = 0;
  if (deflating_) {
    deflateEnd(&zstream_);
  }
  zstream_ = z_stream{};
  deflating_ = deflateInit(&zstream_, kDeflateLevel) == Z_OK;
  failed_ = failed_ || !deflating_;
}

void PostScriptImageWriter::writeRow(const unsigned char* row, std::size_t bytes) {
  deflateInput(row, bytes, Z_NO_FLUSH);
}

bool PostScriptImageWriter::endPage() {
  deflateInput(nullptr, 0, Z_FINISH);
  if (deflating_) {
    deflateEnd(&zstream_);
    deflating_ = false;
  }
  flush85(true);
  std::fputs("grestore\nshowpage\n", out_);
  return !failed_;
}

// Feeds `count` bytes to the compressor and its output to the ASCII85 text;
// Z_FINISH ends the page's stream.
bool PostScriptImageWriter::deflateInput(const unsigned char* bytes, std::size_t count, int flush) {
  if (!deflating_) {
    failed_ = true;
    return false;
  }
  unsigned char out[16384];
  do {
    // zlib takes at most UINT_MAX bytes at a time.
    const std::size_t chunk = std::min<std::size_t>(count, UINT_MAX);
    zstream_.next_in = const_cast<unsigned char*>(bytes);
    zstream_.avail_in = static_cast<unsigned>(chunk);
    const int step_flush = chunk == count ? flush : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      zstream_.next_out = out;
      zstream_.avail_out = sizeof(out);
      status = deflate(&zstream_, step_flush);
      if (status == Z_STREAM_ERROR) {
        failed_ = true;
        return false;
      }
      put85(out, sizeof(out) - zstream_.avail_out);
    } while (zstream_.avail_out == 0 || (step_flush == Z_FINISH && status != Z_STREAM_END));
    bytes += chunk;
    count -= chunk;
  } while (count > 0);
  return true;
}

void PostScriptImageWriter::end() {
  std::fprintf(out_, "%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", pages_);
}

void PostScriptImageWriter::put85(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    pending_[pendingCount_++] = bytes[i];
    if (pendingCount_ == 4) {
      flush85(false);
    }
  }
}

// Writes the pending group of up to four bytes; `last` also ends the data.
void PostScriptImageWriter::flush85(bool last) {
  if (pendingCount_ > 0) {
    const std::size_t count = pendingCount_;
    std::fill(pending_ + count, pending_ + 4, 0);
    unsigned long value = (static_cast<unsigned long>(pending_[0]) << 24) |
                          (static_cast<unsigned long>(pending_[1]) << 16) |
                          (static_cast<unsigned long>(pending_[2]) << 8) | pending_[3];
    char group[5];
    std::size_t length = 0;
    if (value == 0 && count == 4) {
      group[0] = 'z';
      length = 1;
    } else {
      for (int i = 4; i >= 0; --i) {
        group[i] = static_cast<char>('!' + value % 85);
        value /= 85;
      }
      length = count + 1;
    }
    for (std::size_t i = 0; i < length; ++i) {
      if (column_ == 0 && group[i] == '%') {
        // Keep structure-comment look-alikes off the start of a line.
        std::fputc(' ', out_);
      }
      std::fputc(group[i], out_);
      if (++column_ >= kLineWidth) {
        std::fputc('\n', out_);
        column_ = 0;
      }
    }
    pendingCount_ = 0;
  }
  if (last) {
    std::fputs("~>\n", out_);
    column_ = 0;
  }
}

ImagePlacement FitImage(int width, int height, double x, double y, double w, double h) {
  ImagePlacement placement{x, y, w, h};
  if (width <= 0 || height <= 0 || w <= 0 || h <= 0) {
    return placement;
  }
  const double scale = std::min(w / width, h / height);
  placement.width = width * scale;
  placement.height = height * scale;
  placement.x = x + (w - placement.width) / 2;
  placement.y = y + (h - placement.height) / 2;
  return placement;
}

}  // namespace qv
