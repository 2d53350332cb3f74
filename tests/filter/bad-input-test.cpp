// QVFilter on input no printer job should contain: it passes the bytes on,
// keeps within its buffers and ends normally.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>

#include "filter-runner.h"

namespace {

const std::string kWrapperStart =
    "\033%-12345X@PJL JOB\n"
    "@PJL COMMENT \"HEADER TALVERIN 770 PS\"\n"
    "@PJL COMMENT \"Driver version : 1.4.0\"\n"
    "@PJL SET STRINGCODESET = UTF8\n"
    "@PJL SET JOBNAME = \"doc\"\n"
    "@PJL SET USERNAME = \"lp-user\"\n"
    "@PJL SET QVCOE = 72\n"
    "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = "\033%-12345X@PJL EOJ\n\033%-12345X";

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(engine() & 0xFF);
  }
  bytes[0] = '%';  // not the start of a job's own PJL
  return bytes;
}

// An enciphered setting for `bytes`: each byte as MFP text, then hexadecimal.
std::string Enciphered(const std::string& bytes) {
  std::string setting;
  for (unsigned char byte : bytes) {
    char group[5];
    std::snprintf(group, sizeof(group), "3%x3%x", byte >> 4, byte & 0x0F);
    setting += group;
  }
  return setting;
}

struct BadJobCase {
  const char* name;
  std::string input;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const BadJobCase& c, std::ostream* os) {
  *os << c.name;
}

class BadJobTest : public testing::TestWithParam<BadJobCase> {};

TEST_P(BadJobTest, PassesEveryByte) {
  const FilterRun run =
      RunFilter({JobArgs("com.apple.print.PrintSettings.PMBorder..b.=TRUE"), GetParam().input});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.out.size(), kWrapperStart.size() + GetParam().input.size() + kTrailer.size());
  EXPECT_TRUE(run.out == kWrapperStart + GetParam().input + kTrailer);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadJobTest,
    testing::Values(BadJobCase{"BinaryGarbage", RandomBytes(3 * 1024 * 1024, 7)},
                    BadJobCase{"MegabyteLines", "%!PS\n" + std::string(4 * 1024 * 1024, 'x') +
                                                    "\n" + std::string(1024 * 1024 + 3, 'y')},
                    BadJobCase{"ZeroBytes", "%!PS\n" + std::string(100000, '\0') + "\n\0\r\0"},
                    BadJobCase{"BorderLikeGarbage",
                               "%!PS\nESPrs\nESPrs ESPrs\r\n1 ESPrs\n. . . . ESPrs\n"
                               "translate scale\nx translate y scale\n"}),
    [](const testing::TestParamInfo<BadJobCase>& info) { return info.param.name; });

