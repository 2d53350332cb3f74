// QVFilter given jobs that ask for device-side handling, as CUPS runs it: held
// with everything the handling needs, or stopped before any output with one
// message; and the security panel's entries typed into a print dialog's custom
// PPD options, checked by the panel's field rules and sent as the panel sends
// them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "filter/job-entries.h"
#include "tests/support/program-run.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/text-codec.h"

namespace {

// Runs the built filter on one tiny PostScript job and compares what it writes for different
// option strings. The first test separates options that give handling lines in the PJL header from
// those that end the job with one ERROR line. Two more do the same for entries typed as custom
// options, and the last calls the parser of such values directly. RunJob starts the process,
// Option escapes a value for its command line, HandlingLines cuts out the part of the header to
// compare, and CipherBytes computes the key bytes expected there.
const std::string kJob = "%!PS-Adobe-3.0\nshowpage\n%%EOF\n";
const std::string kMinimalPPD = std::string(QV_FIXTURES) + "/filter/minimal.ppd";

// The user name is longer than eight characters on purpose of the cases below: without an ID of
// its own, a secure job is expected under its first eight, "ada.love". The key configuration
// travels in the environment, so a case can point the filter at another file.
qvtest::ProgramRun RunJob(const std::string& options,
                          const std::string& keys = QV_SAMPLE_KEY_CONFIG) {
  return qvtest::RunProgram({QVFILTER_PATH, "42", "ada.lovelace", "Report", "1", options}, kJob,
                            {{"PPD", kMinimalPPD}, {"QV_CIPHER_CONFIG", keys}});
}

// One option as the scheduler writes it on a filter's command line: blanks,
// tabs, line ends, backslashes and quotes of the value escaped with a
// backslash.
std::string Option(const std::string& name, const std::string& value) {
  std::string text = name + "=";
  for (const char c : value) {
    if (std::string_view(" \t\n\\'\"").find(c) != std::string_view::npos) {
      text += '\\';
    }
    text += c;
  }
  return text;
}

// The 72 cipher bytes the security panel's value for `password` carries.
std::string CipherBytes(const std::string& password) {
  // Enciphers the password here with the sample configuration that RunJob hands to the filter by
  // default. Comparing the result with the filter's output relies on the same password and keys
  // giving the same bytes in both processes.
  const qv::KeyConfigResult keys = qv::LoadKeyConfig(QV_SAMPLE_KEY_CONFIG);
  const qv::KeySelector selector = keys.config->selector();
  const std::string value =
      *QVCFStringEncodeWithEncrypt(*keys.config, password, selector.group, selector.second);
  char mfp[qv::kValueBufferSize];
  char bytes[qv::kValueBufferSize];
  QVCStringDecodeASCII(value.c_str(), mfp, value.size());
  // The decoder fills the buffer while the constructor's arguments are evaluated, before the
  // string copies it. Its return value gives the length, since cipher bytes may include zeros.
  return std::string(bytes, QVCStringDecode(mfp, bytes));
}

// The header lines between the user name and the language switch.
std::string HandlingLines(const qvtest::ProgramRun& run) {
  const std::size_t start = run.out.find("@PJL SET QVCOE = 72\n");
  const std::size_t end = run.out.find("@PJL ENTER LANGUAGE");
  // The text returned here equals none of the expected lines, so output without a header fails the
  // comparison instead of passing as a header without handling lines.
  if (start == std::string::npos || end == std::string::npos) {
    return "(no header)";
  }
  const std::size_t from = start + std::string("@PJL SET QVCOE = 72\n").size();
  return run.out.substr(from, end - from);
}

TEST(HeldJobRule, HoldsWithWhatTheHandlingNeedsOrStops) {
  // Entries under talverin.printers.770 are MFP text, so boxNumber=30 means the digit 0, while the
  // case after it gives a bare 0. Both must be refused, as must 00000, so the check is on the
  // number and not on its spelling. The case with both names missing expects the two complaints
  // joined by a semicolon in one message.
  const struct {
    const char* name;
    std::string options;
    std::string lines;  // the handling lines of a held job; empty when it must stop
    const char* says;   // in the one ERROR line of a stopped job
  } cases[] = {
      {"secure print without an ID is held under the login name", "WaitMode=secure",
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"ada.love\"\n", ""},
      {"secure print with an empty custom ID likewise", "WaitMode=Secure QVSecureID=Custom.",
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"ada.love\"\n", ""},
      {"normal printing", "WaitMode=normal", "@PJL SET HOLD = OFF\n", ""},
      {"wait needs nothing", "WaitMode=wait",
       "@PJL SET HOLD = QVWAITSTORE\n@PJL SET HOLDTYPE = PUBLIC\n", ""},
      {"box without a number", "WaitMode=store", "", "Store in Box needs a box number"},
      {"box and print without a number", "WaitMode=storeprint QVBoxFileName=Custom.Report", "",
       "QVBoxNumber"},
      {"box number 0 from the panel", "WaitMode=store talverin.printers.770.boxNumber=30", "",
       "box number from 1"},
      {"box number 0 as raw text", "WaitMode=store talverin.printers.770.boxNumber=0", "",
       "box number from 1"},
      {"box number 00000 typed", "WaitMode=store QVBoxNumber=Custom.00000", "",
       "box number from 1"},
      {"box number -1 typed", "WaitMode=store QVBoxNumber=Custom.-1", "", "the digits 0 to 9"},
      {"authentication without a user name", "QVAuthentication=True", "",
       "User Authentication needs a user name"},
      {"both names missing, one line", "QVAuthentication=true QVSectionManagement=TRUE", "",
       "user name (the User Name entry, or the option QVUserName); Section Management needs"},
      {"a PIN with box storage", "job-password=4711 WaitMode=store QVBoxNumber=Custom.12", "",
       "can only hold a job for secure print"},
      {"a PIN with proof printing", "job-password=4711 WaitMode=proofmode", "",
       "can only hold a job for secure print"},
      {"a PIN with waiting", "job-password=4711 WaitMode=wait", "",
       "can only hold a job for secure print"},
      {"a PIN in advanced security mode", "job-password=4711 QVAdvancedSecurity=True", "",
       "Advanced Security Mode"},
  };
  for (const auto& c : cases) {
    const qvtest::ProgramRun run = RunJob(c.options);
    // An empty lines field selects the checks for a stopped job, so each held case must name at
    // least one line, as normal printing does with HOLD = OFF.
    if (c.lines.empty()) {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.out, "") << c.name << ": something reached the printer";
      EXPECT_TRUE(run.err.starts_with("ERROR: ")) << c.name << ": " << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
      // The first line feed must be the last character. For empty text both sides would be npos
      // and agree, so the check for the ERROR prefix is needed as well.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": not one line";
      // Leaving out the first letter finds both "Held at" and "held at".
      EXPECT_EQ(run.err.find("eld at"), std::string::npos) << c.name << ": says held";
      EXPECT_EQ(run.err.find("4711"), std::string::npos) << c.name << ": shows the PIN";
    } else {
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
      EXPECT_EQ(HandlingLines(run), c.lines) << c.name;
    }
  }
}

