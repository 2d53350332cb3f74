// Paper queries: exact page-size matches, the custom range, the default page
// size, scale to fit, old systems' custom paper names, the platform counted
// as a new system, and failures.

#include "pdeframework/ppd/paper-queries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "pdeframework/host/user-info.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;
using qvtest::TestDialog;

// Runs the paper queries on dialogs built over fixture PPDs: a test sets the document's page
// format and the print settings through the host, then compares the name a query returns. On a new
// system the name comes from the scale-to-fit destination if there is one, then from a page size
// of exactly the document's dimensions, then from the document's own name if it lies in the custom
// range, and last from the default page size. Passing kOldSystem as the version switches to the
// custom-paper list and turns scale to fit off.
constexpr std::int32_t kOldSystem = 0x1039;

// A dialog on paper-sizes.ppd whose context holds the page sizes.
class PaperQueryTest : public ::testing::Test {
 protected:
  // Without this step the context holds no page sizes, and neither exact matches nor the default
  // size can be found.
  void SetUp() override {
    ASSERT_TRUE(ppd_);
    SetupPPDUIOption(&dialog_.context.ppdPapers, ppd_.get(), "PageSize");
  }

  // The name and the rectangle are independent, so a test can pair a known name with a size that
  // does not belong to it.
  void SetDocumentPaper(const char* name, PMRect rect, PMOrientation orientation = kPMPortrait) {
    dialog_.host.document() = qv::PageFormat(qv::Paper{name}, orientation, rect);
  }

  // Writes both settings that scale to fit depends on: the mapping type as a number and the
  // destination paper, which may be of a kind other than string.
  void SetScaleToFit(std::int64_t mapping, qv::Value destination) {
    dialog_.settings()->set(kQVPageToPaperMappingTypeKey, qv::Value::integer(mapping));
    dialog_.settings()->set(kPMPaperNameKey, std::move(destination));
  }

  // Must stay declared before dialog_, whose initializer reads it. Members are destroyed in
  // reverse order, so the dialog also goes before the PPD it points to.
  PPDFile ppd_ = OpenFixturePPD("paper-sizes.ppd");
  TestDialog dialog_{ppd_.get()};
};

// PMRect lists top, left, bottom, right, so the length comes before the width: Paper(595, 842)
// gives {0, 0, 842, 595}.
PMRect Paper(double width, double length) {
  return PMRect{0, 0, length, width};
}

struct PaperCase {
  const char* name;
  const char* paperName;
  PMRect rect;
  PMOrientation orientation;
  std::optional<std::int64_t> mapping;  // none: no mapping in the print settings
  // Stored just when mapping is set; the rows without a mapping leave it None.
  qv::Value destination;
  std::optional<std::string> expected;
};

// A width of 595.4 is no exact A4, but it lies in the custom range, so the document's own name
// comes back. The range includes its bounds: 72 by 144 is accepted, while 71.9 by 144 falls to the
// default, Letter. Swapped corners still measure 595 by 842. With mapping 2 the destination is
// matched by title ignoring case and gives the keyword, so "us LETTER" becomes "Letter"; an
// unmatched "Super B" is returned as it is, and a destination that is no string leaves the
// document's size to decide.
const PaperCase kPaperCases[] = {
    {"ExactA4", "iso-a4", Paper(595, 842), kPMPortrait, std::nullopt, {}, "A4"},
    {"LandscapeSameRect", "iso-a4", Paper(595, 842), kPMLandscape, std::nullopt, {}, "A4"},
    {"RectInAnyCorner", "iso-a4", PMRect{842, 595, 0, 0}, kPMPortrait, std::nullopt, {}, "A4"},
    {"NearA4InCustomRange", "Near A4", Paper(595.4, 842), kPMPortrait, std::nullopt, {}, "Near A4"},
    {"CustomLowerBounds", "Tiny", Paper(72, 144), kPMPortrait, std::nullopt, {}, "Tiny"},
    {"CustomUpperBounds", "Huge", Paper(864, 1296), kPMPortrait, std::nullopt, {}, "Huge"},
    {"BelowCustomRange", "Stamp", Paper(71.9, 144), kPMPortrait, std::nullopt, {}, "Letter"},
    {"AboveCustomRange", "Banner", Paper(900, 1400), kPMPortrait, std::nullopt, {}, "Letter"},
    {"FitToTitleOtherCase", "iso-a4", Paper(595, 842), kPMPortrait, 2, "us LETTER", "Letter"},
    {"FitToDuplicateTitle", "iso-a4", Paper(595, 842), kPMPortrait, 2, "Ledger", "Ledger"},
    {"FitToUnknownName", "iso-a4", Paper(595, 842), kPMPortrait, 2, "Super B", "Super B"},
    {"FitToDestinationNotString", "iso-a4", Paper(595, 842), kPMPortrait, 2, qv::Value::integer(4),
     "A4"},
    {"OtherMapping", "iso-a4", Paper(595, 842), kPMPortrait, 1, "Ledger", "A4"},
};

