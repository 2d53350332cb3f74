// PPD option records: encodings of translation texts, the marked-choice prefix
// rule, media options without a marked choice, page sizes, keyword limits,
// clearing and title search.

#include "pdeframework/ppd/ppd-ui-option.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pdeframework/context/system-log.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;

// Replaces a PPD's LanguageEncoding for one test, as a host that keeps the
// PPD's own texts would report it; restores libcups' string before closing.
class ScopedLanguageEncoding {
 public:
  // Only the pointer is swapped, so the name must outlive this object; the string literals of the
  // case tables do.
  ScopedLanguageEncoding(ppd_file_t* ppd, const char* name)
      : ppd_(ppd), saved_(ppd->lang_encoding) {
    // The field is a plain char pointer, hence the cast. Nothing may write or free through it
    // while the literal is in place.
    ppd_->lang_encoding = const_cast<char*>(name);
  }
  // Runs before ppdClose because each scoped object is declared after its PPDFile, and locals are
  // destroyed in reverse order. Without this, libcups would try to free a string literal.
  ~ScopedLanguageEncoding() { ppd_->lang_encoding = saved_; }

 private:
  // Borrowed, not owned: the PPDFile of the test closes it.
  ppd_file_t* ppd_;
  char* saved_;
};

struct EncodingCase {
  const char* name;
  const char* languageEncoding;  // null: none
  qv::TextEncoding expected;
};

// Names match exactly and with case: UTF-8 and UTF8 both count, while utf-8 falls through to
// MacRoman like an unknown or absent name.
const EncodingCase kEncodingCases[] = {
    {"Latin1", "ISOLatin1", qv::TextEncoding::ISOLatin1},
    {"WindowsANSI", "WindowsANSI", qv::TextEncoding::WindowsLatin1},
    {"ShiftJIS", "JIS83-RKSJ", qv::TextEncoding::MacJapanese},
    {"UTF8Dash", "UTF-8", qv::TextEncoding::UTF8},
    {"UTF8", "UTF8", qv::TextEncoding::UTF8},
    {"LowerCaseIsNotUTF8", "utf-8", qv::TextEncoding::MacRoman},
    {"Unknown", "MacStandard", qv::TextEncoding::MacRoman},
    {"Absent", nullptr, qv::TextEncoding::MacRoman},
};

TEST(GetCFStringEncodingFromPPD, MapsLanguageEncodingExactly) {
  PPDFile ppd = OpenFixturePPD("marked-prefix.ppd");
  ASSERT_TRUE(ppd);
  for (const EncodingCase& test : kEncodingCases) {
    SCOPED_TRACE(test.name);
    ScopedLanguageEncoding scoped(ppd.get(), test.languageEncoding);
    // Starts as a value the MacRoman rows do not expect, so a call that left it unwritten would
    // fail them.
    qv::TextEncoding encoding = qv::TextEncoding::UTF8;
    GetCFStringEncodingFromPPD(ppd.get(), &encoding);
    EXPECT_EQ(encoding, test.expected);
  }
}

TEST(GetCFStringEncodingFromPPD, MacRomanWithoutPPD) {
  // Seeded with UTF8 so that the MacRoman below can only come from the call.
  qv::TextEncoding encoding = qv::TextEncoding::UTF8;
  GetCFStringEncodingFromPPD(nullptr, &encoding);
  EXPECT_EQ(encoding, qv::TextEncoding::MacRoman);
  GetCFStringEncodingFromPPD(nullptr, nullptr);  // no out place: nothing to do
}

struct RawTextCase {
  const char* name;
  const char* languageEncoding;
  const char* bytes;
  // No value means the bytes do not decode in that encoding.
  std::optional<std::string> alias;
};

// The same title is reached from different bytes: E9 under ISOLatin1 and 8E with no
// LanguageEncoding both end as C3 A9. The bytes that decode under ISOLatin1 are refused under
// UTF8, which shows that the encoding is chosen by the PPD and not by looking at the text.
const RawTextCase kRawTextCases[] = {
    {"Latin1", "ISOLatin1", "Caf\xe9", "Caf\xc3\xa9"},
    {"WindowsEuro", "WindowsANSI", "\x80 5", "\xe2\x82\xac 5"},
    {"MacRoman", nullptr, "Caf\x8e", "Caf\xc3\xa9"},
    {"ShiftJIS", "JIS83-RKSJ", "\x83\x65\x83\x58\x83\x67", "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88"},
    {"ShiftJISUndecodable", "JIS83-RKSJ", "\x85\xff", std::nullopt},
    {"UTF8", "UTF-8", "Caf\xc3\xa9", "Caf\xc3\xa9"},
    {"UTF8Malformed", "UTF8", "Caf\xe9", std::nullopt},
};

