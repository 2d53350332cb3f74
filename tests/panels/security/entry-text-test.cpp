// The security panel's entry table, its character filters, and the width and
// Form C of entry texts.

#include "panels/security/entry-text.h"

#include <gtest/gtest.h>

#include <string>

#include "panels/security/edit-info-table.h"
#include "panels/security/entry-filters.h"

namespace {

// Drives the panel's entry functions with tables of inputs and expected answers, each loop
// labelling its case through SCOPED_TRACE so that a failure names its row. The three keys below
// stand for three entry types: the box file name for type 0, the secure name for type 1 and the
// box number for type 3. The type ties the tests together, since the filter expected for a key
// follows from the type the first test expects of it. The later tests need no key: they cover
// reading surrogate pairs, counting width and composing to Form C.
constexpr const char* kSecureName = "talverin.printers.770.secureName";
constexpr const char* kBoxFileName = "talverin.printers.770.boxFileName";
constexpr const char* kBoxNumber = "talverin.printers.770.boxNumber";

struct EntryRowCase {
  const char* key;
  std::int32_t type;
  std::int32_t maxLength;
  bool password;
  bool required;
};

// Kept beside the behaviour tests for what they do not reach: the neutral
// answers for keys outside the table and for no key, the end row, and the
// widths and types of the entries whose limits no behaviour test reaches (the
// secure-print password, the section name and password), which QVFilter applies to the
// values typed into a print dialog's custom options as well.
TEST(EditInfTableTest, AccessorsAnswerEachEntryAndNeutralValuesForOtherKeys) {
  // The first eight keys are entries; the last three get the neutral answer of type 0, limit 0 and
  // both flags false. Type 0 alone does not mark an unknown key, because boxFileName and userName
  // have it too; among these rows only the limit of 0 does.
  const EntryRowCase cases[] = {
      {"talverin.printers.770.secureName", 1, 8, false, true},
      {"talverin.printers.770.secureKey", 1, 8, true, false},
      {"talverin.printers.770.boxFileName", 0, 30, false, false},
      {"talverin.printers.770.boxNumber", 3, 9, false, true},
      {"talverin.printers.770.userName", 0, 64, false, true},
      {"talverin.printers.770.userKey", 1, 32, true, false},
      {"talverin.printers.770.sectionName", 1, 8, false, true},
      {"talverin.printers.770.sectionKey", 1, 8, true, false},
      {"WaitMode", 0, 0, false, false},
      {"talverin.printers.770.loginName", 0, 0, false, false},
      {nullptr, 0, 0, false, false},
  };
  for (const EntryRowCase& entry : cases) {
    SCOPED_TRACE(entry.key != nullptr ? entry.key : "(none)");
    EXPECT_EQ(GetEditTextType(entry.key), entry.type);
    EXPECT_EQ(GetEditTextMaxLength(entry.key), entry.maxLength);
    EXPECT_EQ(IsEditTextPassword(entry.key), entry.password);
    EXPECT_EQ(IsEditTextRequired(entry.key), entry.required);
  }
  // The end row sits right after the eight entries, so this index must move when an entry is added
  // or removed.
  EXPECT_EQ(myEditInfTable[8].key, nullptr);
}

struct FilterCase {
  char32_t c;
  bool wide;
  bool ascii;
  bool alphaNumeric;
  bool numeric;
};

// In these rows the filters nest: what the numeric one allows the alphanumeric one allows too,
// then the ASCII one, then the wide one.
TEST(EntryFiltersTest, EachTypeAllowsItsCharacters) {
  // The quote, plus and caret are refused even by the wide filter. Control characters and a lone
  // surrogate pass the wide one only, and so does 0xFF10, a fullwidth digit: the numeric filter
  // takes ASCII digits alone.
  const FilterCase cases[] = {
      {U'7', true, true, true, true},      {U'Q', true, true, true, false},
      {U'q', true, true, true, false},     {U' ', true, true, false, false},
      {U'~', true, true, false, false},    {U'-', true, true, false, false},
      {U'"', false, false, false, false},  {U'+', false, false, false, false},
      {U'^', false, false, false, false},  {0x7F, true, false, false, false},
      {0x1F, true, false, false, false},   {0xE9, true, false, false, false},
      {0x30AB, true, false, false, false}, {0x20000, true, false, false, false},
      {0xD800, true, false, false, false}, {0xFF10, true, false, false, false},
  };
  for (const FilterCase& entry : cases) {
    SCOPED_TRACE(static_cast<unsigned>(entry.c));
    EXPECT_EQ(WideCharKeyFilter(entry.c), entry.wide);
    EXPECT_EQ(AsciiKeyFilter(entry.c), entry.ascii);
    EXPECT_EQ(AlphaNumericKeyFilter(entry.c), entry.alphaNumeric);
    EXPECT_EQ(NumericKeyFilter(entry.c), entry.numeric);
    // With a key, the answer must equal that of the filter for the key's type: type 0 wide, type 1
    // ASCII, type 3 numeric.
    EXPECT_EQ(FilterEditTextInputKey(kBoxFileName, entry.c), entry.wide);
    EXPECT_EQ(FilterEditTextInputKey(kSecureName, entry.c), entry.ascii);
    EXPECT_EQ(FilterEditTextInputKey(kBoxNumber, entry.c), entry.numeric);
    // An unknown key is filtered like type 0, so it still refuses the three characters above.
    EXPECT_EQ(FilterEditTextInputKey("not-an-entry", entry.c), entry.wide);
  }
}

struct CheckCase {
  const char* name;
  std::u16string text;
  const char* key;
  std::u16string kept;
};

TEST(EntryFiltersTest, CheckUniCharStringKeepsTheAllowedCharactersInOrder) {
  // A pair is judged as one character: U+20000 is not ASCII, so both its units go and "ab" is
  // left. The zero-character row passes its length of 5, as the literal alone would end at "ab"
  // and never test the stop. The "2" stands in a literal of its own because it would otherwise be
  // read as a further digit of the \xD800 escape.
  const CheckCase cases[] = {
      {"ascii", u"a+b\"c^d", kSecureName, u"abcd"},
      {"kana out of an ASCII entry", u"ab\u30ABc", kSecureName, u"abc"},
      {"digits", u"1a2 3\uFF14", kBoxNumber, u"123"},
      {"wide keeps all but three", u"\u00E9+\u30AB \U00020000", kBoxFileName,
       u"\u00E9\u30AB \U00020000"},
      {"surrogate pair out whole", u"a\U00020000b", kSecureName, u"ab"},
      {"unpaired surrogate kept by type 0", u"a\xD800z", kBoxFileName, u"a\xD800z"},
      {"unpaired surrogate out of type 1", u"a\xDC00z", kSecureName, u"az"},
      {"unpaired surrogate out of type 3",
       u"1\xD800"
       u"2",
       kBoxNumber, u"12"},
      {"stops at a zero character", std::u16string(u"ab\0cd", 5), kBoxFileName, u"ab"},
      {"everything filtered", u"+++", kBoxFileName, u""},
  };
  for (const CheckCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    const std::optional<std::u16string> kept =
        CheckUniCharString(entry.text.data(), entry.text.size(), entry.key);
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, entry.kept);
  }
  // No input gives no value, unlike the "everything filtered" row, where text was given and an
  // empty string comes back. A null pointer counts as no input even with a length of 3.
  EXPECT_FALSE(CheckUniCharString(u"", 0, kBoxFileName).has_value());
  EXPECT_FALSE(CheckUniCharString(nullptr, 3, kBoxFileName).has_value());
}

