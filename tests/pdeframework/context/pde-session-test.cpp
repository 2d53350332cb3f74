// The PDESession accessors and the print-settings and page-format readers.

#include "pdeframework/context/pde-session.h"

#include <gtest/gtest.h>

#include "pdeframework/context/print-settings-access.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;
using qvtest::TestDialog;

// A callback object that counts the questions it is asked.
class CountingCallback : public qv::HostCallback {
 public:
  // Counts the question, then forwards to the base class, so the tests can compare the answer with
  // the host's real session by address.
  PMPrintSession printSession() override {
    ++sessionCalls;
    return qv::HostCallback::printSession();
  }
  PMPrintSettings printSettings() override {
    ++settingsCalls;
    return qv::HostCallback::printSettings();
  }
  int sessionCalls = 0;
  int settingsCalls = 0;
};

// The first call stores the host's answer in the session and the second is served from there, so
// the count stays at 1. A null session gives null without asking anyone.
TEST(QVGetPMPrintSession, AsksOnceAndKeepsTheAnswer) {
  CountingCallback host;
  PDESession session;
  session.object = &host;
  EXPECT_EQ(QVGetPMPrintSession(&session), &host.session());
  EXPECT_EQ(QVGetPMPrintSession(&session), &host.session());
  EXPECT_EQ(host.sessionCalls, 1);
  EXPECT_EQ(QVGetPMPrintSession(nullptr), nullptr);
}

// Unlike the print session, the settings are not kept: two calls ask the host twice. A null
// session, or a null place for the answer, gives -1 here, where GetPPDReference gives paramErr for
// a null session.
TEST(QVGetPrintSettings, AsksAtEveryCall) {
  CountingCallback host;
  PDESession session;
  session.object = &host;
  PMPrintSettings settings = nullptr;
  EXPECT_EQ(QVGetPrintSettings(&session, &settings), noErr);
  EXPECT_EQ(QVGetPrintSettings(&session, &settings), noErr);
  EXPECT_EQ(settings, &host.settings());
  EXPECT_EQ(host.settingsCalls, 2);
  EXPECT_EQ(QVGetPrintSettings(nullptr, &settings), -1);
  EXPECT_EQ(QVGetPrintSettings(&session, nullptr), -1);
  PMPageFormat pageFormat = nullptr;
  EXPECT_EQ(QVGetPageFormat(&session, &pageFormat), noErr);
  EXPECT_EQ(pageFormat, &host.document());
  EXPECT_EQ(QVGetPageFormat(nullptr, &pageFormat), -1);
}

TEST(GetPPDReference, TheHostsPPDOrNone) {
  PPDFile ppd = OpenFixturePPD("paper-sizes.ppd");
  ASSERT_TRUE(ppd);
  TestDialog dialog(ppd.get());
  ppd_file_t* found = nullptr;
  EXPECT_EQ(GetPPDReference(dialog.qvSession(), &found), noErr);
  EXPECT_EQ(found, ppd.get());
  // The place for the answer is optional: with a PPD present, passing null still reports success.
  EXPECT_EQ(GetPPDReference(dialog.qvSession(), nullptr), noErr);
  FreePPDReference(found);  // the PPD stays the host's: it is closed by the test

  TestDialog withoutPPD;
  // Starts from a non-null pointer, so the null found afterwards shows that a failed lookup clears
  // the caller's variable instead of leaving the earlier PPD in it.
  found = ppd.get();
  EXPECT_EQ(GetPPDReference(withoutPPD.qvSession(), &found), kPMKeyNotFound);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(GetPPDReference(nullptr, &found), paramErr);
}

TEST(ContextAccessors, NeutralWithoutRecords) {
  TestDialog dialog;
  EXPECT_EQ(QVPDECoreGetContextArgument(dialog.qvSession()), &dialog.context);
  EXPECT_EQ(PDECoreGetPPDPapers(dialog.qvSession()), &dialog.context.ppdPapers);
  EXPECT_EQ(QVPDECoreGetContextArgument(nullptr), nullptr);
  EXPECT_EQ(PDECoreGetPPDPapers(nullptr), nullptr);
  // A session without a context is a separate case from a null session; the papers lookup has to
  // stop at the absent context and answer null.
  PDESession empty;
  EXPECT_EQ(PDECoreGetPPDPapers(&empty), nullptr);
}