// A host may hand the PPD's texts as they are in the file: they decode in the
// LanguageEncoding, and a title that does not decode leaves its alias none
// while the record is still built.
TEST(SetupPPDUIOption, DecodesTitlesInTheLanguageEncoding) {
  PPDFile ppd = OpenFixturePPD("marked-prefix.ppd");
  ASSERT_TRUE(ppd);
  // This points into the open PPD itself, so the writes below change what SetupPPDUIOption reads
  // from it.
  ppd_option_t* option = ppdFindOption(ppd.get(), "BaseFirst");
  ASSERT_NE(option, nullptr);
  for (const RawTextCase& test : kRawTextCases) {
    SCOPED_TRACE(test.name);
    ScopedLanguageEncoding scoped(ppd.get(), test.languageEncoding);
    // The text fields are fixed arrays inside the libcups structs, so a new row must stay short
    // enough to fit with its terminator. Each pass overwrites the one before, and the PPD belongs
    // to this test alone, so nothing is put back.
    std::strcpy(option->choices[1].text, test.bytes);
    std::strcpy(option->text, test.bytes);

    PPDUIOption record;
    // True is expected for the undecodable rows too: a lost title costs only the alias, not the
    // record.
    ASSERT_TRUE(SetupPPDUIOption(&record, ppd.get(), "BaseFirst"));
    EXPECT_EQ(record.alias, test.alias);
    EXPECT_EQ(record.choices[1].alias, test.alias);
    // This choice keeps its own plain ASCII title, which reads the same in each encoding of the
    // table.
    EXPECT_EQ(record.choices[0].alias, "Letter");
    // The key comes from the choice keyword, not from the overwritten title, so it survives a
    // title that does not decode.
    EXPECT_EQ(record.choices[1].key, "LetterSmall");
  }
}

// libcups converts a JIS83-RKSJ PPD to UTF-8 and says so; keys stay as they
// are and the title without a character comes through empty.
TEST(SetupPPDUIOption, ReadsJapaneseTitlesAsLibcupsGivesThem) {
  PPDFile ppd = OpenFixturePPD("encoding-jis83.ppd");
  ASSERT_TRUE(ppd);
  std::unique_ptr<PPDUIOption> fold = CreatePPDUIOption(ppd.get(), "Fold");
  ASSERT_TRUE(fold);
  EXPECT_EQ(fold->keyword, "Fold");
  EXPECT_EQ(fold->alias, "\xe6\x8a\x98\xe3\x82\x8a");  // 折り
  ASSERT_EQ(fold->numChoices, 3);
  EXPECT_EQ(fold->choices[0].key, "None");
  EXPECT_EQ(fold->choices[0].alias, "\xe3\x81\xaa\xe3\x81\x97");  // なし
  EXPECT_EQ(fold->choices[2].key, "Broken");
  // Both forms of a missing title are accepted, so code that shows titles has to handle an alias
  // of none as well as an empty one.
  EXPECT_TRUE(!fold->choices[2].alias || fold->choices[2].alias->empty());
  EXPECT_EQ(fold->defIndex, 0);
  EXPECT_EQ(fold->conflicted, 0);
  for (const PPDUIChoice& choice : fold->choices) {
    // Each choice points back at its record, so the pointer holds only while the record stays at
    // that address.
    EXPECT_EQ(choice.owner, fold.get());
    // Paper records belong to PageSize; other options leave them null.
    EXPECT_FALSE(choice.paper);
  }
}

struct PrefixCase {
  const char* keyword;
  int curIndex;
};

