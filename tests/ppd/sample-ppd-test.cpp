// What the panels and the filter rely on in the sample PPD, read through
// libcups as they read it: choice order of the job handling and the check-box
// options, the options each panel binds, page sizes paired with their paper
// records, the custom size range, and the constraints between finishing, paper
// type and paper size.

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDHandle = std::unique_ptr<ppd_file_t, PPDCloser>;

// Opens the sample PPD; the test fails at once when it does not parse.
PPDHandle OpenSamplePPD() {
  PPDHandle ppd(ppdOpenFile(QV_SAMPLE_PPD));
  if (ppd == nullptr) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    ADD_FAILURE() << QV_SAMPLE_PPD << ": " << ppdErrorString(status) << " on line " << line;
  }
  return ppd;
}

std::vector<std::string> ChoiceKeywords(ppd_option_t* option) {
  std::vector<std::string> keywords;
  for (int i = 0; i < option->num_choices; ++i) {
    keywords.emplace_back(option->choices[i].choice);
  }
  return keywords;
}

TEST(SamplePPD, JobHandlingListsTheNoHoldChoiceFirstAndSecurePrintSecond) {
  // The security panel ties its entry fields to positions: 1 secure print, 2
  // and 3 the box modes; position 0 is the default without any entry.
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  ppd_option_t* option = ppdFindOption(ppd.get(), "WaitMode");
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(ChoiceKeywords(option), (std::vector<std::string>{"normal", "secure", "store",
                                                              "storeprint", "wait", "proofmode"}));
  EXPECT_STREQ(option->defchoice, "normal");
}

// Check boxes store the choice at the position of their state: "False" must
// come first and "True" second.
class CheckBoxOption : public testing::TestWithParam<const char*> {};

TEST_P(CheckBoxOption, ListsFalseBeforeTrueAndDefaultsToFalse) {
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  ppd_option_t* option = ppdFindOption(ppd.get(), GetParam());
  ASSERT_NE(option, nullptr) << GetParam();
  EXPECT_EQ(option->ui, PPD_UI_BOOLEAN);
  EXPECT_EQ(ChoiceKeywords(option), (std::vector<std::string>{"False", "True"}));
  EXPECT_STREQ(option->defchoice, "False");
}

INSTANTIATE_TEST_SUITE_P(SamplePPD, CheckBoxOption,
                         testing::Values("QVAuthentication", "QVSectionManagement",
                                         "QVAdvancedSecurity", "QVCollate", "Offset"));

TEST(SamplePPD, TwoSidedPrintingIsTheStandardDuplexOptionAndAloneSetsDuplexAndTumble) {
  // CUPS maps IPP "sides" and the dialogs' two-sided control only to an
  // option named Duplex with these choices; the binding position must not
  // set /Tumble behind its back.
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(ppdFindOption(ppd.get(), "QVDuplex"), nullptr);
  ppd_option_t* duplex = ppdFindOption(ppd.get(), "Duplex");
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->ui, PPD_UI_PICKONE);
  EXPECT_EQ(ChoiceKeywords(duplex),
            (std::vector<std::string>{"None", "DuplexNoTumble", "DuplexTumble"}));
  EXPECT_STREQ(duplex->defchoice, "None");
  EXPECT_STREQ(ppdFindChoice(duplex, "None")->code, "<</Duplex false>>setpagedevice");
  EXPECT_STREQ(ppdFindChoice(duplex, "DuplexNoTumble")->code,
               "<</Duplex true /Tumble false>>setpagedevice");
  EXPECT_STREQ(ppdFindChoice(duplex, "DuplexTumble")->code,
               "<</Duplex true /Tumble true>>setpagedevice");
  for (int i = 0; i < ppd->num_groups; ++i) {
    for (int j = 0; j < ppd->groups[i].num_options; ++j) {
      const ppd_option_t& option = ppd->groups[i].options[j];
      if (std::string(option.keyword) == "Duplex") {
        continue;
      }
      for (int k = 0; k < option.num_choices; ++k) {
        const std::string code = option.choices[k].code ? option.choices[k].code : "";
        EXPECT_EQ(code.find("/Tumble"), std::string::npos) << option.keyword;
        EXPECT_EQ(code.find("/Duplex"), std::string::npos) << option.keyword;
      }
    }
  }
}

