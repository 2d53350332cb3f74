// QVFilter run as CUPS runs it: the wrapper, a job's own PJL, the end-of-file
// rule, the border adjustment in place, and every message and exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "filter-runner.h"

namespace {

// Checks the filter's standard output, standard error and exit status byte for byte, for jobs fed
// through RunFilter. The strings defined here are the parts of the expected output: a job without
// PJL of its own becomes job line, header, language switch, data and trailer, while a job with its
// own PJL gets the header in front of its PostScript switch. One table lists jobs that pass,
// another those that give an error message and no output, and a single test covers the job file
// argument.
const std::string kJobLine = "\033%-12345X@PJL JOB\n";
// The job name and user name are the ones JobArgs passes, so a change there needs the same change
// here.
const std::string kHeader =
    "@PJL COMMENT \"HEADER TALVERIN 770 PS\"\n"
    "@PJL COMMENT \"Driver version : 1.4.0\"\n"
    "@PJL SET STRINGCODESET = UTF8\n"
    "@PJL SET JOBNAME = \"doc\"\n"
    "@PJL SET USERNAME = \"lp-user\"\n"
    "@PJL SET QVCOE = 72\n";
const std::string kEnter = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = "\033%-12345X@PJL EOJ\n\033%-12345X";
// Turns on the border adjustment. At a scale of 1, "10 20 30 40 ESPrs" becomes 11 21 28 38: the
// first two numbers grow by 1 and the last two shrink by 2. After a scaling line of 0.5 the steps
// double, giving 12 22 26 36. An adjusted line ends in a carriage return and line feed, whatever
// it ended in before.
const std::string kBorderOn = "com.apple.print.PrintSettings.PMBorder..b.=true";

// What a job without PJL of its own becomes.
std::string Wrapped(const std::string& job) {
  // The trailer follows the job's last byte directly; no line end is added when the job lacks one.
  return kJobLine + kHeader + kEnter + job + kTrailer;
}

// The output field is everything the filter must write, wrapper included, not just the changed
// part.
struct JobCase {
  const char* name;
  std::string options;
  std::string input;
  std::string output;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const JobCase& c, std::ostream* os) {
  *os << c.name;
}

class JobPassTest : public testing::TestWithParam<JobCase> {};

TEST_P(JobPassTest, WritesThePrinterData) {
  // Only the arguments and the input are given; the other fields keep their defaults, so PPD names
  // the minimal fixture and standard output goes to a file.
  const FilterRun run = RunFilter({JobArgs(GetParam().options), GetParam().input});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().output);
}

// Longer than the 1023-byte pieces in which lines are read, so it shows that a line read in
// several pieces is written without a seam.
const std::string kLong(1500, 'L');
const std::string kWaitLines = "@PJL SET HOLD = QVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n";
// 70 letters, a quote and a line feed make 72 bytes. The quote and the line feed must reach the
// header as they are, although they stand inside a quoted PJL value.
const std::string k72Bytes = std::string(70, 'K') + "\"\n";

// An enciphered setting for `bytes`: each byte as MFP text, then hexadecimal.
std::string Enciphered(const std::string& bytes) {
  std::string setting;
  for (unsigned char byte : bytes) {
    char group[5];
    // The letter K, 0x4B, becomes "343b": hexadecimal for "4;", which is MFP text for 4 * 16 + 11.
    // The four characters and the ending zero fill the group exactly.
    std::snprintf(group, sizeof(group), "3%x3%x", byte >> 4, byte & 0x0F);
    setting += group;
  }
  return setting;
}
// A first line of this form marks a job with PJL of its own. The filter puts kJobLine in its place
// and drops a later "@PJL JOB NAME" line, but keeps a bare "@PJL JOB". Such a job gets no trailer,
// even when it does not close its own PJL.
const std::string kOwnPjlStart = "\033%-12345X@PJL SET RESOLUTION = 600\n";