// With LetterSmall marked, the last choice whose keyword begins the marked
// keyword is current: LetterSmall when it comes last, Letter when it does.
TEST(SetupPPDUIOption, MarkedChoiceByPrefixLastMatchWins) {
  PPDFile ppd = OpenFixturePPD("marked-prefix.ppd");
  ASSERT_TRUE(ppd);
  // Marks are set before any record is built, since a record takes its current choice at setup and
  // does not follow later marks by itself.
  ppdMarkOption(ppd.get(), "BaseFirst", "LetterSmall");
  ppdMarkOption(ppd.get(), "VariantFirst", "LetterSmall");
  // In BaseFirst, Letter at 0 and LetterSmall at 1 both begin the marked LetterSmall, so index 1
  // wins. In VariantFirst the order is turned round, and index 1 wins again, this time as the
  // shorter Letter.
  for (const PrefixCase& test : {PrefixCase{"BaseFirst", 1}, PrefixCase{"VariantFirst", 1}}) {
    SCOPED_TRACE(test.keyword);
    PPDUIOption record;
    EXPECT_TRUE(SetupPPDUIOption(&record, ppd.get(), test.keyword));
    EXPECT_EQ(record.curIndex, test.curIndex);
    // Both cases expect index 1, so only the key tells which choice was really taken.
    EXPECT_EQ(record.choices[static_cast<std::size_t>(record.curIndex)].key,
              std::string(test.keyword) == "BaseFirst" ? "LetterSmall" : "Letter");
  }
}

// Opening a PPD marks nothing, so with no ppdMarkOption or ppdMarkDefaults call the current index
// falls back to the default index. For an option outside the media group this still counts as
// success.
TEST(SetupPPDUIOption, UnmarkedOptionTakesTheDefault) {
  PPDFile ppd = OpenFixturePPD("marked-prefix.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption record;
  EXPECT_TRUE(SetupPPDUIOption(&record, ppd.get(), "VariantFirst"));
  EXPECT_EQ(record.defIndex, 1);
  EXPECT_EQ(record.curIndex, 1);
}

struct MediaCase {
  const char* keyword;
  int defIndex;
};

// The media options report false when nothing is marked, yet the record is
// complete with the default as current choice.
TEST(SetupPPDUIOption, MediaOptionsWithoutMarkedChoiceReportFalse) {
  // The defaults are deliberately left unmarked here; ppdMarkDefaults would turn the false results
  // into true ones.
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  for (const MediaCase& test :
       {MediaCase{"PageSize", 1}, MediaCase{"InputSlot", 0}, MediaCase{"PageRegion", 1}}) {
    SCOPED_TRACE(test.keyword);
    PPDUIOption record;
    // False therefore has two meanings: a filled record of a media option with no mark, or an
    // untouched record. A caller that needs to know which must look at the record.
    EXPECT_FALSE(SetupPPDUIOption(&record, ppd.get(), test.keyword));
    EXPECT_EQ(record.keyword, test.keyword);
    EXPECT_EQ(record.numChoices, 2);
    EXPECT_EQ(record.defIndex, test.defIndex);
    EXPECT_EQ(record.curIndex, test.defIndex);

    qv::LogCapture log;
    // Creation goes by the result alone, so the complete record is dropped, and the log line is
    // the same as for an option the PPD lacks.
    EXPECT_FALSE(CreatePPDUIOption(ppd.get(), test.keyword));
    EXPECT_TRUE(log.contains(std::string("keyword:") + test.keyword + " is NULL"));
  }
}

TEST(SetupPPDUIOption, UnmarkedPageSizeStillGetsPaperRecords) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption record;
  EXPECT_FALSE(SetupPPDUIOption(&record, ppd.get(), "PageSize"));
  ASSERT_TRUE(record.choices[0].paper);
  // Right and top are positions measured from the left and bottom edges, not margin widths. For A4
  // the right margin is 595 - 577 = 18, equal to the left one, and the top margin is 842 - 823 =
  // 19, equal to the bottom one.
  const PPDPaperRecord& a4 = *record.choices[0].paper;
  EXPECT_EQ(a4.width, 595);
  EXPECT_EQ(a4.length, 842);
  EXPECT_EQ(a4.left, 18);
  EXPECT_EQ(a4.bottom, 19);
  EXPECT_EQ(a4.right, 577);
  EXPECT_EQ(a4.top, 823);
  ASSERT_TRUE(record.choices[1].paper);
  EXPECT_EQ(record.choices[1].paper->width, 612);
}

