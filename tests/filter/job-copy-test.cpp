// The copy loop against the job read line by line: for jobs whose words that
// matter (border lines, scaling lines, "%%EOF", 0x04) sit where the copy
// loop's shortcuts meet the line reader's cuts, the output must be byte for
// byte what reading every line with psgets and examining it gives, whatever
// sizes the input arrives in.

#include "filter/job-copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "filter/line-reader.h"
#include "filter/pjl.h"
#include "tests/support/line-by-line-copy.h"

namespace {

// Every line read with psgets and examined, as the copy loop must behave.
std::string LineByLine(const std::string& job, qv::BorderState border) {
  FILE* file = std::tmpfile();
  std::fwrite(job.data(), 1, job.size(), file);
  std::fflush(file);
  std::rewind(file);
  qv::InputStream input(fileno(file));
  const std::string out = qvtest::LineByLineCopy(input, border);
  std::fclose(file);
  return out;
}

// The copy loop over the job fed through a pipe in pieces of `chunk` bytes,
// writing into a file (the descriptor path) or a memory stream.
std::string CopyLoop(const std::string& job, qv::BorderState border, std::size_t chunk,
                     bool toMemory) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&job, chunk, fd = fds[1]] {
    for (std::size_t at = 0; at < job.size(); at += chunk) {
      const std::size_t size = std::min(chunk, job.size() - at);
      EXPECT_EQ(write(fd, job.data() + at, size), static_cast<ssize_t>(size));
    }
    close(fd);
  });
  char* memory = nullptr;
  std::size_t memorySize = 0;
  FILE* out = toMemory ? open_memstream(&memory, &memorySize) : std::tmpfile();
  {
    qv::InputStream input(fds[0]);
    qv::JobOutput output(out);
    qv::CopyJob(input, output, border);
  }
  writer.join();
  close(fds[0]);
  std::string written;
  if (toMemory) {
    std::fclose(out);
    written.assign(memory, memorySize);
    std::free(memory);
  } else {
    std::fflush(out);
    std::rewind(out);
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, out)) > 0;) {
      written.append(block, got);
    }
    std::fclose(out);
  }
  return written;
}

// Text of `count` bytes without line ends or words that matter.
std::string Filler(std::size_t count) {
  std::string text;
  while (text.size() < count) {
    text += "0123456789 abcdefgh ";
  }
  return text.substr(0, count);
}

struct CopyCase {
  const char* name;
  std::string job;
};

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

const CopyCase kCases[] = {
    {"pages of a two-up job, over many buffers",
     Repeat("0 0 translate 0.5 0.5 scale\n10 20 30 40 ESPrs\n" + Filler(300) + "\n", 400) +
         "%%EOF\n\x04"},
    {"border line as the end of a 1023-byte piece",
     Filler(1017) + "1 2 3 4 ESPrs\n" + Filler(1022) + "ESPrs\n5 6 7 8 ESPrs\r\n"},
    {"carriage return as the 1023rd byte, its line feed a line of its own",
     Filler(1022) + "\r\n1 1 2 2 ESPrs\r\n%%EOF\n\x04"},
    {"scaling line cut in pieces, then a border",
     Filler(1000) + " 0 0 translate 0.25 0.25 scale\n1 2 3 4 ESPrs\n"},
    {"carriage returns only",
     Repeat("0 0 translate 2 2 scale\r1 2 3 4 ESPrs\r" + Filler(90) + "\r", 800) + "%%EOF\r\x04"},
    {"no line ends at all", Filler(200000) + "1 2 3 4 ESPrs"},
    {"zero bytes before and inside the words",
     std::string("a\0b 1 2 3 4 ESPrs\n", 18) + std::string("%%EOF\0\n", 7) +
         "1 2 3 4 ESPrs\n%%EOF\n" + std::string("\x04\0tail", 7)},
    {"end-of-file comment split from its line feed by the buffer", Filler(65530) + "\n%%EOF\n\x04"},
    {"end mark with a line end, then alone", "%%EOF\n\x04\n\x04\n%%EOF\r\n\x04"},
    {"words across line ends", "ESP\nrs\ntrans\nlate 1 1 scale\n%%E\nOF\n\x04"},
};

class CopyLoopTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyLoopTest, WritesWhatTheLineByLineReadingWrites) {
  const CopyCase& c = GetParam();
  for (const bool enabled : {true, false}) {
    qv::BorderState border;
    border.enabled = enabled;
    const std::string expected = LineByLine(c.job, border);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096},
                                    std::size_t{65536}, std::size_t{1} << 20}) {
      if (chunk == 1 && c.job.size() > 100000) {
        continue;
      }
      for (const bool toMemory : {false, true}) {
        EXPECT_EQ(CopyLoop(c.job, border, chunk, toMemory), expected)
            << "border " << enabled << ", pieces of " << chunk << " bytes, "
            << (toMemory ? "memory stream" : "file");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, CopyLoopTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
