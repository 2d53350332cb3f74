// Job options on their two ways to a filter: as the text lp's -o reads with
// cupsParseOptions, and as the IPP attributes of a Create-Job request. Either
// way every value must arrive whole and exact, one option each.

#include "tools/dialog-session/job-submission.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qv::session::JobOptions;

// Values that break naive quoting: every separator cupsParseOptions knows,
// quotes, backslashes, braces, commas, an empty value and non-ASCII text.
const std::vector<std::pair<std::string, std::string>> kAwkwardOptions = {
    {"Staple", "TopLeft"},
    {"talverin.test.blank", "Q3 report"},
    {"talverin.test.comma", "a,b,c"},
    {"talverin.test.quotes", "say \"hi\" and 'bye'"},
    {"talverin.test.backslash", "back\\slash\\"},
    {"talverin.test.vt", "one\vtwo=2"},
    {"talverin.test.ff", "one\ftwo=2"},
    {"talverin.test.lines", "one\ntwo=2\r\nthree"},
    {"talverin.test.tab", "one\ttwo"},
    {"talverin.test.brace", "{a=b}"},
    {"talverin.test.open", "{unbalanced"},
    {"talverin.test.empty", ""},
    {"talverin.test.utf8", "Zo\xC3\xAB M\xC3\xA4rz"},
    {"QVDuplex", "True"},
    {"talverin.test.digits", "0012"},
};

// The options of a list.
void AddAll(JobOptions& options, const std::vector<std::pair<std::string, std::string>>& list) {
  for (const auto& [name, value] : list) {
    options.add(name, value);
  }
}

// The text reads back through cupsParseOptions as exactly the same options.
TEST(JobOptionsText, ReadsBackThroughCupsParseOptions) {
  JobOptions options;
  AddAll(options, kAwkwardOptions);
  const std::string text = qv::session::OptionsText(options);

  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &parsed);
  EXPECT_EQ(count, static_cast<int>(kAwkwardOptions.size())) << text;
  for (const auto& [name, value] : kAwkwardOptions) {
    const char* read = cupsGetOption(name.c_str(), count, parsed);
    EXPECT_EQ(read != nullptr ? std::string(read) : "<missing>", value) << name << " in " << text;
  }
  cupsFreeOptions(count, parsed);
}

// Plain values go unquoted; the rest between double quotes.
TEST(JobOptionsText, QuotesOnlyWhereNeeded) {
  const struct {
    std::string value;
    std::string text;
  } cases[] = {
      {"single", "n=single"},
      {"a,b", "n=a,b"},
      {"Q3 report", "n=\"Q3 report\""},
      {"say \"hi\"", "n=\"say \\\"hi\\\"\""},
      {"back\\slash", "n=\"back\\\\slash\""},
      {"it's", "n=\"it's\""},
      {"a\vb", "n=\"a\vb\""},
      {"", "n=\"\""},
      {"{a=b}", "n=\"{a=b}\""},
  };
  for (const auto& c : cases) {
    JobOptions options;
    options.add("n", c.value);
    EXPECT_EQ(qv::session::OptionsText(options), c.text);
  }
}

// The Create-Job attributes: one exact text value per driver option, IPP's
// own syntax for IPP's own names.
TEST(JobAttributes, DriverOptionsTravelAsOneExactValue) {
  JobOptions options;
  AddAll(options, kAwkwardOptions);
  options.add("copies", "2");
  options.add("number-up", "2");
  options.add("page-border", "single");
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  qv::session::AddJobAttributes(request, options);

  for (const auto& [name, value] : kAwkwardOptions) {
    ipp_attribute_t* attribute = ippFindAttribute(request, name.c_str(), IPP_TAG_ZERO);
    ASSERT_NE(attribute, nullptr) << name;
    EXPECT_EQ(ippGetGroupTag(attribute), IPP_TAG_JOB) << name;
    EXPECT_EQ(ippGetValueTag(attribute), IPP_TAG_TEXT) << name;
    EXPECT_EQ(ippGetCount(attribute), 1) << name;
    const char* held = ippGetString(attribute, 0, nullptr);
    EXPECT_EQ(held != nullptr ? std::string(held) : "<none>", value) << name;
  }
  const struct {
    const char* name;
    ipp_tag_t tag;
  } ipp[] = {{"copies", IPP_TAG_INTEGER}, {"number-up", IPP_TAG_INTEGER}};
  for (const auto& c : ipp) {
    ipp_attribute_t* attribute = ippFindAttribute(request, c.name, IPP_TAG_ZERO);
    ASSERT_NE(attribute, nullptr) << c.name;
    EXPECT_EQ(ippGetValueTag(attribute), c.tag) << c.name;
    EXPECT_EQ(ippGetInteger(attribute, 0), 2) << c.name;
  }
  EXPECT_NE(ippFindAttribute(request, "page-border", IPP_TAG_ZERO), nullptr);
  ippDelete(request);
}

// Names the scheduler could not hand on as "name=value" words.
TEST(JobOptionNames, RefusesNamesThatBreakTheOptionWords) {
  for (const char* bad : {"", "two words", "a=b", "say\"", "it's", "back\\", "tab\t", "del\x7f"}) {
    EXPECT_FALSE(qv::session::IsJobOptionName(bad)) << bad;
  }
  for (const char* good :
       {"Staple", "talverin.printers.770.secureName", "com.apple.print.JobInfo.PMJobName"}) {
    EXPECT_TRUE(qv::session::IsJobOptionName(good)) << good;
  }
}

}  // namespace
