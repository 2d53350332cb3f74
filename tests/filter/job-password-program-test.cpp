// QVFilter given a job with a PIN (the job option "job-password") as CUPS
// runs it: a held secure-print job with the enciphered PIN, or no output at
// all, a message and exit status 1 when the PIN cannot be used.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "tests/support/program-run.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/text-codec.h"

namespace {

const std::string kJob = "%!PS-Adobe-3.0\nshowpage\n%%EOF\n";
const std::string kMinimalPPD = std::string(QV_FIXTURES) + "/filter/minimal.ppd";

// Runs QVFilter for job 42 of `user` with `options` and the key configuration
// at `keys`.
qvtest::ProgramRun RunWithPin(const std::string& user, const std::string& options,
                              const std::string& keys = QV_SAMPLE_KEY_CONFIG) {
  return qvtest::RunProgram({QVFILTER_PATH, "42", user, "Report", "1", options}, kJob,
                            {{"PPD", kMinimalPPD}, {"QV_CIPHER_CONFIG", keys}});
}

// The security panel's value for `password`, made with the sample keys.
std::string EncipheredValue(const std::string& password) {
  const qv::KeyConfigResult keys = qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
  const qv::KeySelector selector = keys.config->selector();
  return *QVCFStringEncodeWithEncrypt(*keys.config, password, selector.group, selector.second);
}

// The 72 cipher bytes the value for `password` carries, as the header must
// write them.
std::string CipherBytes(const std::string& password) {
  const std::string value = EncipheredValue(password);
  char mfp[qv::kValueBufferSize];
  char bytes[qv::kValueBufferSize];
  QVCStringDecodeASCII(value.c_str(), mfp, value.size());
  return std::string(bytes, QVCStringDecode(mfp, bytes));
}

TEST(FilterWithPin, HoldsTheJobUnderTheUsersIDWithTheEncipheredPin) {
  const qvtest::ProgramRun run = RunWithPin("ada.lovelace", "job-password=4711 copies=1");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "INFO: Held at the printer for secure print under the ID \"ada.love\"\n");
  const std::string key = CipherBytes("4711");
  ASSERT_EQ(key.size(), 72u);
  const std::string lines =
      "@PJL SET QVCOE = 72\n"
      "@PJL SET HOLD = ON\n"
      "@PJL SET HOLDTYPE = PRIVATE\n"
      "@PJL SET QVJOBID = \"ada.love\"\n"
      "@PJL SET HOLDKEY = \"" +
      key + "\"\n@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kJob;
  EXPECT_NE(run.out.find(lines), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("4711"), std::string::npos) << "the PIN reached the printer in the clear";
}

TEST(FilterWithPin, KeepsTheSecurePrintSettingsOfTheDialog) {
  const std::string dialogKey = CipherBytes("1234");
  const qvtest::ProgramRun run =
      RunWithPin("ada",
                 "WaitMode=secure talverin.printers.770.secureName=3132333435 "
                 "talverin.printers.770.secureKey=" +
                     EncipheredValue("1234") + " job-password=4711");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("@PJL SET QVJOBID = \"12345\"\n@PJL SET HOLDKEY = \"" + dialogKey),
            std::string::npos)
      << run.out;
}

TEST(FilterWithPin, StopsAJobWhosePinCannotBeUsed) {
  const std::string unreadable = std::string(QV_FIXTURES) + "/no-such-folder/qv-cipher.conf";
  const struct {
    const char* name;
    std::string options;
    std::string keys;
    const char* says;
  } cases[] = {
      {"sha2 hash",
       "job-password=<9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08> "
       "job-password-encryption=sha2-256",
       QV_SAMPLE_KEY_CONFIG, "hashed with \"sha2-256\""},
      {"control bytes", "job-password='47\x01\x02'", QV_SAMPLE_KEY_CONFIG, "does not take"},
      {"zero bytes in hexadecimal form", "job-password=<34370031>", QV_SAMPLE_KEY_CONFIG,
       "zero bytes"},
      // The scheduler writes "4711" and a zero byte as "4711\" and ends the options.
      {"cut at a zero byte", "job-password=4711\\", QV_SAMPLE_KEY_CONFIG, "holds a zero byte"},
      {"ten kilobytes", "job-password=" + std::string(10 * 1024, '1'), QV_SAMPLE_KEY_CONFIG,
       "longer than the 8 characters"},
      {"unreadable key configuration", "job-password=4711", unreadable,
       "no-such-folder/qv-cipher.conf: cannot read the file"},
      {"malformed key configuration", "job-password=4711",
       std::string(QV_FIXTURES) + "/valuecodec/malformed-key.conf", "malformed-key.conf"},
  };
  for (const auto& c : cases) {
    const qvtest::ProgramRun run = RunWithPin("ada", c.options, c.keys);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name << ": the job was printed";
    EXPECT_EQ(run.err.rfind("ERROR: The PIN", 0) == 0 || run.err.rfind("ERROR: Secure", 0) == 0,
              true)
        << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": not one line";
  }
}

}  // namespace