TEST(EntryTextTest, UCFindComposedCharAtIndexReadsPairsAsOneCharacter) {
  // Six units: "a" at 0, the pair D842 DF9F at 1 and 2, a high surrogate at 3, "z" at 4 and a low
  // surrogate at 5.
  const std::u16string text = u"a\U00020B9F\xD800z\xDC00";
  std::size_t next = 0;
  EXPECT_EQ(UCFindComposedCharAtIndex(text.data(), text.size(), 0, &next), U'a');
  EXPECT_EQ(next, 1u);
  EXPECT_EQ(UCFindComposedCharAtIndex(text.data(), text.size(), 1, &next), 0x20B9Fu);
  EXPECT_EQ(next, 3u);
  // The unit after this high surrogate is "z", so no pair forms and next moves by one unit, not
  // two.
  EXPECT_EQ(UCFindComposedCharAtIndex(text.data(), text.size(), 3, &next), 0xD800u);
  EXPECT_EQ(next, 4u);
  EXPECT_EQ(UCFindComposedCharAtIndex(text.data(), text.size(), 5, &next), 0xDC00u);
  EXPECT_EQ(next, 6u);
  // A high surrogate as the last unit is a character of its own.
  EXPECT_EQ(UCFindComposedCharAtIndex(text.data(), 2, 1, &next), 0xD842u);
  EXPECT_EQ(next, 2u);
  // Reading at the end gives 0 and leaves next at the size, never beyond it.
  EXPECT_EQ(UCFindComposedCharAtIndex(text.data(), text.size(), 6, &next), 0u);
  EXPECT_EQ(next, text.size());
}

