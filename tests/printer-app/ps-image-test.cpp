// Image pages as PostScript: the ASCII85 data inflates to the rows written,
// and pictures are fitted without distortion.

#include "printer-app/ps-image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Decodes the ASCII85 text between the image operator's line and "~>".
std::vector<unsigned char> DecodeAscii85(const std::string& text) {
  std::vector<unsigned char> out;
  unsigned long value = 0;
  int count = 0;
  for (char c : text) {
    if (c == '~') {
      break;
    }
    // z stands for four zero bytes and is valid just between groups.
    if (c == 'z' && count == 0) {
      out.insert(out.end(), 4, 0);
      continue;
    }
    // Line breaks and other characters outside ! to u are not data.
    if (c < '!' || c > 'u') {
      continue;
    }
    // Five characters are the base-85 digits of one 32-bit number, highest first, which is written
    // out as four big-endian bytes.
    value = value * 85 + static_cast<unsigned long>(c - '!');
    if (++count == 5) {
      for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
      }
      value = 0;
      count = 0;
    }
  }
  // A final group of n characters carries n - 1 bytes. It is filled up with 84, the highest digit,
  // because the dropped digits could otherwise leave the kept bytes too low: !! becomes 614124,
  // whose top byte is 0.
  if (count > 0) {
    const int kept = count - 1;
    for (; count < 5; ++count) {
      value = value * 85 + 84;
    }
    for (int i = 0, shift = 24; i < kept; ++i, shift -= 8) {
      out.push_back(static_cast<unsigned char>(value >> shift));
    }
  }
  return out;
}

// Inflates one zlib stream.
std::vector<unsigned char> Inflate(const std::vector<unsigned char>& data) {
  // Room for 1 MiB; a longer result makes uncompress fail and comes back empty, as does damaged
  // data.
  std::vector<unsigned char> out(1 << 20);
  uLongf length = out.size();
  if (uncompress(out.data(), &length, data.data(), data.size()) != Z_OK) {
    return {};
  }
  out.resize(length);
  return out;
}

// Writes one page of `height` rows of `width` bytes; returns the document.
std::string WritePage(const std::vector<unsigned char>& rows, std::size_t width, int height) {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  {
    qv::PostScriptImageWriter writer(out);
    writer.begin("t", "CODE\n");
    writer.beginPage(595, 842, {0, 0, 595, 842}, static_cast<int>(width), height, 8);
    for (int y = 0; y < height; ++y) {
      writer.writeRow(rows.data() + y * width, width);
    }
    EXPECT_TRUE(writer.endPage());
    writer.end();
  }
  std::fclose(out);
  std::string ps(text, size);
  std::free(text);
  return ps;
}

TEST(PostScriptImage, DataInflatesToTheRows) {
  // The widths give pages of 3 to 750 bytes, so the encoding is tried at different lengths, with a
  // zero at every fifth byte.
  for (std::size_t width : {1u, 3u, 4u, 7u, 250u}) {
    std::vector<unsigned char> rows;
    for (std::size_t i = 0; i < width * 3; ++i) {
      rows.push_back(static_cast<unsigned char>(i % 5 == 0 ? 0 : (i * 37) & 0xFF));
    }
    const std::string ps = WritePage(rows, width, 3);
    // 16 is the length of the searched text, so data is the position of the first character after
    // that line.
    const std::size_t data = ps.find("filter >> image\n") + 16;
    EXPECT_NE(ps.find("/ASCII85Decode filter /FlateDecode filter >> image\n"), std::string::npos);
    EXPECT_EQ(Inflate(DecodeAscii85(ps.substr(data))), rows) << width;
    EXPECT_NE(ps.find("%%BeginSetup\nCODE\n%%EndSetup\n"), std::string::npos);
    EXPECT_NE(ps.find("%%Trailer\n%%Pages: 1\n%%EOF\n"), std::string::npos);
    // No data line starts like a structure comment.
    EXPECT_EQ(ps.substr(data).find("\n%%"), ps.substr(data).find("\n%%Trailer"));
  }
}

// A white page of 2480 x 3508 samples (A4 at 300 dpi) is sent in a few kB,
// not as 8.7 MB of samples.
TEST(PostScriptImage, BlankAreasCostLittle) {
  const std::size_t width = 2480;
  const int height = 3508;
  std::vector<unsigned char> rows(width * height, 255);
  const std::string ps = WritePage(rows, width, height);
  EXPECT_LT(ps.size(), 64u * 1024);
  const std::size_t data = ps.find("filter >> image\n") + 16;
  // Inflate's 1 MiB buffer is too small for the 8,699,840 bytes of this page, so they are
  // uncompressed here into a buffer of the exact size.
  std::vector<unsigned char> out(rows.size());
  uLongf length = out.size();
  const std::vector<unsigned char> deflated = DecodeAscii85(ps.substr(data));
  ASSERT_EQ(uncompress(out.data(), &length, deflated.data(), deflated.size()), Z_OK);
  EXPECT_EQ(length, rows.size());
  EXPECT_EQ(out, rows);
}

TEST(PostScriptImage, FitsWithoutDistortion) {
  // The smaller of the two scales is used and the spare space halved: 100 / 200 = 0.5 gives 100 x
  // 50, and y = 20 + (100 - 50) / 2 = 45.
  const qv::ImagePlacement wide = qv::FitImage(200, 100, 10, 20, 100, 100);
  EXPECT_DOUBLE_EQ(wide.width, 100);
  EXPECT_DOUBLE_EQ(wide.height, 50);
  EXPECT_DOUBLE_EQ(wide.y, 45);
  const qv::ImagePlacement tall = qv::FitImage(100, 400, 0, 0, 100, 100);
  EXPECT_DOUBLE_EQ(tall.width, 25);
  EXPECT_DOUBLE_EQ(tall.x, 37.5);
}

}  // namespace
