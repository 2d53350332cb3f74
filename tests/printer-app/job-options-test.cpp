// IPP job settings onto the sample PPD's options and the security settings.

#include "printer-app/job-options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds IPP job settings to qv::MapJobSettings against a loaded PPD model and checks the options
// or the error that come back. Table rows build their settings without touching the PPD; the
// sample model is loaded on the first call from a test and then shared read-only. If loading
// fails, the test that asked first records it, and later ones work with whatever was filled in.
// Further tests check PINs, the model's own contents and a second PPD with standard duplex names,
// loaded apart.
const qv::PpdModel& SampleModel() {
  static qv::PpdModel model = [] {
    qv::PpdModel loaded;
    std::string error;
    EXPECT_TRUE(qv::LoadPpdModel(QV_SAMPLE_PPD, loaded, error)) << error;
    return loaded;
  }();
  return model;
}

// A row with an error set checks just the refusal; its expected and absent lists are not looked
// at.
struct MappingCase {
  const char* name;
  qv::IppJobSettings settings;
  std::vector<std::pair<std::string, std::string>> expected;  // options that must be set
  const char* error;                                          // part of the error, or null
  std::vector<std::string> absent = {};                       // options that must not be set
};

class JobOptionsMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(JobOptionsMapping, MapsOrRefuses) {
  const MappingCase& c = GetParam();
  const qv::JobOptionsResult result = qv::MapJobSettings(SampleModel(), c.settings);
  if (c.error != nullptr) {
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    return;
  }
  ASSERT_TRUE(result.ok()) << result.error;
  for (const auto& [name, value] : c.expected) {
    const std::string* got = result.options.get(name);
    // get returns null for an option that was not set, so this must stop the test before the value
    // is read.
    ASSERT_NE(got, nullptr) << name;
    EXPECT_EQ(*got, value) << name;
  }
  for (const std::string& name : c.absent) {
    EXPECT_EQ(result.options.get(name), nullptr) << name;
  }
}

// Takes a plain function pointer, so the lambdas in the table cannot capture. Fields a lambda
// leaves alone keep their defaults, which is how a row tests one setting by itself.
qv::IppJobSettings Settings(void (*fill)(qv::IppJobSettings&)) {
  qv::IppJobSettings s;
  fill(s);
  return s;
}

