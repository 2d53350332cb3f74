// The line reader: every line-ending rule, the 1023-byte pieces and zero bytes.

#include "filter/line-reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "filter/pjl.h"

namespace {

// Reads all lines of `input` through psgets, as the job pass does.
std::vector<std::string> ReadAllLines(const std::string& input) {
  FILE* file = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), file);
  std::fflush(file);
  std::rewind(file);
  qv::InputStream stream(fileno(file));

  std::vector<std::string> lines;
  char buffer[qv::kLineBufferSize];
  for (;;) {
    std::size_t length = sizeof(buffer);
    if (psgets(buffer, &length, stream) == nullptr) {
      break;
    }
    EXPECT_EQ(buffer[length], '\0') << "line not terminated";
    lines.emplace_back(buffer, length);
  }
  std::fclose(file);
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

class LineReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderTest, SplitsAsThePrinterDataRequires) {
  EXPECT_EQ(ReadAllLines(GetParam().input), GetParam().lines);
}

const std::string k1022(1022, 'a');
const std::string k1023(1023, 'b');
const std::string k1500(1500, 'c');

INSTANTIATE_TEST_SUITE_P(
    Endings, LineReaderTest,
    testing::Values(ReaderCase{"Empty", "", {}},
                    ReaderCase{"LineFeeds", "a\nbc\n", {"a\n", "bc\n"}},
                    ReaderCase{"LastLineWithoutEnding", "a\nbc", {"a\n", "bc"}},
                    ReaderCase{"CarriageReturnsOnly", "a\rb\r", {"a\r", "b\r"}},
                    ReaderCase{"CrLfKeptTogether", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
                    ReaderCase{"CrAtEndOfInput", "a\r", {"a\r"}},
                    ReaderCase{"LfCrIsTwoLines", "a\n\rb", {"a\n", "\r", "b"}},
                    ReaderCase{"CrCrIsTwoLines", "\r\r\n", {"\r", "\r\n"}},
                    ReaderCase{"EmptyLines", "\n\n", {"\n", "\n"}},
                    ReaderCase{
                        "ZeroBytesCounted", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
                    ReaderCase{"LongLineInPieces",
                               k1500 + "\n",
                               {std::string(1023, 'c'), std::string(477, 'c') + "\n"}},
                    ReaderCase{"ExactlyFullLineThenEnding", k1023 + "\n", {k1023, "\n"}},
                    ReaderCase{"CrAsLastByteOfPiece", k1022 + "\r\nz", {k1022 + "\r", "\n", "z"}},
                    ReaderCase{"CrLfFitsWithOneByteToSpare",
                               std::string(1021, 'd') + "\r\n",
                               {std::string(1021, 'd') + "\r\n"}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(LineReader, ReportsNoLineOnlyAtEndWithNothingStored) {
  FILE* file = std::tmpfile();
  std::fputs("x", file);
  std::fflush(file);
  std::rewind(file);
  qv::InputStream stream(fileno(file));
  char buffer[qv::kLineBufferSize];
  std::size_t length = sizeof(buffer);
  ASSERT_NE(psgets(buffer, &length, stream), nullptr);
  EXPECT_EQ(length, 1u);
  EXPECT_TRUE(stream.eof());
  length = sizeof(buffer);
  EXPECT_EQ(psgets(buffer, &length, stream), nullptr);
  EXPECT_EQ(length, 0u);
  std::fclose(file);
}

TEST(LineReader, KeepsEveryByteAcrossReadBlocks) {
  // Lines of many lengths over several of the reader's 64 KiB read blocks.
  // The line that reaches a block's end has its carriage return as the
  // block's last byte: at odd blocks a line feed begins the next block and
  // belongs to the same line; at even blocks the next line begins there.
  constexpr std::size_t kReadBlock = 64 * 1024;
  std::string input;
  std::vector<std::string> lines;
  for (int i = 0; input.size() < 300 * 1024; ++i) {
    std::string line = std::string(static_cast<std::size_t>(i % 97), 'x') + (i % 3 ? "\r\n" : "\r");
    const std::size_t block = input.size() / kReadBlock + 1;
    const std::size_t blockEnd = block * kReadBlock;
    if (input.size() + line.size() >= blockEnd) {
      line = std::string(blockEnd - input.size() - 1, 'x') + (block % 2 ? "\r\n" : "\r");
    }
    input += line;
    lines.push_back(line);
  }
  EXPECT_EQ(ReadAllLines(input), lines);
}

}  // namespace