// The edges of the fixed ranges: first and last code point counted 2, the
// neighbours outside them 1, and characters Unicode made wide later stay 1.
TEST(EntryTextTest, WideRangesHaveExactEdges) {
  // The ranges have holes that must not be merged away: 0x1159 counts 2, 0x115A counts 1 and
  // 0x115F counts 2 again. Combining marks such as 0x0300 count 2 as well.
  const std::pair<char32_t, int> cases[] = {
      {0x00E9, 1},   {0x00A7, 1},  {0x0100, 1},  {0x0101, 2},  {0x0102, 1},  {0x02FF, 1},
      {0x0300, 2},   {0x036F, 2},  {0x0370, 1},  {0x0391, 2},  {0x03A2, 1},  {0x03C9, 2},
      {0x0400, 1},   {0x0401, 2},  {0x0410, 2},  {0x044F, 2},  {0x0450, 1},  {0x0451, 2},
      {0x10FF, 1},   {0x1100, 2},  {0x1159, 2},  {0x115A, 1},  {0x115F, 2},  {0x20AC, 1},
      {0x2E9A, 1},   {0x3000, 2},  {0x303E, 2},  {0x303F, 1},  {0x3040, 1},  {0x3041, 2},
      {0x3097, 1},   {0x3099, 2},  {0x4DB5, 2},  {0x4DB6, 1},  {0x4E00, 2},  {0x9FBB, 2},
      {0x9FBC, 1},   {0xAC00, 2},  {0xD7A3, 2},  {0xD7A4, 1},  {0xE000, 2},  {0xFA2D, 2},
      {0xFA2E, 1},   {0xFF01, 2},  {0xFF60, 2},  {0xFF61, 1},  {0xFF9F, 1},  {0xFFE0, 2},
      {0xFFE6, 2},   {0xFFE7, 1},  {0xFFFC, 1},  {0xFFFD, 2},  {0x1F600, 1}, {0x1FFFF, 1},
      {0x20000, 2},  {0x2FFFD, 2}, {0x2FFFE, 1}, {0x30000, 2}, {0x3FFFD, 2}, {0xE0100, 2},
      {0xE01EF, 2},  {0xE01F0, 1}, {0xF0000, 2}, {0xFFFFD, 2}, {0xFFFFE, 1}, {0x10FFFD, 2},
      {0x10FFFF, 1},
  };
  for (const auto& [c, width] : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(qv::IsEastAsianWideCharacter(c) ? 2 : 1, width);
  }
}

struct WidthCase {
  const char* name;
  std::u16string text;
  int width;
};

TEST(EntryTextTest, WidthCountsWideCharactersTwice) {
  // Width goes by character, not by unit: the ideograph and the emoji both take two units, yet
  // count 2 and 1. Nothing is composed first, so "e" with a combining acute is 1 + 2 = 3, where
  // the composed letter counts 1. In the last row the ideograph after the zero is left out, giving
  // 2.
  const WidthCase cases[] = {
      {"empty", u"", 0},
      {"ASCII", u"Report 7", 8},
      {"Latin-1", u"\u00E9t\u00E9", 3},
      {"Greek", u"\u03B1\u03B2\u03B3", 6},
      {"Cyrillic", u"\u0416\u0436", 4},
      {"kana and ideographs", u"\u30AB\u6F22", 4},
      {"halfwidth katakana", u"\uFF76\uFF85", 2},
      {"decomposed e acute", u"e\u0301", 3},
      {"supplementary ideograph", u"\U00020B9F", 2},
      {"supplementary emoji", u"\U0001F600", 1},
      {"unpaired surrogate", u"a\xD800", 2},
      {"stops at a zero character", std::u16string(u"ab\0\u6F22", 4), 2},
  };
  for (const WidthCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(CFStringGetEastAsianWidth(entry.text), entry.width);
  }
}

// Composing changes the width counted above: the decomposed e acute drops from 3 to 1, so a text
// should be measured in the form in which it is kept.
TEST(EntryTextTest, NormalizeComposesToFormC) {
  EXPECT_EQ(stringConvertNormalize(u"e\u0301t\u0065\u0301"), u"\u00E9t\u00E9");
  EXPECT_EQ(stringConvertNormalize(u"\u30AB\u3099"), u"\u30AC");
  EXPECT_EQ(stringConvertNormalize(u"plain"), u"plain");
  EXPECT_EQ(stringConvertNormalize(u""), u"");
  // No text stays no text, while the empty string above stays an empty string.
  EXPECT_FALSE(stringConvertNormalize(std::nullopt).has_value());
}

}  // namespace