// The byte 0x04 is dropped only when it stands alone on its line, right after a line that is
// "%%EOF" with a plain line feed. A line feed after it, or a carriage return in the ending before
// it, keeps it. The job's first line takes no part in this rule or in the border adjustment, so a
// job that starts with "%%EOF" keeps its 0x04.
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobPassTest,
    testing::Values(
        JobCase{"PlainJobIsWrapped", "", "%!PS-Adobe-3.0\nshowpage\n",
                Wrapped("%!PS-Adobe-3.0\nshowpage\n")},
        JobCase{"LastLineWithoutEnding", "", "%!PS\nshowpage", Wrapped("%!PS\nshowpage")},
        JobCase{"OwnPjlLosesFirstLineAndGetsHeaderAtSwitch", "",
                kOwnPjlStart + "@PJL JOB NAME = \"x\"\n@PJL JOB\n" + kEnter +
                    "%!PS\n%%EOF\n\033%-12345X@PJL EOJ\n\033%-12345X",
                kJobLine + "@PJL JOB\n" + kHeader + kEnter +
                    "%!PS\n%%EOF\n\033%-12345X@PJL EOJ\n\033%-12345X"},
        JobCase{"OwnPjlWithoutClosingGetsNothingAppended", "", kOwnPjlStart + kEnter + "%!PS\n",
                kJobLine + kHeader + kEnter + "%!PS\n"},
        JobCase{"OwnPjlSwitchWithoutBlanksGetsHeader", kBorderOn,
                kOwnPjlStart + "@PJL ENTER LANGUAGE=POSTSCRIPT\n10 20 30 40 ESPrs\n%%EOF\n\x04",
                kJobLine + kHeader +
                    "@PJL ENTER LANGUAGE=POSTSCRIPT\n11.00 21.00 28.00 38.00 ESPrs\r\n%%EOF\n"},
        JobCase{"OwnPjlLowerCaseSwitchGetsHeader", "",
                "\033%-12345X@PJL\n@pjl enter language = postscript\r\n%!PS\n",
                kJobLine + kHeader + "@pjl enter language = postscript\r\n%!PS\n"},
        JobCase{"OwnPjlFirstLineIsTheSwitch", "WaitMode=wait",
                "\033%-12345X@PJL ENTER LANGUAGE = POSTSCRIPT\n%!PS\n",
                kJobLine + kHeader + kWaitLines + kEnter + "%!PS\n"},
        JobCase{"OwnPjlNeedingHeaderKeepsItsLinesInOrder", "WaitMode=wait",
                kOwnPjlStart + "@PJL SET COPIES = 2\n@PJL JOB NAME = \"x\"\n" + kEnter + "%!PS\n",
                kJobLine + "@PJL SET COPIES = 2\n" + kHeader + kWaitLines + kEnter + "%!PS\n"},
        JobCase{"OwnPjlWithoutSwitchPassesWhenNoHandlingIsAsked", "",
                kOwnPjlStart + "@PJL JOB NAME = \"x\"\n@PJL ENTER LANGUAGE = PCL\n\033E\n",
                kJobLine + "@PJL ENTER LANGUAGE = PCL\n\033E\n"},
        JobCase{"OwnPjlLinesBeforeSwitchNotAdjusted", kBorderOn,
                kOwnPjlStart + "10 20 30 40 ESPrs\n" + kEnter + "10 20 30 40 ESPrs\n",
                kJobLine + "10 20 30 40 ESPrs\n" + kHeader + kEnter +
                    "11.00 21.00 28.00 38.00 ESPrs\r\n"},
        JobCase{"PjlOnSecondLineIsJobData", "", "\n" + kOwnPjlStart + "%!PS\n",
                Wrapped("\n" + kOwnPjlStart + "%!PS\n")},
        JobCase{"EotAfterEofCommentDropped", "", "%!PS\n%%EOF\n\x04", Wrapped("%!PS\n%%EOF\n")},
        JobCase{"EotWithLineFeedKept", "", "%!PS\n%%EOF\n\x04\n", Wrapped("%!PS\n%%EOF\n\x04\n")},
        JobCase{"EotAfterCrLfEofKept", "", "%!PS\r\n%%EOF\r\n\x04",
                Wrapped("%!PS\r\n%%EOF\r\n\x04")},
        JobCase{"EotAfterCrEofKept", "", "%!PS\r%%EOF\r\x04", Wrapped("%!PS\r%%EOF\r\x04")},
        JobCase{"LoneEotBeforeEofCommentKept", "", "%!PS\n\x04", Wrapped("%!PS\n\x04")},
        JobCase{"EotRuleSeesTextBeforeZeroByte", "", std::string("%!PS\n%%EOF\n\x04\0tail\n", 17),
                Wrapped("%!PS\n%%EOF\n")},
        JobCase{"ZeroBytesWrittenInFull", "", std::string("%!PS\na\0b\n", 9),
                Wrapped(std::string("%!PS\na\0b\n", 9))},
        JobCase{"FirstLineNeverSubjectToEofRule", "", "%%EOF\n\x04", Wrapped("%%EOF\n\x04")},
        JobCase{"CrAndCrLfEndingsKept", "", "%!PS\ra\r\nb\r", Wrapped("%!PS\ra\r\nb\r")},
        JobCase{"LongLinesUnchanged", "", "%!PS\n" + kLong + "\n" + kLong,
                Wrapped("%!PS\n" + kLong + "\n" + kLong)},
        JobCase{"BorderLinesAdjustedButNotTheFirst", kBorderOn,
                "10 20 30 40 ESPrs\n0 0 translate 0.5 0.5 scale\n10 20 30 40 ESPrs\n",
                Wrapped("10 20 30 40 ESPrs\n0 0 translate 0.5 0.5 scale\n"
                        "12.00 22.00 26.00 36.00 ESPrs\r\n")},
        JobCase{"BorderOffLeavesBorderLines", "", "%!PS\n10 20 30 40 ESPrs\n",
                Wrapped("%!PS\n10 20 30 40 ESPrs\n")},
        JobCase{"SecureSettingsInHeader",
                "WaitMode=secure talverin.printers.770.secureName=3132 "
                "talverin.printers.770.secureKey=" +
                    Enciphered(k72Bytes),
                "%!PS\n",
                kJobLine + kHeader +
                    "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"
                    "@PJL SET QVJOBID = \"12\"\n@PJL SET HOLDKEY = \"" +
                    k72Bytes + "\"\n" + kEnter + "%!PS\n" + kTrailer}),
    [](const testing::TestParamInfo<JobCase>& info) { return info.param.name; });

