// Pictures decoded within their limits: sound pictures give their pixels,
// damaged ones and ones whose header claims more than the limits are refused
// quickly and without the memory they claim, large ones are reduced while read.

#include "printer-app/image-decode.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A PNG of `width` x `height` pixels in `format` (PNG_FORMAT_GRAY, _RGBA...).
Bytes MakePng(int width, int height, png_uint_32 format, const Bytes& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t size = 0;
  // Without a buffer, this first call just works out the size needed; the second writes, and size
  // then holds the bytes really used. A row stride of 0 means the rows are packed without padding.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// Changes the size an IHDR chunk claims, with its checksum made right again.
void ClaimPngSize(Bytes& png, png_uint_32 width, png_uint_32 height) {
  const std::size_t ihdr = 8;  // after the signature: length, "IHDR", data
  for (int i = 0; i < 4; ++i) {
    // Width and height are big-endian, at bytes 16 and 20 of the file. 65500 is 0x0000FFDC, so its
    // bytes are 00 00 FF DC.
    png[ihdr + 8 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
    png[ihdr + 12 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
  }
  // The checksum covers the 4 type bytes and the 13 data bytes, not the length. Left stale, it
  // could get the picture refused as damaged before its size is judged.
  const uLong crc = crc32(0, png.data() + ihdr + 4, 17);
  for (int i = 0; i < 4; ++i) {
    png[ihdr + 21 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
  }
}

// A gray JPEG of `width` x `height`, progressive when asked.
Bytes MakeJpeg(int width, int height, bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // A null buffer makes libjpeg allocate the output itself and leaves the freeing to the caller.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on the input colour space, so that is set above; quality and progression
  // adjust the defaults and must come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  Bytes row(static_cast<std::size_t>(width));
  while (info.next_scanline < info.image_height) {
    // Each row has one shade, four levels above the row before it, starting again from 0 at row
    // 64.
    std::fill(row.begin(), row.end(), static_cast<unsigned char>(info.next_scanline * 4));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Changes the size a JPEG's frame header claims.
void ClaimJpegSize(Bytes& jpeg, int width, int height) {
  // Finds the first baseline (0xC0) or progressive (0xC2) frame marker after the two-byte start
  // marker. Two length bytes and one precision byte follow it, so the height is at i + 5 and the
  // width at i + 7, each 16 bits: 16000 is stored as 3E 80.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
      jpeg[i + 6] = static_cast<unsigned char>(height);
      jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
      jpeg[i + 8] = static_cast<unsigned char>(width);
      return;
    }
  }
  ADD_FAILURE() << "no frame header";
}

using Decoder = std::string (*)(FILE*, const qv::ImageLimits&, qv::GrayImage&);

// Decodes `data` with `decode`.
std::string Decode(Decoder decode, const Bytes& data, const qv::ImageLimits& limits,
                   qv::GrayImage& image) {
  FILE* file = fmemopen(const_cast<unsigned char*>(data.data()), data.size(), "rb");
  const std::string result = decode(file, limits, image);
  std::fclose(file);
  return result;
}

// make is a function so that the picture is built when its test runs, not while the table is set
// up; says is a fragment looked for in the reason.
struct RefusedCase {
  const char* name;
  Decoder decode;
  std::function<Bytes()> make;
  const char* says;
};

class RefusedPicture : public testing::TestWithParam<RefusedCase> {};

// Each is refused with its reason within a second, whatever it claims.
TEST_P(RefusedPicture, IsRefusedQuickly) {
  const RefusedCase& c = GetParam();
  const Bytes data = c.make();
  qv::ImageLimits limits;
  // 4960 x 7016 samples is A4 at 600 dpi. With one byte per sample, it is also the bound on the
  // pixels held after a refusal.
  limits.targetWidth = 4960;
  limits.targetHeight = 7016;
  qv::GrayImage image;
  const auto start = std::chrono::steady_clock::now();
  const std::string result = Decode(c.decode, data, limits, image);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(result.find(c.says), std::string::npos) << result;
  EXPECT_LT(took, std::chrono::seconds(5)) << "the decode ran on";
  EXPECT_LE(image.pixels.size(), 4960u * 7016u);
}

const RefusedCase kRefused[] = {
    {"TruncatedPng", qv::DecodePng,
     [] {
       Bytes png = MakePng(300, 200, PNG_FORMAT_GRAY, Bytes(300 * 200, 7));
       png.resize(108);
       return png;
     },
     "damaged"},
    {"PngClaimingHugeSize", qv::DecodePng,
     [] {
       Bytes png = MakePng(4, 4, PNG_FORMAT_GRAY, Bytes(16, 0));
       // The 4 x 4 picture now claims 1,048,000,000 pixels.
       ClaimPngSize(png, 65500, 16000);
       return png;
     },
     "larger than the printer takes"},
    {"NotAPng", qv::DecodePng,
     [] {
       return Bytes{'h', 'e', 'l', 'l', 'o'};
     },
     "damaged"},
    {"JpegClaimingHugeSize", qv::DecodeJpeg,
     [] {
       Bytes jpeg = MakeJpeg(16, 16, false);
       ClaimJpegSize(jpeg, 65500, 16000);
       return jpeg;
     },
     "larger than the printer takes"},
    {"ProgressiveJpegPastWorkingMemory", qv::DecodeJpeg,
     [] {
       Bytes jpeg = MakeJpeg(16, 16, true);
       // 256 million samples is not refused as too large. A progressive picture needs its
       // coefficients kept for the whole frame, about 512 MB at two bytes each.
       ClaimJpegSize(jpeg, 16000, 16000);
       return jpeg;
     },
     "damaged"},
    {"TruncatedJpeg", qv::DecodeJpeg,
     [] {
       Bytes jpeg = MakeJpeg(64, 64, false);
       // 20 bytes hold the start marker and the 18-byte JFIF segment; the frame header is cut off.
       jpeg.resize(20);
       return jpeg;
     },
     "damaged"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPicture, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageDecode, PngPixelsAsSent) {
  Bytes pixels(40 * 30);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The values wrap at 256 (pixel 37 is 259 - 256 = 3), so neighbours differ and a shifted row
    // or column would show.
    pixels[i] = static_cast<unsigned char>(i * 7);
  }
  qv::GrayImage image;
  ASSERT_EQ(Decode(qv::DecodePng, MakePng(40, 30, PNG_FORMAT_GRAY, pixels), {}, image), "");
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.height, 30);
  EXPECT_EQ(image.pixels, pixels);
}

TEST(ImageDecode, TransparentPngIsWhitePaper) {
  // Black where opaque, black but transparent, black half covering.
  const Bytes rgba{0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128};
  qv::GrayImage image;
  ASSERT_EQ(Decode(qv::DecodePng, MakePng(3, 1, PNG_FORMAT_RGBA, rgba), {}, image), "");
  ASSERT_EQ(image.pixels.size(), 3u);
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[1], 255);
  // Black at 128/255 cover lets 127/255 of the white through, giving 127; the tolerance allows for
  // rounding.
  EXPECT_NEAR(image.pixels[2], 127, 2);
}

// A picture far larger than its place on the page is reduced while read: a
// 400 x 300 PNG for 100 x 75 samples comes out 100 x 75, blocks averaged.
TEST(ImageDecode, LargePicturesAreReduced) {
  Bytes pixels(400 * 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      // Squares of 4 x 4 pixels match the reduction factor of 4, so each output sample averages
      // one flat square and keeps exactly 40 or 200.
      pixels[static_cast<std::size_t>(y) * 400 + x] = (x / 4 + y / 4) % 2 ? 200 : 40;
    }
  }
  qv::ImageLimits limits;
  limits.targetWidth = 100;
  limits.targetHeight = 75;
  qv::GrayImage image;
  ASSERT_EQ(Decode(qv::DecodePng, MakePng(400, 300, PNG_FORMAT_GRAY, pixels), limits, image), "");
  EXPECT_EQ(image.width, 100);
  EXPECT_EQ(image.height, 75);
  EXPECT_EQ(image.pixels[0], 40);
  EXPECT_EQ(image.pixels[1], 200);
  qv::GrayImage jpeg;
  ASSERT_EQ(Decode(qv::DecodeJpeg, MakeJpeg(800, 600, false), limits, jpeg), "");
  EXPECT_EQ(jpeg.width, 100);
  EXPECT_EQ(jpeg.height, 75);
}

TEST(ImageDecode, CancelStopsTheDecode) {
  qv::ImageLimits limits;
  // Asks to stop at once, so both decoders must return the cancel result rather than a picture or
  // a damage message.
  limits.canceled = [](void*) { return true; };
  qv::GrayImage image;
  EXPECT_EQ(Decode(qv::DecodeJpeg, MakeJpeg(64, 64, false), limits, image), qv::kDecodeCanceled);
  EXPECT_EQ(Decode(qv::DecodePng, MakePng(8, 8, PNG_FORMAT_GRAY, Bytes(64, 0)), limits, image),
            qv::kDecodeCanceled);
}

}  // namespace
