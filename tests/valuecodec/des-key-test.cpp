// Tests of the key lookup (GetDesKey) and the key arrangement (KeyDecode).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/valuecodec/des-test-support.h"
#include "valuecodec/des.h"

namespace {

// Three groups; group 5 has rows 0, 3 and -2; group -7 has no row 0.
const char kTable[] =
    "key 5 0 5000000000000000\n"
    "key 5 3 5300000000000000\n"
    "key 5 -2 52ff000000000000\n"
    "key 9 0 9000000000000000\n"
    "key 9 4 9400000000000000\n"
    "key -7 1 7100000000000000\n"
    "key -7 3 7300000000000000\n"
    "fallback ffffffffffffffff\n"
    "arrangement 0 1 2 3 4 5 6 7\n"
    "selector 5 3\n";

// A selector and the first key byte of the row it must select.
struct LookupCase {
  // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  std::int32_t g;
  std::int32_t s;
  // One byte is enough to tell the rows apart: each key in kTable starts with a different byte,
  // and 0xFF starts the fallback key alone.
  unsigned char firstKeyByte;
};

// Names the case in test output.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

// A second selector of 0 falls back to the group's first row, so (-7, 0) gives 0x71 from row 1.
// Another missing second selector gives the fallback key, even where a different group has that
// row: (5, 4) must not reach 0x94 in group 9.
const LookupCase kLookupCases[] = {
    {"GroupFirstRow", 5, 0, 0x50},
    {"GroupRow", 5, 3, 0x53},
    {"NegativeSecondSelector", 5, -2, 0x52},
    {"LaterGroupFirstRow", 9, 0, 0x90},
    {"LaterGroupRow", 9, 4, 0x94},
    {"SecondSelectorOfAnotherGroup", 9, 3, 0xFF},
    {"SecondSelectorNotInGroup", 5, 4, 0xFF},
    {"GroupWithoutRowZeroTakesItsFirstRow", -7, 0, 0x71},
    {"NegativeGroupRow", -7, 3, 0x73},
    {"UnknownGroup", 6, 0, 0xFF},
    {"UnknownGroupAndRow", 6, 3, 0xFF},
    {"EndRowSelector", -1, 0, 0xFF},
};

class KeyLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(KeyLookupTest, SelectsTheRow) {
  const qv::KeyConfig config = ConfigFromText(kTable);
  const qv::DesKeyRow& row = GetDesKey(config, GetParam().g, GetParam().s);
  EXPECT_EQ(row.key[0], GetParam().firstKeyByte);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyLookupTest, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyLookupTest, EmptyTableAlwaysGivesTheFallbackKey) {
  const qv::KeyConfig config =
      ConfigFromText("fallback 0102030405060708\narrangement 0 1 2 3 4 5 6 7\nselector 1 1\n");
  // Byte 7 is 0x08 in this fallback key. With no "key" statement the end row is the whole table,
  // so even the configured selector (1, 1) ends there.
  EXPECT_EQ(GetDesKey(config, 0, 0).key[7], 0x08);
  EXPECT_EQ(GetDesKey(config, 1, 1).key[7], 0x08);
}

TEST(KeyDecodeTest, MovesWholeBytesByTheArrangement) {
  const qv::KeyConfig config = ConfigFromText(
      "key 1 0 0123456789abcdef\n"
      "fallback 0000000000000000\n"
      "arrangement 3 0 6 1 7 4 2 5\n"
      "selector 1 0\n");
  const qv::DesKeyNibbles key = KeyDecode(config, GetDesKey(config, 1, 0));
  // Entry i of the arrangement names the source byte for place i: 3 puts 67 first, 0 puts 01
  // second, 6 puts CD third. The opposite reading, source byte i moved to place arrangement[i],
  // would start with 23, so this order tells the two apart.
  EXPECT_EQ(key, NibblesFromHex("6701CD23EF8945AB"));

  const qv::KeyConfig identity = ConfigFromText(
      "key 1 0 0123456789abcdef\n"
      "fallback 0000000000000000\n"
      "arrangement 0 1 2 3 4 5 6 7\n"
      "selector 1 0\n");
  // With the bytes left in place, this checks the split alone: the high half of a byte comes
  // before its low half.
  EXPECT_EQ(KeyDecode(identity, GetDesKey(identity, 1, 0)), NibblesFromHex("0123456789ABCDEF"));
}

}  // namespace