TEST(CustomEntries, TypedEntriesAreSentAsThePanelSendsThem) {
  const std::string composed = "M\xC3\xA4rz";     // "März", composed
  const std::string decomposed = "Ma\xCC\x88rz";  // "a" and a combining diaeresis
  // In the parameter form a value is escaped twice. The filter is meant to see {Name="a\\,b c"},
  // to which Option adds a backslash before each quote, backslash and blank; undoing both layers
  // leaves a\,b c. The case with user and section lists the user first in its options, yet the
  // section lines come first in the header: the order of the lines does not follow the order of
  // the options.
  const struct {
    const char* name;
    std::string options;
    std::string lines;
  } cases[] = {
      {"secure print with ID and password as GTK sends them",
       "WaitMode=secure QVSecureID=Custom.Q7-x QVSecurePassword=Custom.pw12",
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"Q7-x\"\n"
       "@PJL SET HOLDKEY = \"" +
           CipherBytes("pw12") + "\"\n"},
      {"the parameter form, with a backslash, a comma and a blank",
       "WaitMode=secure " + Option("QVSecureID", "{Name=\"a\\\\,b c\"}"),
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"a\\,b c\"\n"},
      {"plain text from lp -o", "WaitMode=secure QVSecureID=plain8ch",
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"plain8ch\"\n"},
      {"a box with a file name in Form C",
       "WaitMode=storeprint QVBoxNumber=Custom.12 " +
           Option("QVBoxFileName", "Custom.Bericht " + decomposed),
       "@PJL SET BOXHOLD = STOREANDPRINT\n@PJL SET BOXNUM = 12\n@PJL SET BOXFILENAME = "
       "\"Bericht " +
           composed + "\"\n"},
      {"user and section with passwords",
       "QVAuthentication=True QVUserName=Custom.ada QVUserPassword=Custom.s3cret "
       "QVSectionManagement=True QVSectionName=Custom.Sales QVSectionPassword=Custom.99",
       "@PJL SET QVSECTIONNAME = \"Sales\"\n@PJL SET QVSECTIONKEY = \"" + CipherBytes("99") +
           "\"\n@PJL SET BOXHOLDTYPE = PRIVATE\n@PJL SET QVUSERNAME = \"ada\"\n"
           "@PJL SET QVUSERKEY = \"" +
           CipherBytes("s3cret") + "\"\n"},
      {"the panel's own entries come first",
       "WaitMode=secure talverin.printers.770.secureName=3132 QVSecureID=Custom.other",
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"12\"\n"},
      {"the PPD's default choice holds nothing", "WaitMode=secure QVSecureID=None",
       "@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET QVJOBID = \"ada.love\"\n"},
  };
  for (const auto& c : cases) {
    const qvtest::ProgramRun run = RunJob(c.options);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(HandlingLines(run), c.lines) << c.name;
    // Both passwords are searched for in every case, though each is typed in only one.
    for (const char* secret : {"pw12", "s3cret"}) {
      EXPECT_EQ(run.out.find(secret), std::string::npos) << c.name << ": a password in the clear";
    }
  }
}