TEST_F(PaperQueryTest, PaperNameByStandardTicket) {
  for (const PaperCase& test : kPaperCases) {
    SCOPED_TRACE(test.name);
    // One dialog serves all rows, so a mapping left by an earlier row would steer a later row that
    // sets none.
    dialog_.settings()->remove(kQVPageToPaperMappingTypeKey);
    dialog_.settings()->remove(kPMPaperNameKey);
    SetDocumentPaper(test.paperName, test.rect, test.orientation);
    if (test.mapping) {
      SetScaleToFit(*test.mapping, test.destination);
    }
    std::uint8_t owned = 0;
    EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession()), test.expected);
    // The flag becomes 1 when the returned name is a copy taken from the custom-paper list, which
    // these calls do not use.
    EXPECT_EQ(owned, 0);
  }
}

TEST_F(PaperQueryTest, UnreadableDocumentGivesNone) {
  std::uint8_t owned = 0;
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, nullptr), std::nullopt);
  // A page format without paper has no name to read.
  dialog_.host.document() = qv::PageFormat(std::nullopt, kPMPortrait, Paper(595, 842));
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession()), std::nullopt);
  std::optional<std::string> name;
  // This query tells the failures apart, a page format without paper from a missing session (-1);
  // the query above turns both into an empty result.
  EXPECT_EQ(GetDocumentPaperName(dialog_.qvSession(), &name, &owned), kPMKeyNotFound);
  EXPECT_EQ(GetDocumentPaperName(nullptr, &name, &owned), -1);
}

TEST_F(PaperQueryTest, ContextWithoutPageSizesFallsToNone) {
  TestDialog bare(ppd_.get());  // its context holds no page sizes
  // 900 by 1400 lies outside the custom range, so the default page size would be the last resort,
  // and this context has none.
  bare.host.document() = qv::PageFormat(qv::Paper{"Banner"}, kPMPortrait, Paper(900, 1400));
  std::uint8_t owned = 0;
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, bare.qvSession()), std::nullopt);
}

TEST_F(PaperQueryTest, FindAdjustedRectOnlySearchesPageSizes) {
  std::optional<std::string> keyword;
  EXPECT_TRUE(
      PPDPaperSizeFindAdjustedPMRect(&dialog_.context.ppdPapers, Paper(1224, 792), &keyword));
  EXPECT_EQ(keyword, "Ledger");
  PPDUIOption other;
  SetupPPDUIOption(&other, ppd_.get(), "PageSize");  // unmarked: false, yet complete
  other.keyword = "PageRegion";
  // The A4 size is still among the choices, but the keyword PageRegion rules the option out.
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(&other, Paper(595, 842), &keyword));
  other.keyword = "pagesize";
  other.choices[0].paper.reset();  // a choice without paper never matches
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(&other, Paper(595, 842), &keyword));
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(nullptr, Paper(595, 842), &keyword));
}

