// Tests of reading the key configuration: its statements, the faults that make
// the cipher unavailable, and the source that reads a file once.

#include "valuecodec/key-config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/valuecodec/des-test-support.h"

namespace {

// The text mixes what the reader must accept: a comment behind a statement, leading blanks, tabs,
// a carriage return before the line end, hexadecimal digits in either case and a last line without
// a line break.
TEST(KeyConfigTest, ReadsStatementsCommentsAndBlankLines) {
  const qv::KeyConfigResult result = qv::ParseKeyConfig(
      "# a comment line\n"
      "\n"
      "key 3 0 0011223344556677   # the group's first row\n"
      "  key\t3\t-12\tAABBCCDDEEFF0011\r\n"
      "key -2147483648 2147483647 8899aabbccddeeff\n"
      "fallback 0f0f0f0f0f0f0f0f\n"
      "arrangement 7 6 5 4 3 2 1 0\n"
      "selector 3 -12");
  ASSERT_TRUE(result.config.has_value()) << result.error;
  const qv::KeyConfig& config = *result.config;

  const std::vector<qv::DesKeyRow>& table = config.DesKeyTb();
  // Three "key" statements and the end row. The assertion must stop the test on a wrong size,
  // since the lines below index up to 3.
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].first, 3);
  EXPECT_EQ(table[0].second, 0);
  EXPECT_EQ(table[0].key, (qv::DesKey{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
  EXPECT_EQ(table[1].second, -12);
  EXPECT_EQ(table[1].key, (qv::DesKey{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x11}));
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign is
  // applied only after the literal has its type. Together with the next line this covers both ends
  // of the selector range.
  EXPECT_EQ(table[2].first, -2147483647 - 1);
  EXPECT_EQ(table[2].second, 2147483647);
  // The fallback key is stored as the key of the end row, behind the last "key" statement,
  // although it has a statement of its own.
  EXPECT_EQ(table[3].first, qv::kKeyTableEnd);
  EXPECT_EQ(table[3].key, (qv::DesKey{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
  EXPECT_EQ(config.arrangement(), (std::array<unsigned char, 8>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(config.selector().group, 3);
  EXPECT_EQ(config.selector().second, -12);
}

// A configuration text and the message it must give.
struct MalformedCase {
  const char* name;
  std::string text;
  // Only the start of the message, up to where it identifies the fault; the wording behind it can
  // change without breaking the case.
  std::string error;
};

// Names the case in test output.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kRest = "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 7\nselector 1 0\n";

const MalformedCase kMalformedCases[] = {
    {"UnknownStatement", "key 1 0 0123456789abcdef\nkeys 1 1 0123456789abcdef\n" + kRest,
     "line 2: unknown statement"},
    {"BareKey", "\n0123456789abcdef\n" + kRest, "line 2: unknown statement"},
    {"ShortKey", "key 1 0 0123456789abcde\n" + kRest, "line 1: a key must be 16 hexadecimal"},
    {"LongKey", "key 1 0 0123456789abcdef0\n" + kRest, "line 1: a key must be 16 hexadecimal"},
    {"KeyNotHex", "key 1 0 0123456789abcdeg\n" + kRest, "line 1: a key must be 16 hexadecimal"},
    {"KeyMissingField", "key 1 0123456789abcdef\n" + kRest, "line 1: \"key\" takes"},
    {"KeyExtraField", "key 1 0 0123456789abcdef 9\n" + kRest, "line 1: \"key\" takes"},
    {"SelectorNotDecimal", "key 0x1 0 0123456789abcdef\n" + kRest, "line 1: a selector must"},
    {"SelectorOutOfRange", "key 2147483648 0 0123456789abcdef\n" + kRest,
     "line 1: a selector must"},
    {"SelectorDoubleSign", "key +-1 0 0123456789abcdef\n" + kRest, "line 1: a selector must"},
    {"RowWithEndSelector", "key -1 0 0123456789abcdef\n" + kRest, "line 1: -1 as first selector"},
    {"GroupSplit",
     "key 1 0 0123456789abcdef\nkey 2 0 0123456789abcdef\nkey 1 5 0123456789abcdef\n" + kRest,
     "line 3: the rows of one first selector must stand together"},
    {"SecondFallback", kRest + "fallback 0000000000000000\n", "line 4: a second \"fallback\""},
    {"FallbackNotHex", "fallback zz\narrangement 0 1 2 3 4 5 6 7\nselector 1 0\n",
     "line 1: a key must be 16 hexadecimal"},
    {"ArrangementRepeats", "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 6\nselector 1 0\n",
     "line 2: the byte positions must name each of 0 to 7 once"},
    {"ArrangementOutOfRange",
     "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 8\nselector 1 0\n",
     "line 2: a byte position must be a number from 0 to 7"},
    {"ArrangementShort", "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6\nselector 1 0\n",
     "line 2: \"arrangement\" takes eight"},
    {"SecondArrangement", kRest + "arrangement 0 1 2 3 4 5 6 7\n",
     "line 4: a second \"arrangement\""},
    {"SelectorOfMinusOne",
     "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 7\nselector 1 -1\n",
     "line 3: a selector of -1 would leave passwords unenciphered"},
    {"SelectorShort", "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 7\nselector 1\n",
     "line 3: \"selector\" takes two"},
    {"SecondSelector", kRest + "selector 2 0\n", "line 4: a second \"selector\""},
    {"NoFallback", "arrangement 0 1 2 3 4 5 6 7\nselector 1 0\n", "no \"fallback\" statement"},
    {"NoArrangement", "fallback 0000000000000000\nselector 1 0\n", "no \"arrangement\" statement"},
    {"NoSelector", "fallback 0000000000000000\narrangement 0 1 2 3 4 5 6 7\n",
     "no \"selector\" statement"},
    {"Empty", "", "no \"fallback\" statement"},
};

class MalformedConfigTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedConfigTest, IsRefusedWithTheLineNamed) {
  const qv::KeyConfigResult result = qv::ParseKeyConfig(GetParam().text);
  EXPECT_FALSE(result.config.has_value());
  // rfind with position 0 can match only at the start, so this is a prefix test; a message that
  // has the expected words further on fails. The search after it uses 15 digits instead of 16, so
  // that it also catches the cut key of ShortKey and the key of KeyNotHex, whose last character
  // differs.
  EXPECT_EQ(result.error.rfind(GetParam().error, 0), 0u) << result.error;
  // The message never repeats a key or any other value of the file.
  EXPECT_EQ(result.error.find("0123456789abcde"), std::string::npos) << result.error;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedConfigTest, testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reports what a qv::KeyConfigSource says, so that a test can count them.
struct Reports {
  std::vector<std::string> messages;
  // A report function that keeps every message.
  qv::KeyConfigSource::Report sink() {
    // The function keeps a pointer to this object, so a Reports must outlive the source that holds
    // its sink and must not be moved meanwhile. The tests declare it before the source, which
    // destroys it after the source.
    return [this](const std::string& message) { messages.push_back(message); };
  }
};

TEST(KeyConfigSourceTest, MissingFileIsReportedOnceAndStaysUnavailable) {
  const std::string path = std::string(QV_VALUECODEC_FIXTURES) + "/no-such-file.conf";
  Reports reports;
  qv::KeyConfigSource source(path, reports.sink());
  EXPECT_EQ(source.get(), nullptr);
  // The second call must give the same answer without a second report; the count below would be 2
  // if the failure were not remembered.
  EXPECT_EQ(source.get(), nullptr);
  ASSERT_EQ(reports.messages.size(), 1u);
  EXPECT_NE(reports.messages[0].find(path + ": cannot read the file"), std::string::npos)
      << reports.messages[0];
}

TEST(KeyConfigSourceTest, MalformedFileNamesTheLineOnce) {
  const std::string path = std::string(QV_VALUECODEC_FIXTURES) + "/malformed-key.conf";
  Reports reports;
  qv::KeyConfigSource source(path, reports.sink());
  EXPECT_EQ(source.get(), nullptr);
  EXPECT_EQ(source.get(), nullptr);
  ASSERT_EQ(reports.messages.size(), 1u);
  // A search anywhere in the message, unlike the prefix test of the parser's errors, so the source
  // may put words in front of the path. The parser's line number has to survive behind it.
  EXPECT_NE(reports.messages[0].find(path + ": line 6: a key must be"), std::string::npos)
      << reports.messages[0];
}

TEST(KeyConfigSourceTest, DirectoryIsUnreadable) {
  Reports reports;
  // On Linux a directory can be opened for reading and only the read itself fails, so a check of
  // the opening alone would not be enough to pass here.
  qv::KeyConfigSource source(QV_VALUECODEC_FIXTURES, reports.sink());
  EXPECT_EQ(source.get(), nullptr);
  ASSERT_EQ(reports.messages.size(), 1u);
  EXPECT_NE(reports.messages[0].find("cannot read the file"), std::string::npos);
}

TEST(KeyConfigSourceTest, SampleFileIsReadWithoutReport) {
  Reports reports;
  qv::KeyConfigSource source(QV_SAMPLE_KEY_CONFIG, reports.sink());
  const qv::KeyConfig* config = source.get();
  ASSERT_NE(config, nullptr);
  // The same address again shows that the configuration is kept and handed out, not built anew for
  // each call.
  EXPECT_EQ(source.get(), config);
  EXPECT_TRUE(reports.messages.empty());
  EXPECT_EQ(config->DesKeyTb().back().first, qv::kKeyTableEnd);
}

// The test runs with QV_CIPHER_CONFIG naming the sample file.
TEST(InstallationKeyConfigTest, ComesFromTheEnvironmentsFile) {
  // Checked first, because everything below compares with the sample file; under another path the
  // later failures would be misleading.
  EXPECT_EQ(qv::KeyConfigPath(), QV_SAMPLE_KEY_CONFIG);
  const qv::KeyConfig* config = qv::InstallationKeyConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(qv::InstallationKeyConfig(), config);

  // The sample file's rows in its order, its fallback key in the end row.
  const struct {
    std::int32_t first;
    std::int32_t second;
    // In uppercase, because the comparison is between texts and HexFromBlock writes uppercase
    // digits.
    const char* key;
  } rows[] = {
      {0, 0, "5A3C96E1B70F2D48"},
      {0, 3, "C1E07A5B39D6824F"},
      {1, 0, "0F1E2D3C4B5A6978"},
      {1, 7, "7B3E9D01A4C6F258"},
      {1, 9, "E54A6C2B18F7D093"},
      {2, 0, "3D8F1A6E02B7C459"},
      {qv::kKeyTableEnd, 0, "A7B6C5D4E3F20918"},
  };
  const std::vector<qv::DesKeyRow>& table = config->DesKeyTb();
  // Guards the loop, which uses one index for both tables; a longer table would read past the end
  // of rows.
  ASSERT_EQ(table.size(), std::size(rows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].first, rows[i].first);
    EXPECT_EQ(table[i].second, rows[i].second);
    EXPECT_EQ(HexFromBlock(table[i].key), rows[i].key);
  }
  // Applied to row (1, 7), this order turns 7B3E9D01A4C6F258 into 017BF23E58A49DC6. The fixed
  // values in the password tests depend on that key, so a change to the sample file's arrangement
  // or to that row invalidates them as well.
  EXPECT_EQ(config->arrangement(), (std::array<unsigned char, 8>{3, 0, 6, 1, 7, 4, 2, 5}));

  const std::optional<qv::KeySelector> selector = qv::CipherSelector();
  // Stops the test before an empty optional is dereferenced. The pair expected below, (1, 7),
  // names a row that the sample table has, so it selects a key of its own and not the fallback.
  ASSERT_TRUE(selector.has_value());
  EXPECT_EQ(selector->group, 1);
  EXPECT_EQ(selector->second, 7);
}

}  // namespace
