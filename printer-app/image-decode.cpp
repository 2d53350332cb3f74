// Decoding JPEG and PNG pictures into gray images for the device.

#include "printer-app/image-decode.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>

namespace qv {

namespace {

// Rows between two looks at the cancel flag.
constexpr int kCancelCheckRows = 32;

// Whether the decode is to stop.
bool Canceled(const ImageLimits& limits) {
  return limits.canceled != nullptr && limits.canceled(limits.cancelData);
}

// How many samples of a `width` x `height` picture become one of the image:
// the largest whole factor that still leaves, in the direction that limits
// the picture's size on the page, at least the target's samples.
int ReductionFactor(int width, int height, const ImageLimits& limits) {
  if (limits.targetWidth <= 0 || limits.targetHeight <= 0) {
    return 1;
  }
  return std::max(1, std::max(width / limits.targetWidth, height / limits.targetHeight));
}

// Why a picture of this size is refused before decoding, or the empty string.
std::string CheckSize(const char* kind, long long width, long long height, long long channels,
                      const ImageLimits& limits) {
  if (width < 1 || height < 1) {
    return std::string("The ") + kind + " picture has no pixels.";
  }
  if (width > limits.maxWidth || height > limits.maxHeight ||
      static_cast<unsigned long long>(width * height * channels) > limits.maxBytes) {
    return std::string("The ") + kind + " picture (" + std::to_string(width) + "x" +
           std::to_string(height) + ") is larger than the printer takes (" +
           std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight) + ").";
  }
  return {};
}

// Builds the image from full-size gray rows, averaging each factor x factor
// block into one sample.
//
// Invariant: `sums` holds the sums of the rows of the current block so far,
// `rowsInBlock` of them.
class RowReducer {
 public:
  void start(int width, int height, int factor, GrayImage& image) {
    width_ = width;
    height_ = height;
    factor_ = factor;
    image_ = &image;
    image.width = (width + factor - 1) / factor;
    image.height = (height + factor - 1) / factor;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 255);
    sums_.assign(static_cast<std::size_t>(image.width), 0);
    counts_.assign(static_cast<std::size_t>(image.width), 0);
  }

  // Adds one row of `width` samples.
  void add(const unsigned char* row) {
    if (factor_ == 1) {
      std::memcpy(image_->pixels.data() + static_cast<std::size_t>(rowsDone_) * width_, row,
                  static_cast<std::size_t>(width_));
      ++rowsDone_;
      return;
    }
    for (int x = 0; x < width_; ++x) {
      sums_[static_cast<std::size_t>(x / factor_)] += row[x];
      ++counts_[static_cast<std::size_t>(x / factor_)];
    }
    ++rowsInBlock_;
    ++rowsSeen_;
    if (rowsInBlock_ == factor_ || rowsSeen_ == height_) {
      unsigned char* out =
          image_->pixels.data() + static_cast<std::size_t>(rowsDone_) * image_->width;
      for (int x = 0; x < image_->width; ++x) {
        const auto i = static_cast<std::size_t>(x);
        out[x] = static_cast<unsigned char>((sums_[i] + counts_[i] / 2) / counts_[i]);
      }
      std::fill(sums_.begin(), sums_.end(), 0);
      std::fill(counts_.begin(), counts_.end(), 0);
      rowsInBlock_ = 0;
      ++rowsDone_;
    }
  }

 private:
  int width_ = 0;
  int height_ = 0;
  int factor_ = 1;
  int rowsInBlock_ = 0;
  int rowsSeen_ = 0;
  int rowsDone_ = 0;
  GrayImage* image_ = nullptr;
  std::vector<std::uint32_t> sums_;
  std::vector<std::uint32_t> counts_;
};

// libjpeg's errors end the decode through `jump` instead of the process.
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