TEST(SetupPPDUIOption, MarkedPageSizeReportsTrueWithPapers) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  // Marking the defaults gives PageSize a marked choice, which is what lets creation return a
  // record instead of null.
  ppdMarkDefaults(ppd.get());
  std::unique_ptr<PPDUIOption> record = CreatePPDUIOption(ppd.get(), "PageSize");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->curIndex, 1);
  ASSERT_TRUE(record->choices[1].paper);
  EXPECT_EQ(record->choices[1].paper->length, 792);
}

TEST(SetupPPDUIOption, DefaultNamingNoChoiceIsTheFirst) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption record;
  // True although nothing is marked, because Punch is not one of the media options. A default that
  // names none of the choices becomes index 0 rather than -1, so the index can be used directly.
  EXPECT_TRUE(SetupPPDUIOption(&record, ppd.get(), "Punch"));
  EXPECT_EQ(record.defIndex, 0);
  EXPECT_EQ(record.curIndex, 0);
}

// A missing option and an option without choices leave the record as it was.
TEST(SetupPPDUIOption, MissingOrEmptyOptionLeavesRecordUntouched) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  for (const char* keyword : {"Staple", "Empty"}) {
    SCOPED_TRACE(keyword);
    PPDUIOption record;
    // Values that setup would not produce, so that even a partial write before the failure shows.
    record.keyword = "before";
    record.defIndex = 7;
    EXPECT_FALSE(SetupPPDUIOption(&record, ppd.get(), keyword));
    EXPECT_EQ(record.keyword, "before");
    EXPECT_EQ(record.defIndex, 7);
    EXPECT_TRUE(record.choices.empty());

    qv::LogCapture log;
    EXPECT_FALSE(CreatePPDUIOption(ppd.get(), keyword));
    // The whole list is compared, so exactly one line per failed creation is allowed.
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{std::string("keyword:") + keyword + " is NULL"});
  }
  PPDUIOption record;
  EXPECT_FALSE(SetupPPDUIOption(&record, nullptr, "PageSize"));
  EXPECT_FALSE(SetupPPDUIOption(nullptr, ppd.get(), "PageSize"));
  EXPECT_FALSE(SetupPPDUIOption(&record, ppd.get(), nullptr));
}

TEST(SetupPPDPageSize, SizeCountDifferentFromChoicesAttachesNothing) {
  PPDFile ppd = OpenFixturePPD("page-size-count.ppd");
  ASSERT_TRUE(ppd);
  ppdMarkDefaults(ppd.get());
  PPDUIOption record;
  // The missing papers do not change this result; it depends on the marked choice, so true does
  // not promise that papers are attached.
  EXPECT_TRUE(SetupPPDUIOption(&record, ppd.get(), "PageSize"));
  ASSERT_EQ(record.numChoices, 2);
  EXPECT_FALSE(record.choices[0].paper);
  EXPECT_FALSE(record.choices[1].paper);
  // Called directly, the same mismatch is reported as false.
  EXPECT_FALSE(SetupPPDPageSize(&record, ppd.get()));
}

TEST(SetupPPDPageSize, OnlyForPageSizeAndReusesRecords) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption region;
  // The result is false here for lack of a mark and is ignored, since the record is filled all the
  // same. With two choices and two sizes the count would fit, so only the keyword can be the
  // ground for refusing below.
  SetupPPDUIOption(&region, ppd.get(), "PageRegion");  // two choices, two sizes
  EXPECT_FALSE(SetupPPDPageSize(&region, ppd.get()));
  EXPECT_FALSE(region.choices[0].paper);

  PPDUIOption sizes;
  SetupPPDUIOption(&sizes, ppd.get(), "PageSize");
  sizes.keyword = "pagesize";  // compared ignoring case
  // Kept to compare addresses: a second call must refresh the paper in place, so pointers to it
  // stay valid.
  const PPDPaperRecord* first = sizes.choices[0].paper.get();
  // Spoiled on purpose; only a real rewrite brings 595 back.
  sizes.choices[0].paper->width = 1;
  EXPECT_TRUE(SetupPPDPageSize(&sizes, ppd.get()));
  EXPECT_EQ(sizes.choices[0].paper.get(), first);
  EXPECT_EQ(sizes.choices[0].paper->width, 595);
}