const MappingCase kCases[] = {
    {"MediaTrayBinAndStaple",
     Settings([](qv::IppJobSettings& s) {
       s.mediaSize = "iso_a4_210x297mm";
       s.mediaSource = "by-pass-tray";
       s.outputBin = "stacker-1";
       // One finishings list feeds two PPD options: the staple value sets Staple and the punch
       // value sets Punch.
       s.finishings = {IPP_FINISHINGS_STAPLE_TOP_LEFT, IPP_FINISHINGS_PUNCH_DUAL_LEFT};
     }),
     {{"PageSize", "A4"},
      {"InputSlot", "Bypass"},
      {"OutputBin", "Finisher1"},
      {"Staple", "TopLeft"},
      {"Punch", "2Hole"}},
     nullptr},
    {"CustomSizeInPoints",
     Settings([](qv::IppJobSettings& s) {
       s.mediaSize = "custom_200x300mm";
       // In hundredths of a millimetre: 20000 is 200 mm, or 200 / 25.4 * 72 = 566.9 points,
       // rounded to 567; 30000 gives 850.4 and so 850.
       s.customWidth = 20000;
       s.customLength = 30000;
     }),
     {{"PageSize", "Custom.567x850"}},
     nullptr},
    {"BoxStoreAndPrint",
     Settings([](qv::IppJobSettings& s) {
       // Leading zeros are dropped and the remaining digit is written as the hex code of its
       // character: 007 becomes 7, then 37.
       s.boxNumber = "007";
       s.boxFileName = "Report";
       s.storeAndPrint = true;
     }),
     {{"WaitMode", "storeprint"},
      {"talverin.printers.770.boxNumber", "37"},
      {"talverin.printers.770.boxFileName", "5265706?7274"}},
     nullptr},
    // The accounting user is who the job is booked to, never a user to
    // authenticate without a password.
    {"HoldAndAccounts",
     Settings([](qv::IppJobSettings& s) {
       s.holdIndefinite = true;
       // The account is sent as the hex codes of its characters, A12 as 41 31 32, while the login
       // name goes out unencoded.
       s.accountId = "A12";
       s.accountingUserId = "alice";
     }),
     {{"WaitMode", "wait"},
      {"QVSectionManagement", "True"},
      {"talverin.printers.770.sectionName", "413132"},
      {"talverin.printers.770.loginName", "alice"}},
     nullptr,
     {"QVAuthentication", "talverin.printers.770.userName"}},
    {"EmptyAccountAsksForNone",
     Settings([](qv::IppJobSettings& s) {
       // Set but empty is treated like not set: none of the accounting options listed as absent
       // may appear.
       s.accountId = "";
       s.accountingUserId = "";
     }),
     {},
     nullptr,
     {"QVSectionManagement", "QVAuthentication", "talverin.printers.770.loginName"}},
    // Any login name is booked as it is, the characters the device's entry
    // fields refuse included.
    {"AccountingUserWithPlus",
     Settings([](qv::IppJobSettings& s) { s.accountingUserId = "ann+lab^2"; }),
     {{"talverin.printers.770.loginName", "ann+lab^2"}},
     nullptr},
    {"AccountingUserWithQuote",
     Settings([](qv::IppJobSettings& s) { s.accountingUserId = "bob\"x"; }),
     {},
     "double quote"},
    {"AccountingUserWithLineEnd",
     Settings([](qv::IppJobSettings& s) { s.accountingUserId = "bob\n@PJL SET HOLD = OFF"; }),
     {},
     "control character"},
    {"CollatedCopies",
     Settings([](qv::IppJobSettings& s) { s.copies = 3; }),
     {{"QVCollate", "True"}},
     nullptr},
    {"UncollatedCopies",
     Settings([](qv::IppJobSettings& s) {
       s.copies = 3;
       // Collation is set explicitly for several copies, off as well as on; with a single copy,
       // the next row expects no collate option at all.
       s.collate = false;
     }),
     {{"QVCollate", "False"}},
     nullptr},
    {"OneCopyKeepsThePpdCollation",
     Settings([](qv::IppJobSettings& s) { s.collate = false; }),
     {},
     nullptr,
     {"QVCollate"}},
    {"BoxZeroNamesNoBox",
     Settings([](qv::IppJobSettings& s) { s.boxNumber = "00000"; }),
     {},
     "names no box"},
    {"NegativeBox",
     Settings([](qv::IppJobSettings& s) { s.boxNumber = "-1"; }),
     {},
     "not a number"},
    {"ProofPrint",
     Settings([](qv::IppJobSettings& s) { s.proofPrint = true; }),
     {{"WaitMode", "proofmode"}},
     nullptr},
    {"UnknownBin",
     Settings([](qv::IppJobSettings& s) { s.outputBin = "mailbox-9"; }),
     {},
     "output bin"},
    {"UnknownFinishing",
     Settings([](qv::IppJobSettings& s) { s.finishings = {50}; }),
     {},
     "cannot do the finishing"},
    {"TwoStaples",
     Settings([](qv::IppJobSettings& s) {
       // Both values map to the one Staple option, which can hold a single choice, so the job is
       // refused instead of one value winning.
       s.finishings = {IPP_FINISHINGS_STAPLE_TOP_LEFT, IPP_FINISHINGS_STAPLE_DUAL_LEFT};
     }),
     {},
     "two settings"},
    {"PinAndBox",
     Settings([](qv::IppJobSettings& s) {
       s.pinJob = true;
       s.boxNumber = "5";
     }),
     {},
     "cannot be combined"},
    {"BoxNumberNotDigits",
     Settings([](qv::IppJobSettings& s) { s.boxNumber = "12a"; }),
     {},
     "not a number"},
    {"AccountWithQuote",
     Settings([](qv::IppJobSettings& s) { s.accountId = "a\"b"; }),
     {},
     "refuses"},
    {"AccountTooLong",
     Settings([](qv::IppJobSettings& s) { s.accountId = "123456789"; }),
     {},
     "longer than 8"},
    {"StoreWithoutBox",
     Settings([](qv::IppJobSettings& s) { s.storeAndPrint = true; }),
     {},
     "needs a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JobOptionsMapping, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "sides" on the sample PPD: its two-sided choices and, where its option is a
// plain switch, the binding edge; one-sided never forces a binding.
TEST(JobOptions, SidesOnTheSamplePpd) {
  // The expected choices are read from the model, so the test holds for a PPD that states the edge
  // in the choice itself and for one that needs Binding besides.
  const qv::PpdModel& model = SampleModel();
  const qv::DuplexChoices& duplex = model.duplexChoices;
  ASSERT_TRUE(model.duplex);
  const struct {
    const char* sides;
    std::string choice;
    const char* binding;  // with a plain switch
  } kSides[] = {{"one-sided", duplex.oneSided, nullptr},
                {"two-sided-long-edge", duplex.longEdge, "LeftEdge"},
                {"two-sided-short-edge", duplex.shortEdge, "TopEdge"}};
  for (const auto& c : kSides) {
    qv::IppJobSettings settings;
    settings.sides = c.sides;
    const qv::JobOptionsResult result = qv::MapJobSettings(model, settings);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_NE(result.options.get(duplex.option), nullptr) << c.sides;
    EXPECT_EQ(*result.options.get(duplex.option), c.choice) << c.sides;
    const std::string* binding = result.options.get("Binding");
    // A binding is expected just when the option is a plain switch and the sides value has an
    // edge; otherwise a Binding entry fails the test, one-sided included.
    if (duplex.edgeByBinding && c.binding != nullptr) {
      ASSERT_NE(binding, nullptr) << c.sides;
      EXPECT_EQ(*binding, c.binding) << c.sides;
    } else {
      EXPECT_EQ(binding, nullptr) << c.sides;
    }
  }
  qv::IppJobSettings bad;
  bad.sides = "two-sided-sideways";
  EXPECT_NE(qv::MapJobSettings(model, bad).error.find("cannot print"), std::string::npos);
}

// CheckPin's result is true when the PIN is refused. Eight digits is the longest accepted; the
// last bad value shows that a line end behind good digits is refused too.
TEST(JobOptions, PinsAreOneToEightDigits) {
  for (const char* good : {"4711", "0", "12345678"}) {
    EXPECT_FALSE(qv::CheckPin(good)) << good;
  }
  for (const char* bad : {"", "123456789", "47a1", "12 4", "4711\n"}) {
    EXPECT_TRUE(qv::CheckPin(bad)) << bad;
  }
}

TEST(PpdModel, ReadsTheSamplePpd) {
  const qv::PpdModel& model = SampleModel();
  ASSERT_EQ(model.sizes.size(), 16u);
  const qv::PaperSize* a4 = qv::FindPaperSize(model, "iso_a4_210x297mm");
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(a4->ppdName, "A4");
  // Margins are in hundredths of a millimetre: 12 / 72 * 2540 = 423.3.
  EXPECT_EQ(a4->left, 423);  // 12 points
  // defaultSize is an index into sizes, as defaultSource is into sources; the cast needs it to be
  // 0 or more.
  EXPECT_EQ(model.sizes[static_cast<std::size_t>(model.defaultSize)].ppdName, "A4");
  EXPECT_NE(qv::FindKeyword(model.sources, "tray-4"), nullptr);
  EXPECT_NE(qv::FindKeyword(model.bins, "face-up"), nullptr);
  EXPECT_TRUE(model.duplex);
  EXPECT_EQ(model.defaultSides, "one-sided");
  EXPECT_EQ(model.collateOption, "QVCollate");
  EXPECT_EQ(model.sources[static_cast<std::size_t>(model.defaultSource)].ippKeyword, "auto");
  // 29704 hundredths of a millimetre is 842 points: 842 / 72 * 2540 = 29703.9.
  EXPECT_EQ(model.customMaxWidth, 29704);
}

// A PPD whose two-sided option carries CUPS's standard name and choices maps
// "sides" onto those choices, and its default becomes the printer's default.
TEST(PpdModel, TwoSidedUnderTheStandardName) {
  qv::PpdModel model;
  std::string error;
  ASSERT_TRUE(qv::LoadPpdModel(QV_FIXTURES "/duplex-standard-names.ppd", model, error)) << error;
  EXPECT_EQ(model.duplexChoices.option, "Duplex");
  EXPECT_EQ(model.defaultSides, "two-sided-long-edge");
  EXPECT_EQ(model.collateOption, "Collate");
  const struct {
    const char* sides;
    const char* choice;
  } kSides[] = {{"one-sided", "None"},
                {"two-sided-long-edge", "DuplexNoTumble"},
                {"two-sided-short-edge", "DuplexTumble"}};
  for (const auto& c : kSides) {
    qv::IppJobSettings settings;
    settings.sides = c.sides;
    // Two copies, because collation is left unset for one and the Collate check below would fail.
    settings.copies = 2;
    const qv::JobOptionsResult result = qv::MapJobSettings(model, settings);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_NE(result.options.get("Duplex"), nullptr) << c.sides;
    EXPECT_EQ(*result.options.get("Duplex"), c.choice) << c.sides;
    // The choice goes out under the name this PPD uses, and not under QVDuplex as well.
    EXPECT_EQ(result.options.get("QVDuplex"), nullptr);
    // The edge is the two-sided choice's own: no binding is forced.
    EXPECT_EQ(result.options.get("Binding"), nullptr) << c.sides;
    ASSERT_NE(result.options.get("Collate"), nullptr);
  }
}

}  // namespace
