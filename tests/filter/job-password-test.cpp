// The PIN of a job (IPP job-password) made into secure-print settings: which
// PINs are refused and why, the ID the job is held under, and which settings
// win when the dialog wrote its own.

#include "filter/job-password.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"

namespace {

// The sample key configuration, as the filter's loader gives it.
qv::KeyConfigResult SampleKeys() {
  // The file is loaded anew on each call, so callers share no configuration object. The function
  // is also the default loader of JobOptions::Apply, so enciphering there and reading back in
  // Decipher rest on the same key file.
  return qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
}

// A loader for a key configuration that cannot be read.
qv::KeyConfigResult MissingKeys() {
  // The path must stay absent: the refusal test expects the loader's own message, path included,
  // to come through in the outcome.
  return qv::LoadKeyConfig("/nonexistent/qv-cipher.conf");
}

// The password an enciphered value holds, read back with the sample keys.
std::optional<std::string> Decipher(const char* value) {
  const qv::KeyConfigResult keys = SampleKeys();
  // Group and second have to match those the value was enciphered with; both sides take them from
  // the selector of the sample configuration.
  const qv::KeySelector selector = keys.config->selector();
  return QVCFStringDecodeWithDecrypt(*keys.config, value, selector.group, selector.second);
}

// Parsed job options, released at the end of the test.
class JobOptions {
 public:
  explicit JobOptions(const std::string& text) {
    // The default member values, 0 and null, are in place before this body runs, so CUPS starts
    // from an empty array. It allocates the entries and returns their number, which must be kept
    // together with the pointer.
    count_ = cupsParseOptions(text.c_str(), 0, &options_);
  }
  // Frees the array the last Apply left behind, so count_ and options_ must still belong together.
  ~JobOptions() { cupsFreeOptions(count_, options_); }
  // A copy would hold the same pointer, and both destructors would free it.
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;

