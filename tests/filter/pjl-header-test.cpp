// The job header: every table of lines, the password fields and the quoting of
// values that come from users and applications.

#include "filter/pjl-header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// These lines open the expected header in each table case, whatever the options are.
const std::string kCommonLines =
    "@PJL COMMENT \"HEADER TALVERIN 770 PS\"\n"
    "@PJL COMMENT \"Driver version : 1.4.0\"\n"
    "@PJL SET STRINGCODESET = UTF8\n";

// The header the writer produces for these options, with CUPS's title "doc"
// and user "lp-user".
std::string Header(const Options& settings) {
  // cupsAddOption needs a count of 0 and a null array to start from; it returns the new count and
  // may move the array, so both are carried through the loop.
  int count = 0;
  cups_option_t* options = nullptr;
  for (const auto& [name, value] : settings) {
    count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  }
  char* data = nullptr;
  std::size_t size = 0;
  // The stream allocates and grows the buffer itself. data and size can be relied on only after a
  // flush or close, so the stream is closed before the string is built, and the buffer is released
  // with free.
  FILE* out = open_memstream(&data, &size);
  WritePJLHeader(count, options, out, qv::JobIdentity{"doc", "lp-user"});
  std::fclose(out);
  // Built with the size because a key may hold zero bytes; stopping at the first one would cut the
  // header short.
  std::string header(data, size);
  std::free(data);
  cupsFreeOptions(count, options);
  return header;
}

// Names lines for job name "Job" and login "Ann".
std::string Names() {
  // The order matters, since the tests compare whole headers: the two names come first, then the
  // line announcing 72 cipher bytes, then what the security settings add.
  return kCommonLines +
         "@PJL SET JOBNAME = \"Job\"\n"
         "@PJL SET USERNAME = \"Ann\"\n"
         "@PJL SET QVCOE = 72\n";
}

