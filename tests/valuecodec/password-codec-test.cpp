// Tests of the enciphered values of passwords: their shape, their exact
// bytes, the round trip, the "+" cut and the limits.

#include "valuecodec/password-codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/valuecodec/des-test-support.h"
#include "valuecodec/string-codec.h"
#include "valuecodec/text-codec.h"
#include "valuecodec/utf8-check.h"

namespace {

class PasswordCodecTest : public testing::Test {
 protected:
  // The sample key configuration the tests encipher with.
  static qv::KeyConfig Sample() {
    qv::KeyConfigResult result = qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
    EXPECT_TRUE(result.config.has_value()) << result.error;
    return *result.config;
  }

  // Makes and reads values with the sample selector.
  std::optional<std::string> Encode(std::string_view password) {
    return QVCFStringEncodeWithEncrypt(config_, password, selector_.group, selector_.second);
  }
  std::optional<std::string> Decode(std::string_view value) {
    return QVCFStringDecodeWithDecrypt(config_, value, selector_.group, selector_.second);
  }

  const qv::KeyConfig config_ = Sample();
  const qv::KeySelector selector_ = config_.selector();
};

// Whether `value` has the shape of an enciphered value: 288 characters in
// groups "3h3l" of lowercase hexadecimal digits.
::testing::AssertionResult HasValueShape(const std::string& value) {
  if (value.size() != qv::kEncipheredValueLength) {
    return ::testing::AssertionFailure() << "length " << value.size();
  }
  for (std::size_t i = 0; i < value.size(); i += 4) {
    const bool digits = std::string("0123456789abcdef").find(value[i + 1]) != std::string::npos &&
                        std::string("0123456789abcdef").find(value[i + 3]) != std::string::npos;
    if (value[i] != '3' || value[i + 2] != '3' || !digits) {
      return ::testing::AssertionFailure() << "group at " << i << ": " << value.substr(i, 4);
    }
  }
  return ::testing::AssertionSuccess();
}

// A password of exactly `length` bytes: characters from `alphabet` in turn
// while they fit, then ASCII letters.
std::string PasswordOf(std::size_t length, const std::vector<std::string>& alphabet) {
  std::string password;
  for (std::size_t i = 0; password.size() + alphabet[i % alphabet.size()].size() <= length; ++i) {
    password += alphabet[i % alphabet.size()];
  }
  while (password.size() < length) {
    password += static_cast<char>('a' + password.size() % 26);
  }
  return password;
}

// Every ASCII character except "+" and the zero byte.
std::vector<std::string> AsciiAlphabet() {
  std::vector<std::string> alphabet;
  for (int c = 0x7F; c >= 0x01; --c) {
    if (c != '+') {
      alphabet.emplace_back(1, static_cast<char>(c));
    }
  }
  return alphabet;
}

struct Script {
  const char* name;
  std::vector<std::string> alphabet;
};

const Script kScripts[] = {
    {"Ascii", AsciiAlphabet()},
    {"Latin1", {"\xC3\xA9", "\xC3\x9F", "\xC3\xB1", "\xC2\xA3", "\xC3\xBF", "\xC2\xA0"}},
    {"Cjk", {"\xE6\xBC\xA2", "\xE5\xAD\x97", "\xE3\x81\x8B", "\xED\x95\x9C", "\xEF\xBC\xA1"}},
    {"Emoji", {"\xF0\x9F\x98\x80", "\xF0\x9F\x94\x91", "\xF0\x9F\x96\xA8", "\xE2\x9C\x85"}},
};

TEST_F(PasswordCodecTest, EveryPasswordUpTo64BytesComesBack) {
  for (const Script& script : kScripts) {
    for (std::size_t length = 0; length <= 64; ++length) {
      const std::string password = PasswordOf(length, script.alphabet);
      SCOPED_TRACE(testing::Message() << script.name << ", " << length << " bytes");
      ASSERT_EQ(password.size(), length);
      ASSERT_TRUE(qv::IsWellFormedUTF8(password));
      const std::optional<std::string> value = Encode(password);
      ASSERT_TRUE(value.has_value());
      EXPECT_TRUE(HasValueShape(*value));
      EXPECT_EQ(Decode(*value), password);
    }
  }
}

TEST_F(PasswordCodecTest, ValueIsAlways288CharactersUpTo1023Bytes) {
  for (const std::size_t length : {0, 1, 7, 8, 63, 64, 65, 71, 72, 73, 500, 1022, 1023}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    const std::optional<std::string> value = Encode(std::string(length, 'p'));
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(HasValueShape(*value));
  }
  EXPECT_EQ(Encode(std::string(1024, 'p')), std::nullopt);
  EXPECT_EQ(Encode("pass\xC3"), std::nullopt);
}

// The value is the hexadecimal form of the MFP text of the DES of the block:
// the password, "+" up to byte 63, 0x08 up to byte 71, with the key row the
// selector picks. The values below were made once with the openssl program
// (DES-ECB, no padding) from the sample configuration: row (1, 7) is
// 7b3e9d01a4c6f258, arranged 3 0 6 1 7 4 2 5 into the key 017bf23e58a49dc6.
TEST_F(PasswordCodecTest, ValueIsTheEncodedCipherOfThePasswordBlock) {
  const struct {
    const char* password;
    const char* value;
  } cases[] = {
      {"sesame",
       "333a373f3338313e3a35353b343031383e3e35323d39393c3f323239363c3f333e3e3532"
       "3d39393c3f323239363c3f333e3e35323d39393c3f323239363c3f333e3e35323d39393c"
       "3f323239363c3f333e3e35323d39393c3f323239363c3f333e3e35323d39393c3f323239"
       "363c3f333e3e35323d39393c3f323239363c3f3338303f303a343b3b353f3c3a38303d35"},
      {"abc",
       "3a3d323531383f3637353b3f393234373e3e35323d39393c3f323239363c3f333e3e3532"
       "3d39393c3f323239363c3f333e3e35323d39393c3f323239363c3f333e3e35323d39393c"
       "3f323239363c3f333e3e35323d39393c3f323239363c3f333e3e35323d39393c3f323239"
       "363c3f333e3e35323d39393c3f323239363c3f3338303f303a343b3b353f3c3a38303d35"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(Encode(c.password), std::string(c.value));
    EXPECT_EQ(Decode(c.value), std::string(c.password));
  }
}

// The filter's decoders turn a value back into exactly the 72 cipher bytes.
TEST_F(PasswordCodecTest, FilterDecodersGiveThe72CipherBytes) {
  const std::optional<std::string> value = Encode("secret");
  ASSERT_TRUE(value.has_value());
  char mfp[qv::kValueBufferSize];
  EXPECT_EQ(QVCStringDecodeASCII(value->c_str(), mfp, value->size()), 144u);
  char bytes[qv::kValueBufferSize];
  const std::size_t count = QVCStringDecode(mfp, bytes);
  ASSERT_EQ(count, qv::kPasswordBlockSize);
  EXPECT_EQ(qv::AsciiEncode(qv::MfpEncode(std::string_view(bytes, count))), *value);
}

// A password and what reading its value gives back.
struct ReadBackCase {
  const char* name;
  std::string password;
  std::string readBack;
};

// Names the case in test output.
void PrintTo(const ReadBackCase& c, std::ostream* os) {
  *os << c.name;
}

const ReadBackCase kReadBackCases[] = {
    {"PlusCutsShort", "ab+cd", "ab"},
    {"LeadingPlus", "+abc", ""},
    {"ZeroByteEnds", std::string("ab\0cd", 5), "ab"},
    {"SixtyFiveBytesGive64", std::string(65, 'q'), std::string(64, 'q')},
    {"SeventyOneBytesGive64", std::string(71, 'q'), std::string(64, 'q')},
    {"SeventyTwoBytesComeBack", std::string(72, 'q'), std::string(72, 'q')},
    {"LongerOnlyFirst72", std::string(72, 'q') + "tail", std::string(72, 'q')},
};

class ReadBackTest : public PasswordCodecTest, public testing::WithParamInterface<ReadBackCase> {};

TEST_P(ReadBackTest, ReadsBackAsTheBlockHoldsIt) {
  const std::optional<std::string> value = Encode(GetParam().password);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(Decode(*value), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadBackTest, testing::ValuesIn(kReadBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordCodecTest, ReadingChecksTheText) {
  EXPECT_EQ(Decode(""), std::string());
  EXPECT_EQ(Decode(std::string(4096, '3')), std::nullopt);
  EXPECT_EQ(Decode("3631\xC3\xA9"), std::nullopt);
}

// Values that were not made by the cipher whole. Those that decode to no byte
// at all give the empty password; the first block of the value of "sesame"
// gives it back; the others decipher, with the sample key, into bytes that are
// not UTF-8 and so give nothing.
TEST_F(PasswordCodecTest, ForeignValuesGiveValidTextOrNothing) {
  const struct {
    const char* name;
    std::string value;
    std::optional<std::string> password;
  } cases[] = {
      {"one digit", "3", ""},                      // the character 03, unpaired
      {"one pair", "36", ""},                      // "6", unpaired
      {"not hexadecimal", "zz", ""},               // a zero byte ends the text
      {"zero digits", std::string(288, '0'), ""},  // likewise
      {"zero byte inside",
       std::string("36\0"
                   "31",
                   5),
       ""},
      {"first block of a value", "333a373f3338313e3a35353b34303138", "sesame"},
      {"one byte", "3631", std::nullopt},
      {"digits and letters", "3g3h", std::nullopt},
      {"odd length", "36313632363", std::nullopt},
      {"longest of threes", std::string(4095, '3'), std::nullopt},
      {"longest of f", std::string(4095, 'f'), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.value), c.password) << c.name;
  }
}

TEST_F(PasswordCodecTest, AnotherKeyDoesNotGiveThePasswordBack) {
  const std::optional<std::string> value = Encode("sesame");
  ASSERT_TRUE(value.has_value());
  // (2, 0) selects another row of the sample table.
  EXPECT_NE(QVCFStringDecodeWithDecrypt(config_, *value, 2, 0), std::string("sesame"));
  // (1, 8) is not in group 1: the fallback key, not the group's first key.
  EXPECT_NE(Encode("sesame"), QVCFStringEncodeWithEncrypt(config_, "sesame", 1, 8));
  EXPECT_EQ(QVCFStringEncodeWithEncrypt(config_, "sesame", 1, 8),
            QVCFStringEncodeWithEncrypt(config_, "sesame", 42, 0));
}

// The test runs with QV_CIPHER_CONFIG naming the sample file.
TEST_F(PasswordCodecTest, InstallationConfigurationMakesTheSameValues) {
  const std::optional<qv::KeySelector> selector = qv::CipherSelector();
  ASSERT_TRUE(selector.has_value());
  const std::optional<std::string> value =
      QVCFStringEncodeWithEncrypt("sesame", selector->group, selector->second);
  EXPECT_EQ(value, Encode("sesame"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(QVCFStringDecodeWithDecrypt(*value, selector->group, selector->second), "sesame");
}

}  // namespace
