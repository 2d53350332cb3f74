// Decoding JPEG and PNG pictures into gray images for the device, within
// limits set before any pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

// A decoded gray picture, 8 bits a sample, 0 black.
struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// What a decode may cost. A picture wider or taller than the limits, or whose
// full-size pixels would pass `maxBytes`, is refused from its header alone.
// The decoder's own working memory is held to `workBytes`. A picture larger
// than `targetWidth` x `targetHeight` (the samples its place on the page holds
// at the device's resolution) is reduced while it is read, so the decoded
// image never needs more than about that many samples.
struct ImageLimits {
  int maxWidth = 16384;
  int maxHeight = 16384;
  std::size_t maxBytes = 256u << 20;
  std::size_t workBytes = 64u << 20;
  int targetWidth = 0;   // 0: no reduction
  int targetHeight = 0;  // 0: no reduction
  // Polled while decoding; true stops the decode.
  bool (*canceled)(void*) = nullptr;
  void* cancelData = nullptr;
};

// The result of a decode: the empty string, or why there is no image. A decode
// stopped by `canceled` says "canceled".
inline constexpr char kDecodeCanceled[] = "canceled";

// Decodes the JPEG picture in `file`.
std::string DecodeJpeg(FILE* file, const ImageLimits& limits, GrayImage& image);

// Decodes the PNG picture in `file`; transparent parts are white.
std::string DecodePng(FILE* file, const ImageLimits& limits, GrayImage& image);

}  // namespace qv