TEST(CustomPaperRange, PPDWithoutCustomSizesHasRangeZero) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  TestDialog dialog(ppd.get());
  // The range runs from 0 to 0 with its bounds included, so an empty paper fits and 1 by 1 does
  // not. Without a PPD there is no range at all, and even the empty paper is refused.
  EXPECT_TRUE(IsCustomPaperSizeWithinRange(dialog.qvSession(), Paper(0, 0)));
  EXPECT_FALSE(IsCustomPaperSizeWithinRange(dialog.qvSession(), Paper(1, 1)));
  TestDialog withoutPPD;
  EXPECT_FALSE(IsCustomPaperSizeWithinRange(withoutPPD.qvSession(), Paper(0, 0)));
}

TEST_F(PaperQueryTest, DestinationPaperName) {
  std::optional<std::string> name;
  // A missing name and one that is not a string give the same error code; a missing session gives
  // -1 instead.
  EXPECT_EQ(GetDestinationPaperName(dialog_.qvSession(), &name), kQVNoUsablePaperName);
  dialog_.settings()->set(kPMPaperNameKey, qv::Value::integer(9));
  EXPECT_EQ(GetDestinationPaperName(dialog_.qvSession(), &name), kQVNoUsablePaperName);
  dialog_.settings()->set(kPMPaperNameKey, "A4");
  EXPECT_EQ(GetDestinationPaperName(dialog_.qvSession(), &name), noErr);
  EXPECT_EQ(name, "A4");
  EXPECT_EQ(GetDestinationPaperName(nullptr, &name), -1);
}

TEST_F(PaperQueryTest, FitToPageNeedsMappingTwoAsNumber) {
  EXPECT_FALSE(IsDocumentUseFitToPage(dialog_.qvSession()));
  dialog_.settings()->set(kQVPageToPaperMappingTypeKey, "2");
  EXPECT_FALSE(IsDocumentUseFitToPage(dialog_.qvSession()));
  // The text "2" was refused above, but the real 2.0 counts: the setting must be a number, though
  // not necessarily an integer.
  dialog_.settings()->set(kQVPageToPaperMappingTypeKey, qv::Value::real(2.0));
  EXPECT_TRUE(IsDocumentUseFitToPage(dialog_.qvSession()));
  EXPECT_FALSE(IsDocumentUseFitToPage(dialog_.qvSession(), kOldSystem));
  EXPECT_FALSE(IsDocumentUseFitToPage(nullptr));
}

TEST_F(PaperQueryTest, DocumentOrientationWrittenOnSuccess) {
  SetDocumentPaper("A4", Paper(595, 842), kPMReverseLandscape);
  PMOrientation orientation = kPMPortrait;
  EXPECT_EQ(GetDocumentOrientation(dialog_.qvSession(), &orientation), noErr);
  EXPECT_EQ(orientation, kPMReverseLandscape);
  orientation = kPMLandscape;
  // On failure the output keeps what the caller put there, so the landscape set just before must
  // survive.
  EXPECT_EQ(GetDocumentOrientation(nullptr, &orientation), -1);
  EXPECT_EQ(orientation, kPMLandscape);
}

