// The filter's decoders of MFP and hexadecimal text, within 1024-byte buffers.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "valuecodec/text-codec.h"

namespace {

// Checks that MFP text and hexadecimal text decode to the expected bytes, that absent arguments
// give 0, and that long values are cut to the buffer. Two helpers run one decoder each into a
// buffer of fixed size, check the terminating zero and return exactly the counted bytes, so a zero
// byte inside a value still takes part in the comparison. Two parameterized suites share one case
// type; the other tests chain both decoders or call the cutting function directly.
std::string DecodeMfp(const std::string& text) {
  char out[qv::kValueBufferSize];
  const std::size_t length = QVCStringDecode(text.c_str(), out);
  EXPECT_EQ(out[length], '\0');
  return std::string(out, length);
}

std::string DecodeHex(const std::string& text) {
  char out[qv::kValueBufferSize];
  const std::size_t length = QVCStringDecodeASCII(text.c_str(), out, text.size());
  EXPECT_EQ(out[length], '\0');
  return std::string(out, length);
}

struct DecodeCase {
  const char* name;
  std::string text;
  std::string bytes;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class MfpDecodeTest : public testing::TestWithParam<DecodeCase> {};
TEST_P(MfpDecodeTest, YieldsTheBytes) {
  EXPECT_EQ(DecodeMfp(GetParam().text), GetParam().bytes);
}

// Two characters make one byte: (first - 0x30) * 16 + (second - 0x30), kept to 8 bits. "7:" is 7 *
// 16 + 10 = 0x7A, "0A" is 0 + 17 = 0x11, and "(3" is -8 * 16 + 3 = -125, which is 0x83.
INSTANTIATE_TEST_SUITE_P(
    Cases, MfpDecodeTest,
    testing::Values(DecodeCase{"Abc", "616263", "abc"}, DecodeCase{"Z", "7:", "z"},
                    DecodeCase{"EAcute", "<3:9", "\xC3\xA9"}, DecodeCase{"Empty", "", ""},
                    DecodeCase{"FirstCharBelow30", "(3", "\x83"},
                    DecodeCase{"SecondCharCountsFully", "0A", "\x11"},
                    DecodeCase{"ZeroByteCounted", "610062", std::string("a\0b", 3)},
                    DecodeCase{"OddLengthDropsLast", "61626", "ab"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

class HexDecodeTest : public testing::TestWithParam<DecodeCase> {};
TEST_P(HexDecodeTest, YieldsTheCharacters) {
  EXPECT_EQ(DecodeHex(GetParam().text), GetParam().bytes);
}

// A pair counts as far as its hexadecimal digits go: "4z" gives 4, "zz" gives 0, and the single
// "a" left at the end of "3637a" gives 0x0a.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexDecodeTest,
    testing::Values(DecodeCase{"MfpOfAbc", "363136323633", "616263"},
                    DecodeCase{"UpperCase", "3A3b", ":;"}, DecodeCase{"Empty", "", ""},
                    DecodeCase{"OddCountReadsLastDigit", "3637a", "67\x0a"},
                    DecodeCase{"NoDigitReadsZero", "zz41", std::string("\0A", 2)},
                    DecodeCase{"OneDigitThenJunk", "4z", "\x04"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(Decoders, EncipheredValueGivesExactly72Bytes) {
  // 72 cipher bytes including zero bytes, quotes and line feeds, in the form a
  // password setting travels: hexadecimal text of MFP text.
  std::string expected;
  std::string setting;
  for (int i = 0; i < 72; ++i) {
    const unsigned char byte = static_cast<unsigned char>(i * 7 % 256);
    expected += static_cast<char>(byte);
    char group[5];
    // Byte 0xA1 becomes "3a31": hexadecimal for ":1", which is MFP text for 10 * 16 + 1.
    std::snprintf(group, sizeof(group), "3%x3%x", byte >> 4, byte & 0x0F);
    setting += group;
  }
  // Each byte takes four characters of the setting, so byte 10 starts at 40; "3030" decodes to
  // "00" and then to a zero byte.
  expected[10] = '\0';
  setting.replace(40, 4, "3030");
  ASSERT_EQ(setting.size(), 288u);
  char mfp[qv::kValueBufferSize];
  char bytes[qv::kValueBufferSize];
  QVCStringDecodeASCII(setting.c_str(), mfp, setting.size());
  EXPECT_EQ(QVCStringDecode(mfp, bytes), 72u);
  EXPECT_EQ(std::string(bytes, 72), expected);
}

TEST(Decoders, AbsentArgumentsWriteNothing) {
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(QVCStringDecode(nullptr, out), 0u);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(QVCStringDecode("61", nullptr), 0u);
}

TEST(Decoders, LongValuesAreCutAtACharacterBoundary) {
  // 600 two-byte characters are 1200 bytes: the cut keeps 511 whole ones.
  std::string mfp;
  for (int i = 0; i < 600; ++i) {
    mfp += "<3:9";
  }
  // Byte 1023 would be the first half of the 512th character, so the cut falls back to 1022.
  const std::string decoded = DecodeMfp(mfp);
  EXPECT_EQ(decoded.size(), 1022u);
  EXPECT_EQ(decoded.substr(1020), "\xC3\xA9");

  // Plain ASCII is cut at exactly 1023 bytes, and 100 kB of text is no problem.
  EXPECT_EQ(DecodeMfp(std::string(100 * 1024, '6')).size(), 1023u);
  EXPECT_EQ(DecodeHex(std::string(100 * 1024 + 1, '3')).size(), 1023u);
}

TEST(Decoders, CutMovesBackOverAWholeSequence) {
  // A four-byte character straddling the limit is dropped whole.
  const std::string text = std::string(1021, 'a') + "\xF0\x9F\x98\x80";
  // The text has 1025 bytes and the limit falls after two of the last character's four, so the cut
  // returns to 1021.
  EXPECT_EQ(
      qv::CutAtCharBoundary(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 1023),
      1021u);
  EXPECT_EQ(qv::CutAtCharBoundary(reinterpret_cast<const unsigned char*>(text.data()), 5, 1023),
            5u);
}

}  // namespace