TEST(SamplePPD, EveryIppFinishingNamesChoicesThePPDHas) {
  // A finishing whose choice is misspelt would be advertised and then do
  // nothing; the device's finishings are all declared.
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  std::vector<int> values;
  for (ppd_attr_t* attr = ppdFindAttr(ppd.get(), "cupsIPPFinishings", nullptr); attr != nullptr;
       attr = ppdFindNextAttr(ppd.get(), "cupsIPPFinishings", nullptr)) {
    SCOPED_TRACE(attr->spec);
    values.push_back(std::atoi(attr->spec));
    std::string text = attr->value;
    std::vector<std::string> words;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find(' ', start), text.size());
      if (end > start) {
        words.push_back(text.substr(start, end - start));
      }
      start = end + 1;
    }
    ASSERT_EQ(words.size() % 2, 0u);
    ASSERT_FALSE(words.empty());
    for (std::size_t w = 0; w < words.size(); w += 2) {
      ASSERT_EQ(words[w][0], '*');
      EXPECT_NE(ppdFindChoice(ppdFindOption(ppd.get(), words[w].c_str() + 1), words[w + 1].c_str()),
                nullptr)
          << words[w] << " " << words[w + 1];
    }
  }
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values,
            (std::vector<int>{4, 5, 8, 10, 13, 14, 20, 22, 28, 29, 74, 78, 82, 93, 96, 100}));
}

// Pop-ups show every choice; each needs a choice to fall back to ("None" or
// the first) and a default that is one of its choices.
class PopUpOption : public testing::TestWithParam<const char*> {};

TEST_P(PopUpOption, IsAPickOneWithAValidDefault) {
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  ppd_option_t* option = ppdFindOption(ppd.get(), GetParam());
  ASSERT_NE(option, nullptr) << GetParam();
  EXPECT_EQ(option->ui, PPD_UI_PICKONE);
  EXPECT_GE(option->num_choices, 2);
  EXPECT_NE(ppdFindChoice(option, option->defchoice), nullptr) << option->defchoice;
}

INSTANTIATE_TEST_SUITE_P(SamplePPD, PopUpOption,
                         testing::Values("OutputBin", "Binding", "Combination", "Staple", "Punch",
                                         "Fold", "MediaType", "FrontCoverPage", "BackCoverPage",
                                         "CoverTray", "TransparencyInterleave", "OHPOpTray"));

TEST(SamplePPD, EveryPageSizeChoiceHasItsPaperRecordAtTheSameIndex) {
  // The panels pair the i-th page-size choice with the i-th paper record
  // without comparing names, the custom size included.
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  ppd_option_t* page_size = ppdFindOption(ppd.get(), "PageSize");
  ASSERT_NE(page_size, nullptr);
  ASSERT_EQ(ppd->num_sizes, page_size->num_choices);
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    SCOPED_TRACE(size.name);
    EXPECT_STREQ(size.name, page_size->choices[i].choice);
    if (std::string(size.name) == "Custom") {
      continue;
    }
    EXPECT_GT(size.width, 0.0f);
    EXPECT_GT(size.length, 0.0f);
    EXPECT_GE(size.left, 0.0f);
    EXPECT_GE(size.bottom, 0.0f);
    EXPECT_LT(size.left, size.right);
    EXPECT_LT(size.bottom, size.top);
    EXPECT_LE(size.right, size.width);
    EXPECT_LE(size.top, size.length);
  }
}