// With both names set here, the CUPS title and user that Header passes in do not show, and Names()
// is the matching start of the expected text.
Options WithNames(Options more) {
  Options options = {{"com.apple.print.JobInfo.PMJobName", "Job"},
                     {"talverin.printers.770.loginName", "Ann"}};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// An enciphered setting for `bytes`: each byte as MFP text, then hexadecimal.
std::string Enciphered(const std::string& bytes) {
  // Two layers, so the writer has to decode twice. Byte 4A becomes the MFP text "4:", whose
  // characters are 34 and 3A, and so the setting "343a". Names and box numbers carry a single
  // layer: "6;6<" is 6B 6C, that is "kl". A key of 72 bytes therefore takes 288 characters.
  std::string setting;
  // Unsigned, so that bytes from 80 up do not turn negative and print as long runs of "f".
  for (unsigned char byte : bytes) {
    // Four characters and the terminating zero.
    char group[5];
    std::snprintf(group, sizeof(group), "3%x3%x", byte >> 4, byte & 0x0F);
    setting += group;
  }
  return setting;
}

// 72 cipher bytes with a quote, a line feed and a zero byte among them.
std::string CipherBytes() {
  std::string bytes;
  for (int i = 0; i < 72; ++i) {
    // The multiplier is odd, so the 72 values differ from one another; the first three are 11, 64
    // and 117. Many lie outside ASCII, as cipher output may.
    bytes += static_cast<char>((i * 53 + 11) % 256);
  }
  // Names have quotes replaced and line ends dropped. A key must come through byte for byte, and
  // these three positions would show filtering or a stop at a zero byte.
  bytes[3] = '"';
  bytes[20] = '\n';
  bytes[40] = '\0';
  return bytes;
}

// expected is the complete header, not an extract, so a case also fails on an extra line or a
// changed order.
struct HeaderCase {
  const char* name;
  Options options;
  std::string expected;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class PjlHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(PjlHeaderTest, WritesTheLines) {
  EXPECT_EQ(Header(GetParam().options), GetParam().expected);
}

const std::string kKey = CipherBytes();
// Built from kKey and so defined after it: objects at namespace scope in one file are initialised
// in the order of their definitions.
const std::string kKeySetting = Enciphered(kKey);

// Secure print without an ID and box storage without a box number fall back to HOLD = OFF. The box
// number "0" counts as none, while "30" decodes to box 0, and an empty setting still writes an
// empty BOXNUM. The user lines need a non-empty user name and either authentication or a box mode.
// A box file name that is missing or empty is replaced by the job name. In advanced security mode
// the names stay and the key lines go.
INSTANTIATE_TEST_SUITE_P(
    Tables, PjlHeaderTest,
    testing::Values(
        HeaderCase{"NoOptionsUsesCupsNames",
                   {},
                   kCommonLines + "@PJL SET JOBNAME = \"doc\"\n@PJL SET USERNAME = \"lp-user\"\n"
                                  "@PJL SET QVCOE = 72\n"},
        HeaderCase{"SecureWithIdAndKey",
                   WithNames({{"WaitMode", "secure"},
                              {"talverin.printers.770.secureName", "31323334"},
                              {"talverin.printers.770.secureKey", kKeySetting}}),
                   Names() +
                       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"
                       "@PJL SET QVJOBID = \"1234\"\n@PJL SET HOLDKEY = \"" +
                       kKey + "\"\n"},
        HeaderCase{"SecureOtherCaseWithoutKey",
                   WithNames({{"WaitMode", "Secure"}, {"talverin.printers.770.secureName", "37"}}),
                   Names() + "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"
                             "@PJL SET QVJOBID = \"7\"\n"},
        HeaderCase{"SecureWithoutId", WithNames({{"WaitMode", "secure"}}),
                   Names() + "@PJL SET HOLD = OFF\n"},
        HeaderCase{"SecureEmptyKeyWritesNoKeyLine",
                   WithNames({{"WaitMode", "secure"},
                              {"talverin.printers.770.secureName", "31"},
                              {"talverin.printers.770.secureKey", ""}}),
                   Names() + "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"
                             "@PJL SET QVJOBID = \"1\"\n"},
        HeaderCase{"AdvancedSecuritySuppressesEveryKey",
                   WithNames({{"WaitMode", "secure"},
                              {"QVAdvancedSecurity", "TRUE"},
                              {"talverin.printers.770.secureName", "31"},
                              {"talverin.printers.770.secureKey", kKeySetting},
                              {"QVSectionManagement", "true"},
                              {"talverin.printers.770.sectionName", "3533"},
                              {"talverin.printers.770.sectionKey", kKeySetting},
                              {"QVAuthentication", "true"},
                              {"talverin.printers.770.userName", "6;6<"},
                              {"talverin.printers.770.userKey", kKeySetting}}),
                   Names() + "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"
                             "@PJL SET QVJOBID = \"1\"\n"
                             "@PJL SET QVSECTIONNAME = \"53\"\n"
                             "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET QVUSERNAME = \"kl\"\n"},
        HeaderCase{"StoreWithEmptyFileNameUsesJobName",
                   WithNames({{"WaitMode", "store"},
                              {"talverin.printers.770.boxNumber", "37"},
                              {"talverin.printers.770.boxFileName", ""},
                              {"talverin.printers.770.userName", "6;6<"}}),
                   Names() + "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 7\n"
                             "@PJL SET BOXFILENAME = \"Job\"\n"
                             "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET QVUSERNAME = \"kl\"\n"},
        HeaderCase{"StorePrintWithFileName",
                   WithNames({{"WaitMode", "StorePrint"},
                              {"talverin.printers.770.boxNumber", "3132"},
                              {"talverin.printers.770.boxFileName", "4:4;"}}),
                   Names() + "@PJL SET BOXHOLD = STOREANDPRINT\n@PJL SET BOXNUM = 12\n"
                             "@PJL SET BOXFILENAME = \"JK\"\n"},
        HeaderCase{"StoreWithoutFileNameSettingUsesJobName",
                   WithNames({{"WaitMode", "store"}, {"talverin.printers.770.boxNumber", "35"}}),
                   Names() + "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 5\n"
                             "@PJL SET BOXFILENAME = \"Job\"\n"},
        HeaderCase{"StoreBoxNumberZeroInMfpForm",
                   WithNames({{"WaitMode", "store"}, {"talverin.printers.770.boxNumber", "30"}}),
                   Names() + "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 0\n"
                             "@PJL SET BOXFILENAME = \"Job\"\n"},
        HeaderCase{"StoreRawZeroIsNoBox",
                   WithNames({{"WaitMode", "store"}, {"talverin.printers.770.boxNumber", "0"}}),
                   Names() + "@PJL SET HOLD = OFF\n"},
        HeaderCase{"StoreWithoutBoxNumber", WithNames({{"WaitMode", "storeprint"}}),
                   Names() + "@PJL SET HOLD = OFF\n"},
        HeaderCase{"StoreEmptyBoxNumber",
                   WithNames({{"WaitMode", "store"}, {"talverin.printers.770.boxNumber", ""}}),
                   Names() + "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = \n"
                             "@PJL SET BOXFILENAME = \"Job\"\n"},
        HeaderCase{"StoreEmptyUserNameWritesNoUserLines",
                   WithNames({{"WaitMode", "store"},
                              {"talverin.printers.770.boxNumber", "31"},
                              {"talverin.printers.770.userName", ""}}),
                   Names() + "@PJL SET BOXHOLD = STORE\n@PJL SET BOXNUM = 1\n"
                             "@PJL SET BOXFILENAME = \"Job\"\n"},
        HeaderCase{"Wait", WithNames({{"WaitMode", "WAIT"}}),
                   Names() + "@PJL SET HOLD = QVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n"},
        HeaderCase{"Proof", WithNames({{"WaitMode", "proofmode"}}),
                   Names() + "@PJL SET HOLD = QVPROOF\n@PJL SET HOLDTYPE = PUBLIC\n"},
        HeaderCase{"OtherWaitMode", WithNames({{"WaitMode", "None"}}),
                   Names() + "@PJL SET HOLD = OFF\n"},
        HeaderCase{"SectionWithoutName", WithNames({{"QVSectionManagement", "True"}}),
                   Names() + "@PJL SET QVSECTIONNAME = \"\"\n"},
        HeaderCase{"SectionWithNameAndKey",
                   WithNames({{"QVSectionManagement", "true"},
                              {"talverin.printers.770.sectionName", "3533"},
                              {"talverin.printers.770.sectionKey", kKeySetting}}),
                   Names() + "@PJL SET QVSECTIONNAME = \"53\"\n@PJL SET QVSECTIONKEY = \"" + kKey +
                       "\"\n"},
        HeaderCase{"SectionOff",
                   WithNames({{"QVSectionManagement", "false"},
                              {"talverin.printers.770.sectionName", "3533"}}),
                   Names()},
        HeaderCase{"AuthenticationWithKey",
                   WithNames({{"QVAuthentication", "true"},
                              {"talverin.printers.770.userName", "6;6<"},
                              {"talverin.printers.770.userKey", kKeySetting}}),
                   Names() +
                       "@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET QVUSERNAME = \"kl\"\n"
                       "@PJL SET QVUSERKEY = \"" +
                       kKey + "\"\n"},
        HeaderCase{
            "AuthenticationOffWithoutStore",
            WithNames({{"QVAuthentication", "no"}, {"talverin.printers.770.userName", "6;"}}),
            Names()}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(PjlHeader, KeyLineHoldsExactly72RawBytes) {
  const std::string header = Header(WithNames({{"WaitMode", "secure"},
                                               {"talverin.printers.770.secureName", "31"},
                                               {"talverin.printers.770.secureKey", kKeySetting}}));
  // With these options the key line is the last of the header, so what follows this prefix is the
  // field, its closing quote and the line feed.
  const std::string prefix = "@PJL SET HOLDKEY = \"";
  const std::size_t start = header.find(prefix);
  // Ends the test here because npos plus the prefix length would wrap round to a small position,
  // and the checks below would read an unrelated part of the header.
  ASSERT_NE(start, std::string::npos);
  const std::string field = header.substr(start + prefix.size());
  // 72 key bytes, a quote and a line feed. The size is checked first, as the key has a quote and a
  // line feed of its own and searching for the end of the field would stop too early.
  ASSERT_EQ(field.size(), 72u + 2u);
  EXPECT_EQ(field.substr(72), "\"\n");
  EXPECT_EQ(field.substr(0, 72), kKey);
}

// written is the text expected between the quotes of the JOBNAME line.
struct NameCase {
  const char* name;
  std::string job_name;
  std::string written;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class HeaderNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(HeaderNameTest, NormalisesAndQuotesSafely) {
  const std::string header = Header({{"com.apple.print.JobInfo.PMJobName", GetParam().job_name}});
  // The closing quote and the line feed belong to the search text, so a name with anything left
  // over at its end does not match.
  EXPECT_NE(header.find("@PJL SET JOBNAME = \"" + GetParam().written + "\"\n"), std::string::npos)
      << header;
}

// A name that is not valid UTF-8 cannot be normalised and keeps its bytes. A quote would end the
// PJL string and a line end would start a new command, so the first becomes an apostrophe and the
// second is dropped; the command text that remains is harmless inside the quotes. In the last case
// 1022 letters and a two-byte character make 1024 bytes, one above the limit of 1023, and the
// character goes as a whole rather than leaving half of it.
INSTANTIATE_TEST_SUITE_P(
    Names, HeaderNameTest,
    testing::Values(NameCase{"DecomposedBecomesComposed", "Cafe\xCC\x81", "Caf\xC3\xA9"},
                    NameCase{"InvalidUtf8Unchanged", "Bad\xFF\xFEname", "Bad\xFF\xFEname"},
                    NameCase{"QuoteBecomesApostrophe", "say \"hi\"", "say 'hi'"},
                    NameCase{"LineEndsAndControlsDropped", "a\r\n@PJL SET HOLD = OFF\x7F\x1B",
                             "a@PJL SET HOLD = OFF"},
                    NameCase{"LongNameCutAtCharacter", std::string(1022, 'n') + "\xC3\xA9",
                             std::string(1022, 'n')}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// The pairs 31 22 0: 40 50 4: 4< decode to "1", a quote, a line feed and "@PJL". The setting
// itself holds neither quote nor line feed, so cleaning has to come after decoding.
TEST(PjlHeader, QuotedSettingsCannotAddCommands) {
  // A secure ID whose decoded text carries a quote and a line end of its own.
  const std::string header =
      Header({{"WaitMode", "secure"},
              {"talverin.printers.770.secureName", "31220:40504:4<"}});  // 1"\n@PJL
  EXPECT_NE(header.find("@PJL SET QVJOBID = \"1'@PJL\"\n"), std::string::npos) << header;
}

// BOXNUM is written without quotes, so a line feed in it would begin a new PJL line. The pairs 31
// 32 0: 41 33 give "12", a line feed, "A" and "3", of which 1, 2 and 3 stay.
TEST(PjlHeader, BoxNumberKeepsDigitsOnly) {
  const std::string header =
      Header({{"WaitMode", "store"}, {"talverin.printers.770.boxNumber", "31320:4133"}});  // 12\nA3
  EXPECT_NE(header.find("@PJL SET BOXNUM = 123\n"), std::string::npos) << header;
}

TEST(PjlHeader, HugeSettingsStayWithinTheValueBuffer) {
  // 102400 characters decode to 51200, far more than the 1023 that a value may have.
  const std::string huge_mfp(100 * 1024, '6');  // "ffff..." once decoded
  const std::string header =
      Header({{"WaitMode", "secure"},
              {"talverin.printers.770.secureName", huge_mfp},
              {"talverin.printers.770.secureKey", std::string(100 * 1024, '3')},
              {"com.apple.print.JobInfo.PMJobName", huge_mfp}});
  // Each pair "66" decodes to one "f", and the output stops at 1023 of them with the quote and
  // line end still in place.
  EXPECT_NE(header.find("@PJL SET QVJOBID = \"" + std::string(1023, 'f') + "\"\n"),
            std::string::npos);
  // The job name is taken as it stands, not decoded, so the same text shows up as sixes, cut at
  // the same limit.
  EXPECT_NE(header.find("@PJL SET JOBNAME = \"" + std::string(1023, '6') + "\"\n"),
            std::string::npos);
  // 100 kB of "3" decodes to 1023 MFP characters, that is 511 bytes: no key.
  EXPECT_EQ(header.find("HOLDKEY"), std::string::npos);
}

// Only exactly the 72 cipher bytes the header announces make a key line, so a
// value of another length can never carry PJL commands of its own.
TEST(PjlHeader, KeyOfAnyOtherLengthWritesNoLine) {
  // The first payload is 21 bytes long. The last two sit directly on either side of 72, so a check
  // for a minimum or a maximum alone would let one of them through.
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"line end and command", "\n@PJL SET HOLD = OFF\n"},
      {"quote, line end and universal exit", "x\"\n\033%-12345X@PJL EOJ\n"},
      {"71 bytes", kKey.substr(0, 71)},
      {"73 bytes", kKey + "\n"},
  };
  for (const auto& c : cases) {
    // The same bytes go into the three key settings at once, each with the options that would
    // otherwise have its line written.
    const std::string header =
        Header(WithNames({{"WaitMode", "secure"},
                          {"talverin.printers.770.secureName", "31"},
                          {"talverin.printers.770.secureKey", Enciphered(c.key)},
                          {"QVSectionManagement", "true"},
                          {"talverin.printers.770.sectionKey", Enciphered(c.key)},
                          {"QVAuthentication", "true"},
                          {"talverin.printers.770.userName", "31"},
                          {"talverin.printers.770.userKey", Enciphered(c.key)}}));
    // "KEY = " is common to HOLDKEY, QVSECTIONKEY and QVUSERKEY, so one search covers the three
    // lines.
    EXPECT_EQ(header.find("KEY = "), std::string::npos) << c.name;
    // The job has an ID and is held with HOLD = ON, so this text could come only from the payload.
    EXPECT_EQ(header.find("HOLD = OFF"), std::string::npos) << c.name;
    EXPECT_EQ(header.find('\033'), std::string::npos) << c.name;
  }
}

// The job pass stops a job whose key setting the header cannot carry; only
// keys the header would write count.
TEST(PjlHeader, MalformedKeySettingIsNamed) {
  // 21 bytes, 84 characters as a setting: well formed in both layers, wrong in length alone.
  const std::string shortKey = Enciphered("\n@PJL SET HOLD = OFF\n");
  // An empty setting means no key and is accepted, but "00" is a setting whose first decoding step
  // yields a zero byte and so no text, which counts as malformed. Whether a key counts follows the
  // header's conditions: the secure key needs an ID, and the user key needs a user name together
  // with authentication or a box mode.
  const struct {
    const char* name;
    Options options;
    const char* setting;  // null: none
  } cases[] = {
      {"secure key too short",
       {{"WaitMode", "secure"},
        {"talverin.printers.770.secureName", "31"},
        {"talverin.printers.770.secureKey", shortKey}},
       "talverin.printers.770.secureKey"},
      {"secure key of 72 bytes",
       {{"WaitMode", "SECURE"},
        {"talverin.printers.770.secureName", "31"},
        {"talverin.printers.770.secureKey", kKeySetting}},
       nullptr},
      {"empty secure key",
       {{"WaitMode", "secure"},
        {"talverin.printers.770.secureName", "31"},
        {"talverin.printers.770.secureKey", ""}},
       nullptr},
      {"key decoding to nothing",
       {{"WaitMode", "secure"},
        {"talverin.printers.770.secureName", "31"},
        {"talverin.printers.770.secureKey", "00"}},
       "talverin.printers.770.secureKey"},
      {"secure key without ID is not written",
       {{"WaitMode", "secure"}, {"talverin.printers.770.secureKey", shortKey}},
       nullptr},
      {"advanced security writes no key",
       {{"WaitMode", "secure"},
        {"talverin.printers.770.secureName", "31"},
        {"talverin.printers.770.secureKey", shortKey},
        {"QVAdvancedSecurity", "True"}},
       nullptr},
      {"section key",
       {{"QVSectionManagement", "true"}, {"talverin.printers.770.sectionKey", shortKey}},
       "talverin.printers.770.sectionKey"},
      {"user key with authentication",
       {{"QVAuthentication", "true"},
        {"talverin.printers.770.userName", "31"},
        {"talverin.printers.770.userKey", shortKey}},
       "talverin.printers.770.userKey"},
      {"user key of a box job",
       {{"WaitMode", "storeprint"},
        {"talverin.printers.770.userName", "31"},
        {"talverin.printers.770.userKey", shortKey}},
       "talverin.printers.770.userKey"},
      {"user key without user name is not written",
       {{"QVAuthentication", "true"}, {"talverin.printers.770.userKey", shortKey}},
       nullptr},
  };
  for (const auto& c : cases) {
    int count = 0;
    cups_option_t* options = nullptr;
    for (const auto& [name, value] : c.options) {
      count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
    const char* found = qv::FindMalformedKeySetting(count, options);
    // Compared as strings, since EXPECT_EQ on two char pointers would compare addresses. "none"
    // stands for null on both sides, and the copy is made before the options are freed.
    EXPECT_EQ(found ? std::string(found) : "none", c.setting ? c.setting : "none") << c.name;
    cupsFreeOptions(count, options);
  }
}

// One option at a time, so each has to be enough by itself. Advanced security is not: it changes
// how a held job is written but asks for no handling of its own.
TEST(PjlHeader, DeviceHandlingAskedForByTheSecuritySettings) {
  const struct {
    const char* name;
    const char* value;
    bool asked;
  } cases[] = {
      {"WaitMode", "secure", true},          {"WaitMode", "Store", true},
      {"WaitMode", "storeprint", true},      {"WaitMode", "wait", true},
      {"WaitMode", "PROOFMODE", true},       {"WaitMode", "normal", false},
      {"QVSectionManagement", "true", true}, {"QVSectionManagement", "false", false},
      {"QVAuthentication", "TRUE", true},    {"QVAdvancedSecurity", "true", false},
  };
  for (const auto& c : cases) {
    cups_option_t* options = nullptr;
    // Starting from 0 and null gives an array with this single option, released at the end of each
    // round.
    const int count = cupsAddOption(c.name, c.value, 0, &options);
    EXPECT_EQ(qv::AsksForDeviceHandling(count, options), c.asked) << c.name << "=" << c.value;
    cupsFreeOptions(count, options);
  }
  // A job without options has a null array, which must be accepted and means no handling is asked
  // for.
  EXPECT_FALSE(qv::AsksForDeviceHandling(0, nullptr));
}

// The value is compared as a word, not read as a general yes or no: "yes" does not switch the mode
// on. While it is on, the header leaves out the key lines, so a looser comparison would drop
// passwords from jobs that need them.
TEST(PjlHeader, AdvancedModeNeedsTrueInAnyCase) {
  const struct {
    const char* value;
    bool advanced;
  } cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"false", false}, {"yes", false}};
  for (const auto& c : cases) {
    cups_option_t* options = nullptr;
    const int count = cupsAddOption("QVAdvancedSecurity", c.value, 0, &options);
    EXPECT_EQ(IsSecurityAdvencedMode(count, options), c.advanced) << c.value;
    cupsFreeOptions(count, options);
  }
  // Without the option the mode is off, also for a null array.
  EXPECT_FALSE(IsSecurityAdvencedMode(0, nullptr));
}

}  // namespace