// libpng's errors, likewise; warnings are dropped.
struct PngError {
  std::string message;
};
void PngErrorExit(png_structp png, png_const_charp message) {
  static_cast<PngError*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

std::string DecodeJpeg(FILE* file, const ImageLimits& limits, GrayImage& image) {
  // Everything that lives across the jump is made before it.
  jpeg_decompress_struct info;
  JpegError error;
  RowReducer reducer;
  std::vector<unsigned char> row;
  std::string problem;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return std::string("The JPEG picture is damaged: ") + error.message;
  }
  jpeg_create_decompress(&info);
  // Progressive and multi-scan pictures keep whole-picture buffers: past this
  // the decode fails instead of growing.
  info.mem->max_memory_to_use = static_cast<long>(limits.workBytes);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);

  // 1. The size the header claims, against the limits, before any decoding.
  problem = CheckSize("JPEG", info.image_width, info.image_height, info.num_components, limits);
  if (problem.empty() && (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)) {
    problem = "CMYK JPEG pictures are not supported.";
  }
  if (!problem.empty()) {
    jpeg_destroy_decompress(&info);
    return problem;
  }

  // 2. Gray, and reduced in the decoder itself (1/2, 1/4, 1/8) as far as the
  //    page needs no more, the rest by averaging.
  info.out_color_space = JCS_GRAYSCALE;
  const int factor = ReductionFactor(static_cast<int>(info.image_width),
                                     static_cast<int>(info.image_height), limits);
  info.scale_num = 1;
  info.scale_denom = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
  jpeg_calc_output_dimensions(&info);
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  // 3. The rows, with a look at the cancel flag now and then.
  jpeg_start_decompress(&info);
  reducer.start(width, height, ReductionFactor(width, height, limits), image);
  row.resize(static_cast<std::size_t>(width));
  while (info.output_scanline < info.output_height) {
    if (info.output_scanline % kCancelCheckRows == 0 && Canceled(limits)) {
      jpeg_destroy_decompress(&info);
      return kDecodeCanceled;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    reducer.add(row.data());
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

std::string DecodePng(FILE* file, const ImageLimits& limits, GrayImage& image) {
  // Everything that lives across the jump is made before it.
  PngError error;
  RowReducer reducer;
  std::vector<unsigned char> row;
  std::vector<unsigned char> whole;
  std::vector<unsigned char> gray;
  std::string problem;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngErrorExit, PngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "No memory to read the PNG picture.";
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "The PNG picture is damaged: " + error.message;
  }

  // 1. The memory one chunk (text, colour profile) may take; the picture's
  //    size is checked from its header below.
  png_set_chunk_malloc_max(png, limits.workBytes);
  png_set_chunk_cache_max(png, 1000);
  png_init_io(png, file);
  png_read_info(png, info);
  const auto width = static_cast<int>(png_get_image_width(png, info));
  const auto height = static_cast<int>(png_get_image_height(png, info));
  problem = CheckSize("PNG", width, height, png_get_channels(png, info), limits);
  if (!problem.empty()) {
    png_destroy_read_struct(&png, &info, nullptr);
    return problem;
  }

  // 2. Everything becomes 8-bit gray with alpha, or 8-bit gray.
  const int color_type = png_get_color_type(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
  }
  if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
  }
  png_set_strip_16(png);
  if ((color_type & PNG_COLOR_MASK_COLOR) != 0 || color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t channels = png_get_channels(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  if (png_get_bit_depth(png, info) != 8 || (channels != 1 && channels != 2) ||
      row_bytes != channels * static_cast<std::size_t>(width)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "The PNG picture's pixel format is not supported.";
  }

  // 3. The rows: one at a time, or the whole picture when it is interlaced
  //    (within the size checked above). Transparent parts are on white paper.
  reducer.start(width, height, ReductionFactor(width, height, limits), image);
  gray.resize(static_cast<std::size_t>(width));
  if (passes > 1) {
    whole.resize(row_bytes * static_cast<std::size_t>(height));
  } else {
    row.resize(row_bytes);
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      if (y % kCancelCheckRows == 0 && Canceled(limits)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return kDecodeCanceled;
      }
      unsigned char* target =
          passes > 1 ? whole.data() + row_bytes * static_cast<std::size_t>(y) : row.data();
      png_read_row(png, target, nullptr);
      if (passes == 1 || pass == passes - 1) {
        for (int x = 0; x < width; ++x) {
          const unsigned value = target[static_cast<std::size_t>(x) * channels];
          const unsigned alpha = channels == 2 ? target[static_cast<std::size_t>(x) * 2 + 1] : 255;
          gray[static_cast<std::size_t>(x)] =
              static_cast<unsigned char>((value * alpha + 255 * (255 - alpha) + 127) / 255);
        }
        reducer.add(gray.data());
      }
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return {};
}

}  // namespace qv