TEST(SamplePPD, OffersACustomSizeRangeAndDeclaresItsTextEncoding) {
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  EXPECT_TRUE(ppd->variable_sizes);
  EXPECT_GT(ppd->custom_min[0], 0.0f);
  EXPECT_LT(ppd->custom_min[0], ppd->custom_max[0]);
  EXPECT_LT(ppd->custom_min[1], ppd->custom_max[1]);
  // libcups hands out every text converted to UTF-8 (and says so in
  // lang_encoding); the file's own declaration stays readable as an attribute.
  ppd_attr_t* encoding = ppdFindAttr(ppd.get(), "LanguageEncoding", nullptr);
  ASSERT_NE(encoding, nullptr);
  EXPECT_STREQ(encoding->value, "ISOLatin1");
}

// The security panel's entries, for dialogs that read PPDs: in the panel's
// order inside the Security group, each a custom option with one text or
// password parameter (what GTK's dialog shows as an entry field, masked for a
// password) and "None" as its default.
TEST(SamplePPD, DeclaresTheSecurityEntriesAsCustomOptionsInPanelOrder) {
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  ppd_group_t* security = nullptr;
  for (int i = 0; i < ppd->num_groups; ++i) {
    if (std::string(ppd->groups[i].name) == "Security") {
      security = &ppd->groups[i];
    }
  }
  ASSERT_NE(security, nullptr);
  std::vector<std::string> order;
  for (int i = 0; i < security->num_options; ++i) {
    order.emplace_back(security->options[i].keyword);
  }
  EXPECT_EQ(order, (std::vector<std::string>{
                       "WaitMode", "QVSecureID", "QVSecurePassword", "QVBoxFileName", "QVBoxNumber",
                       "QVAuthentication", "QVUserName", "QVUserPassword", "QVSectionManagement",
                       "QVSectionName", "QVSectionPassword", "QVAdvancedSecurity"}));
  const struct {
    const char* option;
    ppd_cptype_t type;
  } entries[] = {
      {"QVSecureID", PPD_CUSTOM_STRING},    {"QVSecurePassword", PPD_CUSTOM_PASSWORD},
      {"QVBoxFileName", PPD_CUSTOM_STRING}, {"QVBoxNumber", PPD_CUSTOM_STRING},
      {"QVUserName", PPD_CUSTOM_STRING},    {"QVUserPassword", PPD_CUSTOM_PASSWORD},
      {"QVSectionName", PPD_CUSTOM_STRING}, {"QVSectionPassword", PPD_CUSTOM_PASSWORD},
  };
  for (const auto& entry : entries) {
    ppd_option_t* option = ppdFindOption(ppd.get(), entry.option);
    ASSERT_NE(option, nullptr) << entry.option;
    EXPECT_EQ(std::string(option->defchoice), "None") << entry.option;
    EXPECT_EQ(ChoiceKeywords(option), (std::vector<std::string>{"None", "Custom"})) << entry.option;
    ppd_coption_t* custom = ppdFindCustomOption(ppd.get(), entry.option);
    ASSERT_NE(custom, nullptr) << entry.option;
    ASSERT_EQ(cupsArrayCount(custom->params), 1) << entry.option;
    EXPECT_EQ(ppdFirstCustomParam(custom)->type, entry.type) << entry.option;
  }
}

struct ConstraintCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> marks;
  bool conflicts;
};

void PrintTo(const ConstraintCase& c, std::ostream* os) {
  *os << c.name;
}

// Marks choices on top of the defaults and asks libcups whether they conflict.
class SamplePPDConstraints : public testing::TestWithParam<ConstraintCase> {};

