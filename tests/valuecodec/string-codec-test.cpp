// Tests of the string operations of the MFP and hexadecimal text forms.

#include "valuecodec/string-codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "valuecodec/text-codec.h"

namespace {

// A text, its MFP text and the hexadecimal form of that MFP text.
struct EncodingCase {
  const char* name;
  std::string text;
  std::string mfp;
  std::string hex;
};

// Names the case in test output.
void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.name;
}

const EncodingCase kEncodingCases[] = {
    {"Empty", "", "", ""},
    {"Abc", "abc", "616263", "363136323633"},
    {"Z", "z", "7:", "373a"},
    {"EAcute", "\xC3\xA9", "<3:9", "3c333a39"},
    {"LowNibbles", "\x01\x23\x45\x67\x7F", "012345677?", "3031323334353637373f"},
    {"ReplacementCharacter", "\xEF\xBF\xBD", ">?;?;=", "3e3f3b3f3b3d"},
    {"Kanji", "\xE6\xBC\xA2", ">6;<:2", "3e363b3c3a32"},
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, EncodesAndDecodesByteExactly) {
  const EncodingCase& c = GetParam();
  const std::optional<std::string> mfp = QVCFStringEncode(c.text);
  ASSERT_TRUE(mfp.has_value());
  EXPECT_EQ(*mfp, c.mfp);
  EXPECT_EQ(QVCFStringDecode(*mfp), c.text);
  EXPECT_EQ(qv::AsciiEncode(*mfp), c.hex);
}

INSTANTIATE_TEST_SUITE_P(Table, EncodingTest, testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Decoding: pairs that are not MFP text follow the pair rule, an unpaired last
// character gives nothing.
struct DecodingCase {
  const char* name;
  std::string mfpText;
  std::optional<std::string> text;
};

// Names the case in test output.
void PrintTo(const DecodingCase& c, std::ostream* os) {
  *os << c.name;
}

const DecodingCase kDecodingCases[] = {
    // "(" is 0x28: only its low four bits count, so "(3" is the byte 0x83,
    // here the second byte of U+00C3.
    {"ParenthesisPair", "<3(3", std::string("\xC3\x83")},
    {"UnpairedLastCharacter", "6162636", std::string("abc")},
    {"ZeroBytesKept", "610062", std::string("a\0b", 3)},
    {"LoneContinuationByte", "(3", std::nullopt},
    {"TruncatedSequence", "<3", std::nullopt},
    {"SurrogateCodePoint", ">=:080", std::nullopt},
    {"OverlongSlash", "<0:?", std::nullopt},
    {"NotAscii", "6\xC3\xA9", std::nullopt},
};

class DecodingTest : public testing::TestWithParam<DecodingCase> {};

TEST_P(DecodingTest, DecodesByThePairRule) {
  EXPECT_EQ(QVCFStringDecode(GetParam().mfpText), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodingTest, testing::ValuesIn(kDecodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringCodecTest, EncodeTakesAtMost1023Bytes) {
  const std::string longest(1023, 'x');
  const std::optional<std::string> mfp = QVCFStringEncode(longest);
  ASSERT_TRUE(mfp.has_value());
  EXPECT_EQ(mfp->size(), 2046u);
  EXPECT_EQ(QVCFStringEncode(longest + "x"), std::nullopt);
  // 1022 bytes of text and a two-byte character: 1024 bytes, too long.
  EXPECT_EQ(QVCFStringEncode(std::string(1022, 'x') + "\xC3\xA9"), std::nullopt);
}

TEST(StringCodecTest, EncodeRefusesInvalidUtf8) {
  EXPECT_EQ(QVCFStringEncode("a\xC3"), std::nullopt);
  EXPECT_EQ(QVCFStringEncode("\xFF"), std::nullopt);
  EXPECT_EQ(QVCFStringEncode("\xED\xA0\x80"), std::nullopt);
}

TEST(StringCodecTest, DecodeTakesAtMost1023Characters) {
  std::string mfp;
  for (int i = 0; i < 511; ++i) {
    mfp += "61";
  }
  mfp += "6";  // 1023 characters, the last one unpaired
  const std::optional<std::string> text = QVCFStringDecode(mfp);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, std::string(511, 'a'));
  EXPECT_EQ(QVCFStringDecode(mfp + "1"), std::nullopt);
}

TEST(StringCodecTest, EveryByteRoundTripsThroughMfpText) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  const std::string mfp = qv::MfpEncode(bytes);
  ASSERT_EQ(mfp.size(), 512u);
  for (std::size_t i = 0; i < mfp.size(); ++i) {
    EXPECT_GE(mfp[i], 0x30) << i;
    EXPECT_LE(mfp[i], 0x3F) << i;
  }
  const std::string hex = qv::AsciiEncode(mfp);
  ASSERT_EQ(hex.size(), 1024u);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    EXPECT_EQ(hex[i], '3') << i;
  }

  // Back through the filter's decoders: the hexadecimal text gives the MFP
  // text, and the MFP text every byte in order, the zero byte included.
  char mfpBack[qv::kValueBufferSize];
  ASSERT_EQ(QVCStringDecodeASCII(hex.c_str(), mfpBack, hex.size()), mfp.size());
  EXPECT_EQ(std::string(mfpBack, mfp.size()), mfp);
  char bytesBack[qv::kValueBufferSize];
  ASSERT_EQ(QVCStringDecode(mfpBack, bytesBack), bytes.size());
  EXPECT_EQ(std::string(bytesBack, bytes.size()), bytes);
}

}  // namespace