  qv::JobPasswordOutcome Apply(const char* user, const qv::KeyConfigLoader& loader = SampleKeys,
                               const char* jobId = "42") {
    // Count and array go in by address because adding or removing an option changes the count and
    // can move the array; Get and count then show the state after the call.
    return qv::ApplyJobPassword(&count_, &options_, user, jobId, loader);
  }
  // The result points into the option array, so use it before the next Apply; null means the
  // option is absent.
  const char* Get(const char* name) const { return cupsGetOption(name, count_, options_); }
  int count() const { return count_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// Characters are filtered before the cut to eight: the third name is 11 bytes long, and cutting
// first would lose its final "x", giving "ZoAda" instead of "ZoAdax". The job ID steps in when the
// name leaves nothing and is cut the same way, "123456789" to "12345678". If it leaves nothing
// either, the ID is empty.
TEST(SecurePrintID, KeepsTheCharactersAndWidthOfTheIDField) {
  const struct {
    const char* user;
    const char* jobId;
    const char* id;
  } cases[] = {
      {"ada", "42", "ada"},
      {"ada.lovelace", "42", "ada.love"},
      {"Zo\xC3\xAB+Ada^\"x", "42", "ZoAdax"},    // non-ASCII, "+", "^" and quotes left out
      {"\xE5\xB1\xB1\xE7\x94\xB0", "42", "42"},  // nothing of the name remains
      {"", "123456789", "12345678"},
      {"\t\n", "\x01", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::SecurePrintID(c.user, c.jobId), c.id) << c.user;
  }
}

// Lengths 1 and 8 are the two ends of the accepted range. A missing encryption keyword and "none"
// in either case both mean a plain PIN, and an empty message means it is accepted.
TEST(CheckJobPassword, AcceptsWhatThePasswordFieldTakes) {
  for (const char* pin : {"4711", "1", "12345678", "a b~!#$%", "Ab9-_.,;"}) {
    EXPECT_EQ(qv::CheckJobPassword(pin, nullptr), "") << pin;
    EXPECT_EQ(qv::CheckJobPassword(pin, "none"), "") << pin;
    EXPECT_EQ(qv::CheckJobPassword(pin, "NONE"), "") << pin;
  }
}

TEST(CheckJobPassword, RefusesWhatTheDeviceCouldNotMatch) {
  const struct {
    const char* name;
    std::string pin;
    const char* encryption;
    const char* says;
  } cases[] = {
      {"sha2 hash", "<9F86D081884C7D659A2FEAA0C55AD015>", "sha2-256", "hashed with \"sha2-256\""},
      {"md5 hash", "4711", "md5", "hashed with \"md5\""},
      {"keyword with control bytes", "4711", "sha\n\x01", "hashed with \"sha??\""},
      {"empty", "", nullptr, "is empty"},
      {"hexadecimal form", "<3437013131>", nullptr, "control characters or zero bytes"},
      {"zero bytes in hexadecimal form", "<34370031>", "none", "control characters or zero bytes"},
      {"nine characters", "123456789", nullptr, "longer than the 8 characters"},
      {"ten kilobytes", std::string(10 * 1024, '7'), nullptr, "longer than the 8 characters"},
      {"control byte",
       std::string("47\x01"
                   "1"),
       nullptr, "characters the printer's PIN field does not take"},
      // What the scheduler hands on for "4711" followed by a zero byte.
      {"cut at a zero byte", "4711\\", nullptr, "holds a zero byte or ends in a backslash"},
      {"plus sign", "47+1", nullptr, "does not take"},
      {"double quote", "47\"1", nullptr, "does not take"},
      {"circumflex", "47^1", nullptr, "does not take"},
      {"not ASCII", "47\xC3\xA9", nullptr, "does not take"},
      {"DEL", "47\x7F", nullptr, "does not take"},
  };
  for (const auto& c : cases) {
    const std::string message = qv::CheckJobPassword(c.pin.c_str(), c.encryption);
    EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    // Shorter PINs are left out of this check; the empty one would be found at position 0 of any
    // text and fail it.
    if (c.pin.size() >= 4) {
      EXPECT_EQ(message.find(c.pin), std::string::npos) << c.name << ": the PIN is repeated";
    }
  }
}

TEST(ApplyJobPassword, WithoutAPinNothingChanges) {
  JobOptions job("WaitMode=normal copies=2");
  // MissingKeys would lead to a refusal if a PIN were present, so kNone also shows that a job
  // without one does not depend on the key configuration.
  EXPECT_EQ(job.Apply("ada", MissingKeys).action, qv::JobPasswordAction::kNone);
  EXPECT_EQ(job.count(), 2);
  EXPECT_STREQ(job.Get("WaitMode"), "normal");
}

TEST(ApplyJobPassword, MakesAJobWithoutJobHandlingASecurePrintJob) {
  for (const char* options : {"job-password=4711", "WaitMode=normal job-password=4711",
                              "WaitMode=Unknown job-password=4711 job-password-encryption=none",
                              // Entries the dialog remembered but did not ask to use.
                              "WaitMode=normal talverin.printers.770.secureName=3939 "
                              "talverin.printers.770.secureKey=3030 job-password=4711"}) {
    JobOptions job(options);
    const qv::JobPasswordOutcome outcome = job.Apply("ada.lovelace");
    // The settings read below exist only after success, so a failure here ends the test, including
    // the option texts still to come.
    ASSERT_EQ(outcome.action, qv::JobPasswordAction::kSecurePrint) << options << outcome.message;
    EXPECT_EQ(outcome.id, "ada.love");
    EXPECT_STREQ(job.Get("WaitMode"), "secure");
    EXPECT_EQ(QVCFStringDecode(job.Get("talverin.printers.770.secureName")), "ada.love");
    const char* key = job.Get("talverin.printers.770.secureKey");
    // Must come before strlen, which cannot take null.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::strlen(key), qv::kEncipheredValueLength);
    EXPECT_EQ(Decipher(key), "4711") << options;
    EXPECT_EQ(job.Get("job-password"), nullptr) << "the PIN stays in the options";
  }
}

// Settings are completed one by one: an ID without a password keeps "12345" and gains "4711",
// while a password without an ID keeps "9999" and gains "ada". With both present the job's PIN is
// not used.
TEST(ApplyJobPassword, TheDialogsOwnSettingsComeFirst) {
  const std::string id = "talverin.printers.770.secureName=3132333435";
  const qv::KeyConfigResult keys = SampleKeys();
  const qv::KeySelector selector = keys.config->selector();
  // The dialog's password differs from the job's "4711", so the deciphered value tells which of
  // them won.
  const std::string key =
      "talverin.printers.770.secureKey=" +
      *QVCFStringEncodeWithEncrypt(*keys.config, "9999", selector.group, selector.second);
  const struct {
    const char* name;
    std::string options;
    qv::JobPasswordAction action;
    // Null marks a refused case; no secure-print ID may have been added then.
    const char* id;   // the decoded ID afterwards
    const char* pin;  // the deciphered password afterwards
  } cases[] = {
      {"box storage cannot carry a PIN", "WaitMode=store job-password=4711",
       qv::JobPasswordAction::kRefused, nullptr, nullptr},
      {"proof printing cannot carry a PIN, hashed or not",
       "WaitMode=ProofMode job-password=x job-password-encryption=md5",
       qv::JobPasswordAction::kRefused, nullptr, nullptr},
      {"advanced security mode sends no password",
       "WaitMode=secure QVAdvancedSecurity=TRUE job-password=4711", qv::JobPasswordAction::kRefused,
       nullptr, nullptr},
      {"secure print with ID and password",
       "WaitMode=secure " + id + " " + key + " job-password=4711",
       qv::JobPasswordAction::kDialogSettings, "12345", "9999"},
      {"secure print with an ID only", "WaitMode=secure " + id + " job-password=4711",
       qv::JobPasswordAction::kSecurePrint, "12345", "4711"},
      {"secure print with an empty ID",
       "WaitMode=Secure talverin.printers.770.secureName= " + key + " job-password=4711",
       qv::JobPasswordAction::kSecurePrint, "ada", "9999"},
  };
  for (const auto& c : cases) {
    JobOptions job(c.options);
    const qv::JobPasswordOutcome outcome = job.Apply("ada");
    EXPECT_EQ(outcome.action, c.action) << c.name << ": " << outcome.message;
    if (c.id != nullptr) {
      EXPECT_EQ(QVCFStringDecode(job.Get("talverin.printers.770.secureName")), c.id) << c.name;
      EXPECT_EQ(Decipher(job.Get("talverin.printers.770.secureKey")), c.pin) << c.name;
    } else {
      EXPECT_EQ(job.Get("talverin.printers.770.secureName"), nullptr) << c.name;
    }
  }
}

TEST(ApplyJobPassword, RefusesAndLeavesTheOptionsAlone) {
  const struct {
    const char* name;
    const char* options;
    const char* user;
    const char* jobId;
    qv::KeyConfigLoader loader;
    const char* says;
  } cases[] = {
      {"hashed PIN", "job-password=<00FF> job-password-encryption=sha2-256", "ada", "42",
       SampleKeys, "hashed"},
      {"PIN too long", "WaitMode=secure job-password=123456789", "ada", "42", SampleKeys, "longer"},
      {"no key configuration", "job-password=4711", "ada", "42", MissingKeys,
       "/nonexistent/qv-cipher.conf: cannot read the file"},
      {"no ID", "job-password=4711", "\xC3\xA9", "", SampleKeys, "secure-print ID"},
  };
  for (const auto& c : cases) {
    JobOptions job(c.options);
    // An equal count afterwards means the PIN entry was not removed and no setting was added
    // before the refusal.
    const int before = job.count();
    const qv::JobPasswordOutcome outcome = job.Apply(c.user, c.loader, c.jobId);
    EXPECT_EQ(outcome.action, qv::JobPasswordAction::kRefused) << c.name;
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << c.name << ": " << outcome.message;
    EXPECT_NE(outcome.message.find("the job is not printed"), std::string::npos) << c.name;
    EXPECT_EQ(job.count(), before) << c.name;
    EXPECT_EQ(job.Get("talverin.printers.770.secureKey"), nullptr) << c.name;
  }
}

}  // namespace
