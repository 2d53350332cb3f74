// Border rectangles of several-up pages moved inside their cells.

#include "filter/border-adjust.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "filter/pjl.h"

namespace {

// Runs `lines` through the adjustment with the given switch and returns them.
std::vector<std::string> Adjust(bool enabled, const std::vector<std::string>& lines) {
  // One state serves the whole list, because a scaling line changes how later border lines are
  // rewritten. Giving each line a fresh state would break the cases where the scale carries over.
  qv::BorderState state;
  state.enabled = enabled;
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    // Starts zeroed for each line, so nothing of a longer earlier line is left behind. The copy
    // below has no length check: a test line must fit in kLineBufferSize.
    char buffer[qv::kLineBufferSize] = {};
    std::memcpy(buffer, line.data(), line.size());
    std::size_t length = line.size();
    // Text and length are both rewritten in place, and a line may grow: the 18 bytes of "10 20 30
    // 40 ESPrs\n" become 31.
    qv::BorderAdjustLine(state, buffer, &length);
    // Built from the returned length rather than up to a zero byte, so embedded zeros and added
    // bytes both show in the comparison.
    result.emplace_back(buffer, length);
  }
  return result;
}

// `expected` holds one entry for each of `lines`, including those that pass unchanged, since
// Adjust returns a result per input line.
struct BorderCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const BorderCase& c, std::ostream* os) {
  *os << c.name;
}

class BorderAdjustTest : public testing::TestWithParam<BorderCase> {};

TEST_P(BorderAdjustTest, RewritesOnlyBorderLines) {
  EXPECT_EQ(Adjust(true, GetParam().lines), GetParam().expected);
}

// The inset is the reciprocal of the scale in force: x and y grow by it, width and height shrink
// by twice as much. At 0.5 it is 2, so 10 20 30 40 becomes 12 22 26 36; at 0.707 it is about 1.41,
// so 18 becomes 19.41 and 576 becomes 573.17. A small rectangle may turn negative, as 1 - 2 * 4 =
// -7 at 0.25. The case names become test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, BorderAdjustTest,
    testing::Values(
        BorderCase{"UnitScale", {"10 20 30 40 ESPrs\n"}, {"11.00 21.00 28.00 38.00 ESPrs\r\n"}},
        BorderCase{"CrEnding", {"10 20 30 40 ESPrs\r"}, {"11.00 21.00 28.00 38.00 ESPrs\r\n"}},
        BorderCase{"HalfScale",
                   {"0 0 translate 0.5 0.5 scale\n", "10 20 30 40 ESPrs\n"},
                   {"0 0 translate 0.5 0.5 scale\n", "12.00 22.00 26.00 36.00 ESPrs\r\n"}},
        BorderCase{"ScaleCarriesOverPages",
                   {"306 0 translate 0.25 0.25 scale\n", "1 1 1 1 ESPrs\n", "showpage\n",
                    "0 0 0 0 ESPrs\n", "1.5 2.25 100 50 ESPrs\n"},
                   {"306 0 translate 0.25 0.25 scale\n", "5.00 5.00 -7.00 -7.00 ESPrs\r\n",
                    "showpage\n", "0 0 0 0 ESPrs\n", "5.50 6.25 92.00 42.00 ESPrs\r\n"}},
        BorderCase{
            "PstopsStyleScale",
            {"gsave\n", "0.0 421.0 translate 0.707 0.707 scale\n", "18.0 36.0 576.0 720.0 ESPrs\n"},
            {"gsave\n", "0.0 421.0 translate 0.707 0.707 scale\n",
             "19.41 37.41 573.17 717.17 ESPrs\r\n"}},
        BorderCase{"ZeroWidthOrHeight",
                   {"10 20 0 40 ESPrs\n", "10 20 30 0 ESPrs\n"},
                   {"10 20 0 40 ESPrs\n", "10 20 30 0 ESPrs\n"}},
        BorderCase{"FewerThanFourNumbers", {"10 20 30 ESPrs\n"}, {"10 20 30 ESPrs\n"}},
        BorderCase{"NotFollowedByLineEnd",
                   {"10 20 30 40 ESPrs stroke\n", "10 20 30 40 ESPrs"},
                   {"10 20 30 40 ESPrs stroke\n", "10 20 30 40 ESPrs"}},
        BorderCase{
            "MalformedScalingLineKeepsScale",
            {"0 0 translate 0.5 0.5 scale\n", "gsave translate 2 2 scale\n", "10 20 30 40 ESPrs\n"},
            {"0 0 translate 0.5 0.5 scale\n", "gsave translate 2 2 scale\n",
             "12.00 22.00 26.00 36.00 ESPrs\r\n"}},
        BorderCase{"ZeroScaleKeepsScale",
                   {"0 0 translate 0 0 scale\n", "10 20 30 40 ESPrs\n"},
                   {"0 0 translate 0 0 scale\n", "11.00 21.00 28.00 38.00 ESPrs\r\n"}},
        // Only a line that is exactly four numbers, the name and the line end
        // is a border call; every other line keeps every byte.
        BorderCase{"OtherOperatorBeforeTheCall",
                   {"10 20 30 40 rectstroke 50 60 70 80 ESPrs\n"},
                   {"10 20 30 40 rectstroke 50 60 70 80 ESPrs\n"}},
        BorderCase{"MoreThanFourNumbers", {"1 2 3 4 5 6 ESPrs\n"}, {"1 2 3 4 5 6 ESPrs\n"}},
        BorderCase{"NumberRunningIntoText",
                   {"10 20 30 40x ESPrs\n", "10 20 30 40ESPrs\n", "10 20 30 4e ESPrs\n"},
                   {"10 20 30 40x ESPrs\n", "10 20 30 40ESPrs\n", "10 20 30 4e ESPrs\n"}},
        BorderCase{"NumberOutOfRange",
                   {"1e39 20 30 40 ESPrs\n", "nan 20 30 40 ESPrs\n"},
                   {"1e39 20 30 40 ESPrs\n", "nan 20 30 40 ESPrs\n"}},
        BorderCase{"BlanksAndTabsBetweenNumbers",
                   {"  10\t20  30 40\tESPrs\r\n"},
                   {"11.00 21.00 28.00 38.00 ESPrs\r\n"}},
        BorderCase{"ScaleWithInfiniteReciprocal",
                   {"0 0 translate 1e-39 1e-39 scale\n", "10 20 30 40 ESPrs\n"},
                   {"0 0 translate 1e-39 1e-39 scale\n", "10 20 30 40 ESPrs\n"}}),
    [](const testing::TestParamInfo<BorderCase>& info) { return info.param.name; });