TEST(CustomEntries, RefusedEntriesStopTheJobWithoutRepeatingThem) {
  // 33 ideographs of two units are 66 units wide, just over the limit of 64, which 32 of them
  // would exactly fill.
  const std::string ideographs33 = [] {
    std::string text;
    for (int i = 0; i < 33; ++i) {
      text += "\xE6\xBC\xA2";  // U+6F22, two width units
    }
    return text;
  }();
  // The typed field may be just a piece of the entry, such as eight of the 65 letters Z, so a
  // message that repeats only part of an entry is caught too.
  const struct {
    const char* name;
    std::string options;
    const char* typed;  // must not appear in the message
    const char* says;
  } cases[] = {
      {"a plus sign", "WaitMode=secure QVSecureID=Custom.Zq9+1", "Zq9+1", "does not take"},
      {"a double quote", "WaitMode=secure " + Option("QVSecureID", "Custom.Zq9\"1"), "Zq9\"1",
       "does not take"},
      {"a quote in the parameter form",
       "WaitMode=secure " + Option("QVSecurePassword", "{Password=\"Zq,9\\\"\"}"), "Zq,9",
       "does not take"},
      {"a kana in the ASCII ID", "WaitMode=secure QVSecureID=Custom.Zq\xE3\x82\xA2",
       "Zq\xE3\x82\xA2", "does not take"},
      {"nine characters in the ID", "WaitMode=secure QVSecureID=Custom.Zq3456789", "Zq3456789",
       "wider than the 8"},
      {"a password of 65 bytes",
       "QVAuthentication=true QVUserName=Custom.ada QVUserPassword=Custom." + std::string(65, 'Z'),
       "ZZZZZZZZ", "wider than the 32"},
      {"33 ideographs in the user name", "QVAuthentication=true QVUserName=Custom." + ideographs33,
       "\xE6\xBC\xA2\xE6\xBC\xA2", "wider than the 64"},
      {"a line end in a password",
       "QVAuthentication=true QVUserName=Custom.ada " + Option("QVUserPassword", "Custom.Zq\n@PJL"),
       "Zq", "control characters or line ends"},
      {"bytes that are not UTF-8", "WaitMode=store QVBoxNumber=12 QVBoxFileName=Custom.Zq\xFF",
       "Zq", "is not UTF-8"},
      {"two parameters", "WaitMode=secure " + Option("QVSecureID", "{Name=Zq9 Other=Zq8}"), "Zq9",
       "one value"},
      {"a password without the key configuration",
       "WaitMode=secure QVSecureID=Custom.ok QVSecurePassword=Custom.Zq9", "Zq9",
       "key configuration"},
  };
  const std::string missingKeys = std::string(QV_FIXTURES) + "/no-such-folder/qv-cipher.conf";
  for (const auto& c : cases) {
    // The case's name decides which key configuration it gets. Renaming that case so that it no
    // longer contains "without the key" would run it with the sample keys.
    const bool noKeys = std::string(c.name).find("without the key") != std::string::npos;
    const qvtest::ProgramRun run = RunJob(c.options, noKeys ? missingKeys : QV_SAMPLE_KEY_CONFIG);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name << ": something reached the printer";
    EXPECT_TRUE(run.err.starts_with("ERROR: The ")) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find(c.typed), std::string::npos) << c.name << ": repeats the entry";
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": not one line";
  }
}

TEST(CustomEntries, OptionTextForms) {
  const struct {
    const char* value;
    const char* text;  // null: nothing typed
    bool malformed;
  } cases[] = {
      {nullptr, nullptr, false},
      {"", nullptr, false},
      {"None", nullptr, false},
      {"Custom.", nullptr, false},
      {"Custom.None", "None", false},
      {"Custom.a b,c\\d", "a b,c\\d", false},
      {"{Name=abc}", "abc", false},
      {"{Name='a b'}", "a b", false},
      {"{Name=\"a\\\"b\"}", "a\"b", false},
      {"{Name=a\\ b\\,c}", "a b,c", false},
      {"{}", nullptr, false},
      {"{Name=}", nullptr, false},
      {"{A=1 B=2}", nullptr, true},
      {"plain", "plain", false},
  };
  for (const auto& c : cases) {
    // Starts false for each case, so a case expecting true shows that the call set it.
    bool malformed = false;
    const std::optional<std::string> text = qv::CustomOptionText(c.value, &malformed);
    // A std::string must not be built from a null pointer, and the first case passes one.
    const std::string shown = c.value ? c.value : "(none)";
    EXPECT_EQ(malformed, c.malformed) << shown;
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << shown << " gave " << text.value_or("");
    } else {
      // The fallback differs from each expected text, so a missing value fails with a readable
      // message.
      EXPECT_EQ(text.value_or("(nothing)"), c.text) << shown;
    }
  }
}

}  // namespace