// Standard input carries different text, so the expected output also proves that the named file is
// read in its place. The 0x04 at the end is dropped as it is for a job from standard input.
TEST(JobPass, ReadsTheJobFileNamedBySixthArgument) {
  const std::string job = "%!PS\n%%EOF\n\x04";
  std::vector<std::string> args = JobArgs("");
  args.push_back(WriteTempFile("job.ps", job));
  const FilterRun run = RunFilter({args, "ignored standard input\n"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Wrapped("%!PS\n%%EOF\n"));
}

// Holds a whole invocation, because these cases vary the arguments, the PPD and the input, not
// just the options.
struct FailureCase {
  const char* name;
  FilterInvocation invocation;
  std::string err;
  int status;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class JobPassFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(JobPassFailureTest, ReportsAndWritesNothing) {
  const FilterRun run = RunFilter(GetParam().invocation);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, "");
}

// The input is a job that would print, so the failure comes from the arguments or the PPD under
// test.
FilterInvocation WithArgs(std::vector<std::string> args) {
  FilterInvocation invocation;
  invocation.args = std::move(args);
  invocation.input = "%!PS\n";
  return invocation;
}

// With set false the variable is removed from the filter's environment, and the expected message
// then has nothing between its parentheses.
FilterInvocation WithPpd(const std::string& ppd, bool set = true) {
  FilterInvocation invocation = WithArgs(JobArgs(""));
  invocation.ppd = ppd;
  invocation.ppd_set = set;
  return invocation;
}

// Expected for fewer than five arguments and for more than six.
const std::string kUsage = "ERROR: QVFilter job-id user title copies options [file]\n";
const std::string kNoSwitch =
    "ERROR: The job brings PJL of its own without a PostScript language switch, so its hold and "
    "security settings cannot be added; the job is not printed.\n";
// More PJL before the switch than is held back while looking for it.
std::string LongPreamble() {
  std::string lines;
  // Each line has 1016 bytes, so the loop stops after 1033 lines with 1049528 bytes, just over 1
  // MiB.
  while (lines.size() <= 1024 * 1024) {
    lines += "@PJL COMMENT \"" + std::string(1000, 'c') + "\"\n";
  }
  return lines;
}
const std::string kLongPreamble = LongPreamble();

// The job that switches to PCL fails here only because its options ask for secure print; a similar
// job without such options passes in the table above. The folder given as a job file can be opened
// but not read, hence a message of its own. An empty job writes an ERROR line yet ends with status
// 0.
INSTANTIATE_TEST_SUITE_P(
    Failures, JobPassFailureTest,
    testing::Values(
        FailureCase{"TooFewArguments", WithArgs({"1", "u", "t", "1"}), kUsage, 1},
        FailureCase{"TooManyArguments", WithArgs({"1", "u", "t", "1", "", "f", "x"}), kUsage, 1},
        FailureCase{"NoArguments", WithArgs({}), kUsage, 1},
        FailureCase{"JobFileMissing", WithArgs({"1", "u", "t", "1", "", "/nonexistent/job.ps"}),
                    "ERROR: unable to open print file.: No such file or directory\n", 1},
        FailureCase{"JobFileIsAFolder", WithArgs({"1", "u", "t", "1", "", "/"}),
                    "ERROR: unable to read print file: Is a directory\n", 1},
        FailureCase{"PpdMissing", WithPpd("/nonexistent/x.ppd"),
                    "ERROR: ppeOpenFile(/nonexistent/x.ppd)\n", 1},
        FailureCase{"PpdNotSet", WithPpd("", false), "ERROR: ppeOpenFile()\n", 1},
        FailureCase{"OwnPjlWithoutSwitchNeedingHeader",
                    FilterInvocation{JobArgs("WaitMode=secure talverin.printers.770.secureName=31"),
                                     kOwnPjlStart + "@PJL ENTER LANGUAGE = PCL\n\033E\n"},
                    kNoSwitch, 1},
        FailureCase{"OwnPjlSwitchTooFarNeedingHeader",
                    FilterInvocation{JobArgs("QVAuthentication=true "
                                             "talverin.printers.770.userName=6164"),
                                     kOwnPjlStart + kLongPreamble + kEnter + "%!PS\n"},
                    kNoSwitch, 1},
        FailureCase{"EmptyJob", FilterInvocation{JobArgs(""), ""}, "ERROR: Empty print file!\n",
                    0}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