TEST(PrintSettingsAccess, ItemsAndNumbers) {
  TestDialog dialog;
  PMPrintSettings settings = &dialog.host.settings();
  // Checked before and after the set, so the later true comes from the stored item and not from a
  // default. Null settings hold no items.
  EXPECT_FALSE(QVIsPrintSettingsItem(settings, "copies"));
  EXPECT_EQ(QVPrintSettingsSetItem(settings, "copies", qv::Value::integer(3), false), noErr);
  EXPECT_TRUE(QVIsPrintSettingsItem(settings, "copies"));
  EXPECT_FALSE(QVIsPrintSettingsItem(nullptr, "copies"));

  qv::Value value;
  EXPECT_EQ(QVPrintSettingsGetCFNumber(settings, "copies", &value), noErr);
  EXPECT_EQ(value.int32Value(), 3);
  // A string under the key tells a wrong type from an absence: "title" gives paramErr, while
  // "absent" gives kPMKeyNotFound.
  QVPrintSettingsSetItem(settings, "title", "Report", false);
  EXPECT_EQ(QVPrintSettingsGetCFNumber(settings, "title", &value), paramErr);
  EXPECT_EQ(QVPrintSettingsGetCFNumber(settings, "absent", &value), kPMKeyNotFound);

  // A dictionary read is the stored object.
  qv::DictionaryRef stored = qv::Dictionary::create();
  QVPrintSettingsSetItem(settings, "770", stored, false);
  EXPECT_EQ(QVPrintSettingsGetCFDictionary(settings, "770", &value), noErr);
  EXPECT_EQ(value.asDictionary(), stored);
}

TEST(PrintSettingsAccess, PaperNames) {
  TestDialog dialog;
  PMPrintSettings settings = &dialog.host.settings();
  // The old text must be gone after a successful call: settings without a paper name count as
  // success with an empty optional, not as an error.
  std::optional<std::string> name = "stale";
  EXPECT_EQ(QVPrintSettingsGetPaperName(settings, &name), noErr);
  EXPECT_EQ(name, std::nullopt);
  QVPrintSettingsSetItem(settings, kPMPaperNameKey, "A4", false);
  EXPECT_EQ(QVPrintSettingsGetPaperName(settings, &name), noErr);
  EXPECT_EQ(name, "A4");
  // A key that is not a string cannot travel in the data; the rest still reads.
  dialog.settings()->set(qv::Value::integer(1), "odd");
  EXPECT_EQ(QVPrintSettingsGetPaperName(settings, &name), noErr);
  EXPECT_EQ(name, "A4");
  EXPECT_EQ(QVPrintSettingsGetPaperName(nullptr, &name), paramErr);
  EXPECT_EQ(QVPrintSettingsGetPaperName(settings, nullptr), paramErr);

  // The rectangle is given as top, left, bottom, right, so 792 is its bottom edge even though the
  // orientation is landscape.
  dialog.host.document() =
      qv::PageFormat(qv::Paper{"Letter"}, kPMLandscape, PMRect{0, 0, 792, 612});
  EXPECT_EQ(QVPageFormatGetPaperName(&dialog.host.document(), &name), noErr);
  EXPECT_EQ(name, "Letter");
  PMOrientation orientation = kPMPortrait;
  EXPECT_EQ(QVPageFormatGetOrientation(&dialog.host.document(), &orientation), noErr);
  EXPECT_EQ(orientation, kPMLandscape);
  // A page format without paper reports kPMKeyNotFound, whereas print settings without a paper
  // name return noErr. Callers cannot treat the two readers alike.
  dialog.host.document().setPaper(std::nullopt);
  EXPECT_EQ(QVPageFormatGetPaperName(&dialog.host.document(), &name), kPMKeyNotFound);

  // Removing the paper above leaves the page format's rectangle in place, so the session still
  // reports a bottom of 792.
  PMRect rect;
  EXPECT_EQ(QVGetDocumentPaperRect(dialog.qvSession(), &rect), noErr);
  EXPECT_EQ(rect.bottom, 792);
  EXPECT_EQ(QVGetDocumentPaperRect(nullptr, &rect), -1);
}

}  // namespace