// Old systems: the user's custom-paper list in the preferences folder.
class OldSystemPaperTest : public PaperQueryTest {
 protected:
  // Points XDG_CONFIG_HOME at a temporary folder holding the fixture list, so the queries read
  // that and not the user's own preferences. The process id in the folder name keeps parallel test
  // runs apart.
  void SetUp() override {
    PaperQueryTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("qv-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(std::string(QV_FIXTURES) + "/custom-papers.plist",
                               folder_ / kQVCustomPapersFileName,
                               std::filesystem::copy_options::overwrite_existing);
    // Copied into a string before the variable is changed, because setenv may invalidate the
    // pointer getenv returned.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    if (saved != nullptr) {
      savedConfig_ = saved;
    }
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  // Restores the variable for later tests in the same process, then deletes the folder with the
  // list in it.
  void TearDown() override {
    if (savedConfig_) {
      ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  // Empty when the variable was not set at all, so that TearDown unsets it and does not leave it
  // as an empty string.
  std::optional<std::string> savedConfig_;
};

TEST_F(OldSystemPaperTest, CustomPaperNameFromList) {
  std::optional<std::string> name;
  std::uint8_t owned = 0;
  EXPECT_EQ(GetCustomPaperNameFromPlist(std::string("My Envelope"), &name, &owned), noErr);
  EXPECT_EQ(name, "Envelope 10 (custom)");
  EXPECT_EQ(owned, 1);

  // Not a dictionary entry, or no entry: the given name, not a copy.
  for (const char* paper : {"Zeta", "Unlisted"}) {
    // The first query left 1 here, which could otherwise be mistaken for this call's answer.
    owned = 0;
    EXPECT_EQ(GetCustomPaperNameFromPlist(std::string(paper), &name, &owned), noErr);
    EXPECT_EQ(name, paper);
    EXPECT_EQ(owned, 0);
  }
}

TEST_F(OldSystemPaperTest, ResultKeepsTheCopyOnlyWhenItIsTheResult) {
  std::uint8_t owned = 0;
  SetDocumentPaper("My Envelope", Paper(297, 684));  // in the custom range
  // 297 by 684 matches no page size, so the document's name is the answer, and the list translates
  // it. The result is the list's copy, hence owned is 1.
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession(), kOldSystem),
            "Envelope 10 (custom)");
  EXPECT_EQ(owned, 1);

  owned = 0;
  SetDocumentPaper("My Envelope", Paper(595, 842));  // an A4 page size
  // The size match wins over the name found in the list. That copy is not the result, so the flag
  // must not claim it.
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession(), kOldSystem), "A4");
  EXPECT_EQ(owned, 0);

  // Old systems know no scale to fit.
  owned = 0;
  SetScaleToFit(2, "Ledger");
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession(), kOldSystem), "A4");
  std::optional<std::string> untouched = "before";
  // An old system reports noErr without writing the name, so success alone does not mean that a
  // name was delivered.
  EXPECT_EQ(GetDestinationPaperName(dialog_.qvSession(), &untouched, kOldSystem), noErr);
  EXPECT_EQ(untouched, "before");
}

// The platform's own version, which the queries take by default, counts as a
// new system: the custom-paper list is not consulted even where it names the
// paper, scale to fit is honoured and the destination's paper is read.
TEST_F(OldSystemPaperTest, LinuxCountsAsANewSystem) {
  std::uint8_t owned = 0;
  SetDocumentPaper("My Envelope", Paper(297, 684));  // in the custom range
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession()), "My Envelope");
  EXPECT_EQ(owned, 0);

  SetScaleToFit(2, "Ledger");
  EXPECT_TRUE(IsDocumentUseFitToPage(dialog_.qvSession()));
  // The document still measures 297 by 684, inside the custom range, so this shows that scale to
  // fit is decided before the document's size is looked at.
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession()), "Ledger");
  std::optional<std::string> destination = "before";
  EXPECT_EQ(GetDestinationPaperName(dialog_.qvSession(), &destination), noErr);
  EXPECT_EQ(destination, "Ledger");
}

TEST_F(OldSystemPaperTest, MissingPreferencesFolderFailsTheQuery) {
  ::setenv("XDG_CONFIG_HOME", (folder_ / "absent").c_str(), 1);
  std::optional<std::string> name;
  std::uint8_t owned = 0;
  EXPECT_EQ(GetCustomPaperNameFromPlist(std::string("My Envelope"), &name, &owned), fnfErr);
  // The name is filled in with the given paper despite the error, so callers must test the status
  // and not the name.
  EXPECT_EQ(name, "My Envelope");
  SetDocumentPaper("My Envelope", Paper(595, 842));
  // 595 by 842 would match A4, yet the result is empty: an old system reads the list before it
  // compares sizes, and a failed read ends the query.
  EXPECT_EQ(GetPaperNameByStandardTicketArgument(&owned, dialog_.qvSession(), kOldSystem),
            std::nullopt);
  EXPECT_EQ(owned, 0);
}

}  // namespace
