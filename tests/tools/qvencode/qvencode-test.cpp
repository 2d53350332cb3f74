// Tests of the qvencode tool, run as a program with its arguments, standard
// input and environment.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program-run.h"
#include "valuecodec/key-config.h"
#include "valuecodec/password-codec.h"

namespace {

using ToolRun = qvtest::ProgramRun;

// Runs qvencode with `args`, `input` on standard input and QV_CIPHER_CONFIG set
// to `config`, never the machine's installed configuration.
ToolRun RunQvencode(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& config = QV_SAMPLE_KEY_CONFIG) {
  std::vector<std::string> words = {QVENCODE_PATH};
  words.insert(words.end(), args.begin(), args.end());
  return qvtest::RunProgram(words, input, {{"QV_CIPHER_CONFIG", config}});
}

// Number of times `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search starts again one character after the last match began, so overlapping matches count
  // too: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A text command and what it must print.
struct TextCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

// The mfp form writes each byte as two characters, high half first, and the values 10 to 15 take
// the characters after "9" in ASCII, ":" to "?". So "z", byte 7A, gives "7:", and the bytes C3 A9
// give "<3:9". HexOfMfp feeds such a form to hex, which treats it as plain text: "6" is byte 36
// and "1" is byte 31. In this table hex writes lower-case digits, while unhex takes both cases.
const TextCase kTextCases[] = {
    {"MfpAbc", {"mfp", "abc"}, "616263\n"},
    {"MfpZ", {"mfp", "z"}, "7:\n"},
    {"MfpEAcute", {"mfp", "\xC3\xA9"}, "<3:9\n"},
    {"MfpEmpty", {"mfp", ""}, "\n"},
    {"UnmfpAbc", {"unmfp", "616263"}, "abc\n"},
    {"UnmfpEAcute", {"unmfp", "<3:9"}, "\xC3\xA9\n"},
    {"HexOfMfp", {"hex", "616263"}, "363136323633\n"},
    {"HexOfBytes", {"hex", "A\xC3\xA9"}, "41c3a9\n"},
    {"UnhexLower", {"unhex", "363136323633"}, "616263\n"},
    {"UnhexUpper", {"unhex", "4A4b"}, "JK\n"},
};

class QvencodeTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(QvencodeTextTest, PrintsTheForm) {
  const ToolRun run = RunQvencode(GetParam().args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, "");
}

// The case name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores. The same goes for the other tables here.
INSTANTIATE_TEST_SUITE_P(Table, QvencodeTextTest, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing run: its arguments, standard input, exit status and a part of its
// message.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  // A std::string rather than a C string, because one case has a zero byte in the middle of its
  // input.
  std::string input;
  // In the table, 2 stands for a command line that is wrong in itself, and 1 for a text or
  // password that was refused.
  int status;
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

// The length cases sit just past their limits: 1024 against 1023 for the text commands, 65 against
// 64 for the password. PasswordLineTooLong sends no line end at all, so the line limit has to act
// before one is found. "<3" is well-formed but decodes to the single byte C3, which starts a UTF-8
// sequence and leaves it unfinished. The zero-byte password passes its length, 8, since the
// constructor would otherwise stop at the zero.
const ErrorCase kErrorCases[] = {
    {"NoCommand", {}, "", 2, "Usage: qvencode"},
    {"UnknownCommand", {"encode", "abc"}, "", 2, "unknown command \"encode\""},
    {"MissingText", {"mfp"}, "", 2, "Usage: qvencode"},
    {"ExtraText", {"hex", "a", "b"}, "", 2, "Usage: qvencode"},
    {"PasswordOnCommandLine", {"password", "sesame"}, "", 2, "never from the command line"},
    {"MfpInvalidUtf8", {"mfp", "\xFF"}, "", 1, "not valid UTF-8"},
    {"MfpTooLong", {"mfp", std::string(1024, 'a')}, "", 1, "longer than 1023 bytes"},
    {"UnmfpOddLength", {"unmfp", "616"}, "", 1, "odd number of characters"},
    {"UnmfpNotMfp", {"unmfp", "6x"}, "", 1, "only the characters"},
    {"UnmfpParenthesis", {"unmfp", "(3"}, "", 1, "only the characters"},
    {"UnmfpNotUtf8", {"unmfp", "<3"}, "", 1, "does not hold valid UTF-8"},
    {"UnmfpTooLong", {"unmfp", std::string(1024, '6')}, "", 1, "longer than 1023 characters"},
    {"UnhexOdd", {"unhex", "363"}, "", 1, "odd number of digits"},
    {"UnhexNotHex", {"unhex", "3g"}, "", 1, "only the digits"},
    {"PasswordEmptyInput", {"password"}, "", 1, "no password on standard input"},
    {"PasswordEmptyLine", {"password"}, "\n", 1, "no password on standard input"},
    {"PasswordWithPlus", {"password"}, "ses+ame\n", 1, "must not contain \"+\""},
    {"PasswordWithZeroByte", {"password"}, std::string("ses\0ame\n", 8), 1, "zero byte"},
    {"PasswordNotUtf8", {"password"}, "ses\xC3\n", 1, "not valid UTF-8"},
    {"PasswordTooLong", {"password"}, std::string(65, 'p') + "\n", 1, "longer than 64 bytes"},
    {"PasswordLineTooLong",
     {"password"},
     std::string(16 * 1024, 'p'),
     1,
     "the password line is longer than 4096 bytes"},
};

class QvencodeErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(QvencodeErrorTest, FailsClearly) {
  const ToolRun run = RunQvencode(GetParam().args, GetParam().input);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // The refused passwords made from "sesame" all begin with "ses" before the bad character, so a
  // message that quotes one only up to that character is caught as well.
  if (!GetParam().input.empty()) {
    EXPECT_EQ(run.err.find("ses"), std::string::npos) << "the password was shown";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, QvencodeErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QvencodeTest, HelpGoesToStandardOutput) {
  const ToolRun run = RunQvencode({"--help"});
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match only at the very start, so the usage text must come first in
  // the output.
  EXPECT_EQ(run.out.rfind("Usage: qvencode", 0), 0u);
}

TEST(QvencodeTest, PasswordValueReadsBackWithTheConfiguration) {
  // The test loads the same configuration that RunQvencode names by default, so it can decipher in
  // its own process what the tool enciphered.
  qv::KeyConfigResult sample = qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
  ASSERT_TRUE(sample.config.has_value()) << sample.error;
  const qv::KeySelector selector = sample.config->selector();

  // Four ways to send one password: only the first line counts, and its ending, LF or CRLF or
  // none, is not part of it.
  for (const std::string input : {"sesame\n", "sesame", "sesame\r\n", "sesame\nsecond line\n"}) {
    const ToolRun run = RunQvencode({"password"}, input);
    ASSERT_EQ(run.status, 0) << run.err;
    // The extra character is the newline. This has to be an ASSERT, because back() on an empty
    // string is undefined.
    ASSERT_EQ(run.out.size(), qv::kEncipheredValueLength + 1);
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(QVCFStringDecodeWithDecrypt(*sample.config, run.out.substr(0, 288), selector.group,
                                          selector.second),
              "sesame");
  }

  const std::string longest(64, 'p');
  // The first character takes three bytes and 61 letters follow, 64 bytes in 62 characters. This
  // is the longest password accepted, one byte less than PasswordTooLong sends.
  const ToolRun run = RunQvencode({"password"}, "\xE5\xAF\x86" + longest.substr(3) + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(QVCFStringDecodeWithDecrypt(*sample.config, run.out.substr(0, 288), selector.group,
                                        selector.second),
            "\xE5\xAF\x86" + longest.substr(3));
}

// A configuration that cannot be used, and what the one message must say.
struct UnavailableCase {
  const char* name;
  std::string config;
  std::string reason;
};

void PrintTo(const UnavailableCase& c, std::ostream* os) {
  *os << c.name;
}

// Each reason starts at the file's own name, so the match covers both which file was refused and
// why. Reading /dev/zero would find no end, so it has to be refused by its file type.
const UnavailableCase kUnavailableCases[] = {
    {"MissingFile", std::string(QV_VALUECODEC_FIXTURES) + "/no-such-file.conf",
     "/no-such-file.conf: cannot read the file: No such file or directory"},
    {"MalformedFile", std::string(QV_VALUECODEC_FIXTURES) + "/malformed-key.conf",
     "/malformed-key.conf: line 6: a key must be 16 hexadecimal digits"},
    {"FileWithoutStatements", std::string(QV_VALUECODEC_FIXTURES) + "/no-statements.conf",
     "/no-statements.conf: no \"fallback\" statement"},
    {"EndlessDevice", "/dev/zero", "/dev/zero: cannot read the file: not a regular file"},
};

class QvencodeUnavailableTest : public testing::TestWithParam<UnavailableCase> {};

// No value at all, nothing weaker in its place, and the reason said once.
// Every case names its own configuration, so a key configuration installed on
// the machine plays no part.
TEST_P(QvencodeUnavailableTest, MakesNoValueAndSaysSoOnce) {
  const ToolRun run = RunQvencode({"password"}, "sesame\n", GetParam().config);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // Counting, rather than only finding, makes a message that is printed twice fail the test.
  EXPECT_EQ(Occurrences(run.err, "QV password cipher unavailable: "), 1u) << run.err;
  EXPECT_EQ(Occurrences(run.err, GetParam().reason), 1u) << run.err;
  EXPECT_NE(run.err.find("qvencode: no password enciphered"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, QvencodeUnavailableTest, testing::ValuesIn(kUnavailableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A configuration that is a FIFO or larger than 64 KiB is refused at once,
// without waiting for a writer or reading it whole.
TEST(QvencodeTest, ConfigurationMustBeASmallRegularFile) {
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array, and it
  // is copied only after the call.
  char folderTemplate[] = "/tmp/qvencode-test-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  const std::string fifo = folder + "/fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = folder + "/large.conf";
  // One byte over the limit, 65537 in all. The temporary stream closes at the end of the
  // statement, so the file is complete before qvencode runs.
  std::ofstream(large) << std::string(64 * 1024 + 1, '#');

  const struct {
    std::string config;
    std::string reason;
  } cases[] = {
      {fifo, fifo + ": cannot read the file: not a regular file"},
      {large, large + ": cannot read the file: larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunQvencode({"password"}, "sesame\n", c.config);
    EXPECT_EQ(run.status, 1) << c.config;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  std::filesystem::remove_all(folder);
}

// A signal at the password prompt ends qvencode as the signal would, with
// the terminal's echo back on.
TEST(QvencodeTest, SignalAtThePromptGivesTheTerminalBack) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // 1. A pseudo-terminal with echo on, qvencode's standard input.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The slave side can be opened only after both grantpt and unlockpt.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slavePath = ptsname(master);
    // O_NOCTTY keeps the test from taking this as its own controlling terminal. The descriptor
    // stays open through the round so that the echo setting can still be read once qvencode has
    // ended.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // Without echo on at the start, finding it on at the end would prove nothing.
    ASSERT_NE(before.c_lflag & ECHO, 0u);
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);

    // 2. qvencode, in its own session with the terminal as its own.
    const pid_t child = fork();
    if (child == 0) {
      // setsid must come before the open: a session leader without a controlling terminal gets one
      // by opening a terminal without O_NOCTTY.
      setsid();
      const int terminal = open(slavePath.c_str(), O_RDWR);
      dup2(terminal, STDIN_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      setenv("QV_CIPHER_CONFIG", QV_SAMPLE_KEY_CONFIG, 1);
      execl(QVENCODE_PATH, "qvencode", "password", static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves out the exit handlers and stream buffers copied
      // from the test process.
      _exit(127);
    }
    // With the test's own write end closed, a child that dies before prompting gives end of file,
    // and the loop below ends instead of waiting forever.
    close(errPipe[1]);

    // 3. Once it prompts, echo is off; then the signal.
    std::string prompt;
    char byte = 0;
    while (prompt.find("Password: ") == std::string::npos && read(errPipe[0], &byte, 1) == 1) {
      prompt += byte;
    }
    ASSERT_NE(prompt.find("Password: "), std::string::npos);
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    // The prompt is what the test waits for, so qvencode must turn echo off before it prints the
    // prompt, not after.
    EXPECT_EQ(during.c_lflag & ECHO, 0u);
    kill(child, signal);
    int status = 0;
    // Waiting for the end comes before reading the terminal again, so the settings seen below are
    // the ones qvencode left behind.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by the signal is required; a normal exit with a status such as 130 would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);

    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u) << strsignal(signal);
    close(errPipe[0]);
    close(slave);
    close(master);
  }
}

// The text commands need no key configuration.
TEST(QvencodeTest, TextCommandsWorkWithoutConfiguration) {
  // The same missing file makes the password command fail in kUnavailableCases. Here it must not
  // even cause a message.
  const ToolRun run =
      RunQvencode({"mfp", "abc"}, "", std::string(QV_VALUECODEC_FIXTURES) + "/no-such-file.conf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "616263\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