// CUPS hands the filter all options in one argument, which the system limits
// to 128 KiB; each run carries one value of 100 kB. Decoded values stop at
// 1023 bytes: "77" decodes to "w", and "ww" as MFP text to the byte B7.
TEST(BadSettings, HugeAndMalformedValuesKeepTheHeaderWellFormed) {
  const std::string huge(100 * 1024, '7');
  // The header's lines up to the hold lines, for a job named `job`.
  const auto names = [](const std::string& job) {
    return "@PJL COMMENT \"HEADER TALVERIN 770 PS\"\n"
           "@PJL COMMENT \"Driver version : 1.4.0\"\n"
           "@PJL SET STRINGCODESET = UTF8\n"
           "@PJL SET JOBNAME = \"" +
           job +
           "\"\n"
           "@PJL SET USERNAME = \"lp-user\"\n"
           "@PJL SET QVCOE = 72\n";
  };
  const std::string secure = "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n";
  const struct {
    const char* name;
    std::string options;
    std::string header;  // between the job line and the language switch
  } cases[] = {
      {"huge secure ID", "WaitMode=secure talverin.printers.770.secureName=" + huge,
       names("doc") + secure + "@PJL SET QVJOBID = \"" + std::string(1023, 'w') + "\"\n"},
      {"huge job name", "com.apple.print.JobInfo.PMJobName=" + huge, names(std::string(1023, '7'))},
      {"huge box file name",
       "WaitMode=store talverin.printers.770.boxNumber=31 "
       "talverin.printers.770.boxFileName=" +
           huge,
       names("doc") + "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 1\n@PJL SET BOXFILENAME = \"" +
           std::string(1023, 'w') + "\"\n"},
      // The unpaired ":" decodes to nothing.
      {"malformed MFP", "QVSectionManagement=true talverin.printers.770.sectionName=31:",
       names("doc") + "@PJL SET QVSECTIONNAME = \"1\"\n"},
      // "%%" decodes to "E" and the unpaired "%" to nothing.
      {"malformed user name", "QVAuthentication=true talverin.printers.770.userName=%%%",
       names("doc") + "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET QVUSERNAME = \"E\"\n"},
  };
  for (const auto& c : cases) {
    const FilterRun run = RunFilter({JobArgs(c.options), "%!PS\n"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.out, "\033%-12345X@PJL JOB\n" + c.header +
                           "@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS\n" + kTrailer)
        << c.name;
  }
}

// A key setting that does not decode to the 72 cipher bytes stops the job
// before any output, and the message names the setting, never its value.
TEST(BadSettings, KeysThatAreNot72BytesStopTheJob) {
  const struct {
    const char* name;
    std::string setting;
    std::string options;
  } cases[] = {
      {"injected line", "talverin.printers.770.secureKey",
       "WaitMode=secure talverin.printers.770.secureName=31 talverin.printers.770.secureKey=" +
           Enciphered("\n@PJL SET HOLD = OFF\n")},
      {"universal exit", "talverin.printers.770.secureKey",
       "WaitMode=secure talverin.printers.770.secureName=31 talverin.printers.770.secureKey=" +
           Enciphered("\"\n\033%-12345X")},
      {"huge key", "talverin.printers.770.secureKey",
       "WaitMode=secure talverin.printers.770.secureName=31 talverin.printers.770.secureKey=" +
           std::string(100 * 1024, '3')},
      {"malformed hexadecimal", "talverin.printers.770.userKey",
       "QVAuthentication=true talverin.printers.770.userName=31 "
       "talverin.printers.770.userKey=3g3"},
      {"short section key", "talverin.printers.770.sectionKey",
       "QVSectionManagement=true talverin.printers.770.sectionName=31 "
       "talverin.printers.770.sectionKey=3431"},
  };
  for (const auto& c : cases) {
    const FilterRun run = RunFilter({JobArgs(c.options), "%!PS\n"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_TRUE(run.err.starts_with("ERROR: ")) << c.name;
    EXPECT_NE(run.err.find(c.setting), std::string::npos) << c.name;
    const std::string value = c.options.substr(c.options.rfind('=') + 1);
    EXPECT_EQ(run.err.find(value.substr(0, 8)), std::string::npos) << c.name;
  }
}

TEST(BadSettings, UnreadablePpdFailsTheJob) {
  const struct {
    const char* name;
    std::string ppd;
  } cases[] = {
      {"garbage file", WriteTempFile("garbage.ppd", RandomBytes(4096, 3))},
      {"folder", WriteTempFile("empty", "").substr(0, WriteTempFile("empty", "").rfind('/'))},
  };
  for (const auto& c : cases) {
    FilterInvocation invocation{JobArgs(""), "%!PS\n"};
    invocation.ppd = c.ppd;
    const FilterRun run = RunFilter(invocation);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "ERROR: ppeOpenFile(" + c.ppd + ")\n") << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }
}

// Printer data that cannot be written is a failed job, not a printed one.
TEST(BadOutput, OutputThatCannotBeWrittenFailsTheJob) {
  const struct {
    const char* name;
    bool FilterInvocation::*setting;
    std::string reason;
  } cases[] = {
      {"closed", &FilterInvocation::close_stdout, "Bad file descriptor"},
      {"reader gone", &FilterInvocation::stdout_reader_gone, "Broken pipe"},
      {"full disk", &FilterInvocation::stdout_full, "No space left on device"},
  };
  for (const auto& c : cases) {
    for (const std::size_t size : {std::size_t{10}, std::size_t{1024 * 1024}}) {
      FilterInvocation invocation{JobArgs(""), "%!PS\n" + std::string(size, 'z') + "\n"};
      invocation.*c.setting = true;
      const FilterRun run = RunFilter(invocation);
      EXPECT_EQ(run.status, 1) << c.name << " " << size;
      EXPECT_EQ(run.err, "ERROR: unable to write print data: " + c.reason + "\n")
          << c.name << " " << size;
    }
  }
}

}  // namespace