// 3e38 is close to the largest float, about 3.4e38. At scale 1 the inset vanishes in rounding and
// the line is still rewritten; after the 1e-38 scale, 3e38 + 1e38 overflows.
TEST(BorderAdjust, HugeNumbersStayFiniteAndInTheLineBuffer) {
  const std::vector<std::string> lines =
      Adjust(true, {"3e38 -3e38 3e38 3e38 ESPrs\n", "0 0 translate 1e-38 1 scale\n",
                    "3e38 -3e38 3e38 3e38 ESPrs\n"});
  // Two decimals turn 3e38 into 42 characters, so four such numbers make a line of about 180
  // bytes.
  EXPECT_LT(lines[0].size(), qv::kLineBufferSize);
  EXPECT_TRUE(lines[0].ends_with(" ESPrs\r\n")) << lines[0];
  // Moved by 1e38, the rectangle would leave the numbers: the line stays.
  EXPECT_EQ(lines[2], "3e38 -3e38 3e38 3e38 ESPrs\n");
}

TEST(BorderAdjust, ZeroByteInABorderLineKeepsIt) {
  // An array, because a string built from a plain pointer would end at "10 20". The size less one
  // drops only the literal's closing zero.
  constexpr char kBytes[] = "10 20\0 30 40 ESPrs\n";
  const std::string line(kBytes, sizeof(kBytes) - 1);
  EXPECT_EQ(Adjust(true, {line}), std::vector<std::string>{line});
}

TEST(BorderAdjust, SwitchedOffPassesEverything) {
  const std::vector<std::string> lines = {"0 0 translate 0.5 0.5 scale\n", "10 20 30 40 ESPrs\n"};
  EXPECT_EQ(Adjust(false, lines), lines);
}

// "true" counts in either case, while "1" does not switch the adjustment on.
TEST(BorderAdjust, SwitchFollowsTheBorderOption) {
  const struct {
    const char* value;
    bool enabled;
  } cases[] = {{"true", true}, {"TRUE", true}, {"false", false}, {"1", false}};
  for (const auto& c : cases) {
    cups_option_t* options = nullptr;
    const int count =
        cupsAddOption("com.apple.print.PrintSettings.PMBorder..b.", c.value, 0, &options);
    // Read before the options are freed below. The checks are EXPECT, not ASSERT, so a failure
    // still reaches cupsFreeOptions.
    const qv::BorderState state = qv::BorderStateForJob(count, options);
    EXPECT_EQ(state.enabled, c.enabled) << c.value;
    // The scale before any scaling line; the UnitScale case depends on it for its inset of 1.
    EXPECT_EQ(state.scale, 1.0f);
    cupsFreeOptions(count, options);
  }
  // Without the option the adjustment stays off, and an empty list may be a null pointer.
  EXPECT_FALSE(qv::BorderStateForJob(0, nullptr).enabled);
}

}  // namespace