// Keywords reach the PPD through a 41-byte buffer: 40 bytes are looked up
// (and, missing, logged), 41 bytes are refused without a log line.
TEST(CreatePPDUIOptionWithCFKey, KeywordLengthLimit) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  const std::string found = "K23456789012345678901234567890123456789";  // 39 bytes
  // With its terminator this fills the 41 bytes exactly. No such option exists in the PPD, so the
  // log line is the proof that the lookup took place.
  const std::string forty = found + "0";
  const std::string fortyOne = forty + "1";
  {
    qv::LogCapture log;
    std::unique_ptr<PPDUIOption> record = CreatePPDUIOptionWithCFKey(ppd.get(), &found);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->keyword, found);
    EXPECT_TRUE(log.messages().empty());
  }
  {
    qv::LogCapture log;
    EXPECT_FALSE(CreatePPDUIOptionWithCFKey(ppd.get(), &forty));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"keyword:" + forty + " is NULL"});
  }
  const std::string malformed = "Page\xffSize";
  // The length is given because a string built from the literal alone would end at the zero byte,
  // leaving just "Page". Cut short like that, the keyword could name another option, so it is
  // refused whole.
  const std::string withZero("Page\0Size", 9);
  // The null needs its cast because all elements of the braced list must have one type for the
  // loop to deduce it.
  for (const std::string* refused :
       {&fortyOne, &malformed, &withZero, static_cast<const std::string*>(nullptr)}) {
    qv::LogCapture log;
    EXPECT_FALSE(CreatePPDUIOptionWithCFKey(ppd.get(), refused));
    // An empty log separates a refused keyword from one that was looked up and not found.
    EXPECT_TRUE(log.messages().empty());
  }
}

TEST(ClearPPDUIOption, ReleasesContentsAndKeepsCounts) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption record;
  SetupPPDUIOption(&record, ppd.get(), "PageSize");
  ClearPPDUIOption(&record);
  EXPECT_TRUE(record.keyword.empty());
  EXPECT_FALSE(record.alias);
  EXPECT_TRUE(record.choices.empty());
  // After clearing, numChoices is 2 while choices is empty, so a loop bounded by numChoices would
  // run past the end. Go by the size of choices or through PPDUIOptionGetChoice.
  EXPECT_EQ(record.numChoices, 2);
  EXPECT_EQ(record.defIndex, 1);
  // The counts no longer describe choices: lookups by index find none.
  EXPECT_EQ(PPDUIOptionGetChoice(&record, 0), nullptr);
  ClearPPDUIOption(nullptr);
  DeletePPDUIOption(nullptr);
}

TEST(PPDUIOptionAliasToKey, LastTitleMatchIgnoringCase) {
  PPDFile ppd = OpenFixturePPD("paper-sizes.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption sizes;
  SetupPPDUIOption(&sizes, ppd.get(), "PageSize");
  const std::string ledger = "LEDGER";
  const std::string letter = "us letter";
  const std::string none = "Executive";
  // Stops the test before the next line dereferences a null result.
  ASSERT_NE(PPDUIOptionAliasToKey(&sizes, &ledger), nullptr);
  EXPECT_EQ(*PPDUIOptionAliasToKey(&sizes, &ledger), "Ledger");
  // Title and key differ here: the search runs over titles, and the answer is the key of the
  // matching choice.
  EXPECT_EQ(*PPDUIOptionAliasToKey(&sizes, &letter), "Letter");
  EXPECT_EQ(PPDUIOptionAliasToKey(&sizes, &none), nullptr);
  EXPECT_EQ(PPDUIOptionAliasToKey(&sizes, nullptr), nullptr);
  EXPECT_EQ(PPDUIOptionAliasToKey(nullptr, &ledger), nullptr);
}

TEST(PPDUIOptionGetChoice, ChecksTheIndex) {
  PPDFile ppd = OpenFixturePPD("paper-sizes.ppd");
  ASSERT_TRUE(ppd);
  PPDUIOption sizes;
  SetupPPDUIOption(&sizes, ppd.get(), "PageSize");
  EXPECT_EQ(PPDUIOptionGetChoice(&sizes, 3)->key, "Ledger");
  // The four choices have indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(PPDUIOptionGetChoice(&sizes, 4), nullptr);
  EXPECT_EQ(PPDUIOptionGetChoice(&sizes, -1), nullptr);
  EXPECT_EQ(PPDUIOptionGetChoice(static_cast<PPDUIOption*>(nullptr), 0), nullptr);
}

}  // namespace
