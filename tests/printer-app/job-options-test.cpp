// IPP job settings onto the sample PPD's options and the security settings.

#include "printer-app/job-options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QVPpdModel& SampleModel() {
  static QVPpdModel model = [] {
    QVPpdModel loaded;
    std::string error;
    EXPECT_TRUE(QVLoadPpdModel(QV_SAMPLE_PPD, loaded, error)) << error;
    return loaded;
  }();
  return model;
}

struct MappingCase {
  const char* name;
  QVIppJobSettings settings;
  std::vector<std::pair<std::string, std::string>> expected;  // options that must be set
  const char* error;                                          // part of the error, or null
};

class JobOptionsMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(JobOptionsMapping, MapsOrRefuses) {
  const MappingCase& c = GetParam();
  const QVJobOptionsResult result = QVMapJobSettings(SampleModel(), c.settings);
  if (c.error != nullptr) {
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    return;
  }
  ASSERT_TRUE(result.ok()) << result.error;
  for (const auto& [name, value] : c.expected) {
    const std::string* got = result.options.get(name);
    ASSERT_NE(got, nullptr) << name;
    EXPECT_EQ(*got, value) << name;
  }
}

QVIppJobSettings Settings(void (*fill)(QVIppJobSettings&)) {
  QVIppJobSettings s;
  fill(s);
  return s;
}

const MappingCase kCases[] = {
    {"MediaTrayBinAndStaple",
     Settings([](QVIppJobSettings& s) {
       s.mediaSize = "iso_a4_210x297mm";
       s.mediaSource = "by-pass-tray";
       s.outputBin = "stacker-1";
       s.finishings = {IPP_FINISHINGS_STAPLE_TOP_LEFT, IPP_FINISHINGS_PUNCH_DUAL_LEFT};
     }),
     {{"PageSize", "A4"},
      {"InputSlot", "Bypass"},
      {"OutputBin", "Finisher1"},
      {"Staple", "TopLeft"},
      {"Punch", "2Hole"}},
     nullptr},
    {"ShortEdgeIsTopBinding",
     Settings([](QVIppJobSettings& s) { s.sides = "two-sided-short-edge"; }),
     {{"Duplex", "DuplexTumble"}, {"Binding", "TopEdge"}},
     nullptr},
    {"CustomSizeInPoints",
     Settings([](QVIppJobSettings& s) {
       s.mediaSize = "custom_200x300mm";
       s.customWidth = 20000;
       s.customLength = 30000;
     }),
     {{"PageSize", "Custom.567x850"}},
     nullptr},
    {"BoxStoreAndPrint",
     Settings([](QVIppJobSettings& s) {
       s.boxNumber = "007";
       s.boxFileName = "Report";
       s.storeAndPrint = true;
     }),
     {{"WaitMode", "storeprint"},
      {"talverin.printers.770.boxNumber", "37"},
      {"talverin.printers.770.boxFileName", "5265706?7274"}},
     nullptr},
    {"HoldAndAccounts",
     Settings([](QVIppJobSettings& s) {
       s.holdIndefinite = true;
       s.accountId = "A12";
       s.accountingUserId = "alice";
     }),
     {{"WaitMode", "wait"},
      {"QVSectionManagement", "True"},
      {"talverin.printers.770.sectionName", "413132"},
      {"QVAuthentication", "True"},
      {"talverin.printers.770.userName", "616<696365"}},
     nullptr},
    {"ProofPrint",
     Settings([](QVIppJobSettings& s) { s.proofPrint = true; }),
     {{"WaitMode", "proofmode"}},
     nullptr},
    {"UnknownBin",
     Settings([](QVIppJobSettings& s) { s.outputBin = "mailbox-9"; }),
     {},
     "output bin"},
    {"UnknownFinishing",
     Settings([](QVIppJobSettings& s) { s.finishings = {50}; }),
     {},
     "cannot do the finishing"},
    {"TwoStaples",
     Settings([](QVIppJobSettings& s) {
       s.finishings = {IPP_FINISHINGS_STAPLE_TOP_LEFT, IPP_FINISHINGS_STAPLE_DUAL_LEFT};
     }),
     {},
     "two settings"},
    {"PinAndBox",
     Settings([](QVIppJobSettings& s) {
       s.pinJob = true;
       s.boxNumber = "5";
     }),
     {},
     "cannot be combined"},
    {"BoxNumberNotDigits",
     Settings([](QVIppJobSettings& s) { s.boxNumber = "12a"; }),
     {},
     "not a number"},
    {"AccountWithQuote",
     Settings([](QVIppJobSettings& s) { s.accountId = "a\"b"; }),
     {},
     "refuses"},
    {"AccountTooLong",
     Settings([](QVIppJobSettings& s) { s.accountId = "123456789"; }),
     {},
     "longer than 8"},
    {"StoreWithoutBox",
     Settings([](QVIppJobSettings& s) { s.storeAndPrint = true; }),
     {},
     "needs a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JobOptionsMapping, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JobOptions, PinsAreOneToEightDigits) {
  for (const char* good : {"4711", "0", "12345678"}) {
    EXPECT_FALSE(QVCheckPin(good)) << good;
  }
  for (const char* bad : {"", "123456789", "47a1", "12 4", "4711\n"}) {
    EXPECT_TRUE(QVCheckPin(bad)) << bad;
  }
}

TEST(PpdModel, ReadsTheSamplePpd) {
  const QVPpdModel& model = SampleModel();
  ASSERT_EQ(model.sizes.size(), 16u);
  const QVPaperSize* a4 = QVFindPaperSize(model, "iso_a4_210x297mm");
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(a4->ppdName, "A4");
  EXPECT_EQ(a4->left, 423);  // 12 points
  EXPECT_EQ(model.sizes[static_cast<std::size_t>(model.defaultSize)].ppdName, "A4");
  EXPECT_NE(QVFindKeyword(model.sources, "tray-4"), nullptr);
  EXPECT_NE(QVFindKeyword(model.bins, "face-up"), nullptr);
  EXPECT_TRUE(model.duplex);
  EXPECT_EQ(model.customMaxWidth, 29704);
}

}  // namespace