TEST_P(SamplePPDConstraints, ConflictAsAFinisherWould) {
  PPDHandle ppd = OpenSamplePPD();
  ASSERT_NE(ppd, nullptr);
  ppdMarkDefaults(ppd.get());
  for (const auto& [option, choice] : GetParam().marks) {
    ASSERT_NE(ppdFindChoice(ppdFindOption(ppd.get(), option), choice), nullptr)
        << option << " " << choice;
    ppdMarkOption(ppd.get(), option, choice);
  }
  EXPECT_EQ(ppdConflicts(ppd.get()) > 0, GetParam().conflicts);
}

INSTANTIATE_TEST_SUITE_P(
    SamplePPD, SamplePPDConstraints,
    testing::Values(
        ConstraintCase{"Defaults", {}, false},
        ConstraintCase{
            "StapleOnPlainA4", {{"Staple", "DualLeft"}, {"OutputBin", "Finisher1"}}, false},
        ConstraintCase{
            "StapleTransparency", {{"Staple", "TopLeft"}, {"MediaType", "Transparency"}}, true},
        ConstraintCase{"PunchEnvelopeMedia", {{"Punch", "2Hole"}, {"MediaType", "Envelope"}}, true},
        ConstraintCase{"PunchEnvelopeSize", {{"Punch", "4Hole"}, {"PageSize", "EnvDL"}}, true},
        ConstraintCase{
            "NoStapleOnTransparency", {{"Staple", "None"}, {"MediaType", "Transparency"}}, false},
        ConstraintCase{"FoldA5", {{"Fold", "HalfFold"}, {"PageSize", "A5"}}, true},
        ConstraintCase{"FoldA3", {{"Fold", "ZFold"}, {"PageSize", "A3"}}, false},
        ConstraintCase{"FaceUpStaple", {{"OutputBin", "FaceUp"}, {"Staple", "TopRight"}}, true},
        ConstraintCase{
            "DuplexLabels", {{"Duplex", "DuplexNoTumble"}, {"MediaType", "Labels"}}, true},
        ConstraintCase{
            "ShortEdgePostcard", {{"Duplex", "DuplexTumble"}, {"PageSize", "Postcard"}}, true},
        ConstraintCase{"BookletOneSided", {{"Combination", "Booklet"}}, true},
        ConstraintCase{
            "BookletTwoSided", {{"Combination", "Booklet"}, {"Duplex", "DuplexTumble"}}, false},
        ConstraintCase{"InterleavePlain", {{"TransparencyInterleave", "Blank"}}, true},
        ConstraintCase{"InterleaveTransparency",
                       {{"TransparencyInterleave", "Printed"}, {"MediaType", "Transparency"}},
                       false},
        ConstraintCase{"InterleaveTrayWithoutInterleave", {{"OHPOpTray", "Tray2"}}, true},
        ConstraintCase{"ProofModeUncollated", {{"WaitMode", "proofmode"}}, true},
        ConstraintCase{
            "ProofModeCollated", {{"WaitMode", "proofmode"}, {"QVCollate", "True"}}, false},
        ConstraintCase{"SecureIDPrintingNormally", {{"QVSecureID", "Custom"}}, true},
        ConstraintCase{
            "SecureIDSecurePrint", {{"QVSecureID", "Custom"}, {"WaitMode", "secure"}}, false},
        ConstraintCase{
            "BoxNumberSecurePrint", {{"QVBoxNumber", "Custom"}, {"WaitMode", "secure"}}, true},
        ConstraintCase{"BoxNumberStoreAndPrint",
                       {{"QVBoxNumber", "Custom"}, {"WaitMode", "storeprint"}},
                       false},
        ConstraintCase{"UserPasswordWithoutAuthentication", {{"QVUserPassword", "Custom"}}, true},
        ConstraintCase{"UserPasswordWithAuthentication",
                       {{"QVUserPassword", "Custom"}, {"QVAuthentication", "True"}},
                       false},
        ConstraintCase{"SectionNameWithoutManagement", {{"QVSectionName", "Custom"}}, true}),
    [](const testing::TestParamInfo<ConstraintCase>& info) { return info.param.name; });

}  // namespace
