// The printing-system calls: statuses, shared settings dictionaries, the PPD
// reference and the page format rebuilt from the print settings.

#include <gtest/gtest.h>

#include "pdeframework/host/host-callback.h"
#include "pdeframework/host/system-log.h"
#include "pdeframework/host/user-info.h"

namespace {

TEST(PrintSessionTest, MissingArgumentsGiveParamErr) {
  // A live host supplies valid session and settings handles, so rows that pass them fail only on
  // the other argument, such as the null output or the empty key.
  qv::HostCallback host;
  PMPrinter printer = nullptr;
  qv::Value value;
  PMOrientation orientation{};
  PMPaper paper = nullptr;
  std::string name;
  PMRect rect;
  qv::Data data;
  std::unique_ptr<qv::PageFormat> format;
  struct Case {
    const char* name;
    OSStatus status;
  };
  // The calls run while this array is being initialised, so every status is gathered before the
  // loop checks the first one, and a failing row does not stop the rest.
  const Case cases[] = {
      {"current printer, no session", PMSessionGetCurrentPrinter(nullptr, &printer)},
      {"current printer, no out", PMSessionGetCurrentPrinter(host.printSession(), nullptr)},
      {"session data, no session", PMSessionGetDataFromSession(nullptr, kPMPPDReference, &value)},
      {"settings get, no settings", PMPrintSettingsGetValue(nullptr, "k", &value)},
      {"settings get, empty key", PMPrintSettingsGetValue(host.printSettings(), "", &value)},
      {"settings set, no settings", PMPrintSettingsSetValue(nullptr, "k", "v", false)},
      {"data, no settings",
       PMPrintSettingsCreateDataRepresentation(nullptr, &data, kPMDataFormatXMLDefault)},
      {"page format from data, no out", PMPageFormatCreateWithDataRepresentation(data, nullptr)},
      {"orientation", PMGetOrientation(nullptr, &orientation)},
      {"paper", PMGetPageFormatPaper(nullptr, &paper)},
      {"paper name", PMPaperGetName(nullptr, &name)},
      {"paper rect", PMGetUnadjustedPaperRect(nullptr, &rect)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status, paramErr) << c.name;
  }
  // This getter returns an optional instead of a status, so a null printer shows up as an empty
  // result and cannot be a row of the table.
  EXPECT_EQ(PMPrinterGetID(nullptr), std::nullopt);
}

TEST(PrintSessionTest, CurrentPrinterAndQueueId) {
  qv::HostCallback host;
  PMPrinter printer = nullptr;
  // A valid session with no printer set is not a parameter error: it has its own status, and the
  // output keeps the null it started with.
  EXPECT_EQ(PMSessionGetCurrentPrinter(host.printSession(), &printer), kPMNoDefaultPrinter);
  EXPECT_EQ(printer, nullptr);

  host.session().setCurrentPrinter(qv::Printer{"TALVERIN_770"});
  // Asserted, not just expected, because the next line uses the printer this call fills in.
  ASSERT_EQ(PMSessionGetCurrentPrinter(host.printSession(), &printer), noErr);
  EXPECT_EQ(PMPrinterGetID(printer), "TALVERIN_770");
}

TEST(PrintSessionTest, PPDReferenceHoldsThePointer) {
  qv::HostCallback host;
  qv::Value data;
  // Without a PPD the key itself is reported as missing, and the output value stays none.
  EXPECT_EQ(PMSessionGetDataFromSession(host.printSession(), kPMPPDReference, &data),
            kPMKeyNotFound);
  EXPECT_TRUE(data.isNone());

  // Only the address matters here, so a zeroed structure is enough. It is declared after the host
  // and therefore destroyed before it, which the reset to null further down allows for.
  ppd_file_t ppd{};
  host.setPPD(&ppd);
  EXPECT_EQ(host.ppdFile(), &ppd);
  ASSERT_EQ(PMSessionGetDataFromSession(host.printSession(), kPMPPDReference, &data), noErr);
  // The data holds the pointer's own bytes, not the contents of the PPD, so its size is that of a
  // pointer: 8 bytes on a 64-bit platform. Whoever reads the pointer back depends on the PPD still
  // being alive.
  EXPECT_EQ(data.asData()->size(), sizeof(ppd_file_t*));
  EXPECT_EQ(qv::PPDFileFromReferenceData(data), &ppd);
  // A value of another type gives a null pointer, so callers can pass on whatever they found and
  // test the result.
  EXPECT_EQ(qv::PPDFileFromReferenceData(qv::Value("not data")), nullptr);

  // Clearing the PPD removes the entry altogether: the lookup reports a missing key again, not
  // data holding a null pointer.
  host.setPPD(nullptr);
  EXPECT_EQ(PMSessionGetDataFromSession(host.printSession(), kPMPPDReference, &data),
            kPMKeyNotFound);
}

TEST(PrintSessionTest, StoredDictionaryIsTheSettingsOwn) {
  qv::HostCallback host;
  PMPrintSettings settings = host.printSettings();
  qv::Value value;
  EXPECT_EQ(PMPrintSettingsGetValue(settings, "770", &value), kPMKeyNotFound);

  ASSERT_EQ(PMPrintSettingsSetValue(settings, "770", qv::Dictionary::create(), false), noErr);
  ASSERT_EQ(PMPrintSettingsGetValue(settings, "770", &value), noErr);
  // The change is made through the fetched value after the store, with no second set call. It can
  // only show up in the next fetch if the settings hand out their own dictionary and not a copy.
  value.asDictionary()->set("TALVERIN_770", qv::Dictionary::create());

  qv::Value again;
  PMPrintSettingsGetValue(settings, "770", &again);
  // Checks identity, since two separate dictionaries with equal contents would also pass a plain
  // comparison.
  EXPECT_TRUE(again.isSameObject(value));
  EXPECT_TRUE(again.asDictionary()->contains("TALVERIN_770"));

  // Storing a none value removes the key, so the following fetch reports it as not found instead
  // of returning an empty value.
  EXPECT_EQ(PMPrintSettingsSetValue(settings, "770", qv::Value(), false), noErr);
  EXPECT_EQ(PMPrintSettingsGetValue(settings, "770", &value), kPMKeyNotFound);
}

TEST(PrintSessionTest, PageFormatRebuiltFromSettingsCarriesThePaperName) {
  qv::HostCallback host;
  PMPrintSettings settings = host.printSettings();
  PMPrintSettingsSetValue(settings, kPMPaperNameKey, "iso-a4", false);
  PMPrintSettingsSetValue(settings, kPMOrientationKey, qv::Value::integer(kPMLandscape), false);
  // A property list dictionary can only have string keys, so the integer key cannot be written. It
  // is nested one level down to show that inner dictionaries are handled too, and that the rest of
  // the settings still serialise.
  qv::DictionaryRef model = qv::Dictionary::create();
  model->set(qv::Value::integer(1), "non-string key");
  PMPrintSettingsSetValue(settings, "770", model, false);

  // Turning off standard error keeps the expected message out of the test output; the capture
  // still receives it.
  qv::SystemLog::shared().setStandardErrorEnabled(false);
  qv::LogCapture capture;
  qv::Data data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(settings, &data, kPMDataFormatXMLDefault),
            noErr);
  qv::SystemLog::shared().setStandardErrorEnabled(true);
  // One key that could not be written gives one message, while the call itself still returns
  // noErr.
  EXPECT_EQ(capture.messages().size(), 1u);

  std::unique_ptr<qv::PageFormat> format;
  // The format is built from the serialised bytes alone, so the paper name and orientation checked
  // below must have survived the trip through XML.
  ASSERT_EQ(PMPageFormatCreateWithDataRepresentation(data, &format), noErr);
  PMPaper paper = nullptr;
  ASSERT_EQ(PMGetPageFormatPaper(format.get(), &paper), noErr);
  std::string name;
  ASSERT_EQ(PMPaperGetName(paper, &name), noErr);
  EXPECT_EQ(name, "iso-a4");
  PMOrientation orientation{};
  ASSERT_EQ(PMGetOrientation(format.get(), &orientation), noErr);
  EXPECT_EQ(orientation, kPMLandscape);
}

TEST(PrintSessionTest, PageFormatWithoutPaperOrFromBadData) {
  qv::HostCallback host;
  qv::Data data;
  ASSERT_EQ(
      PMPrintSettingsCreateDataRepresentation(host.printSettings(), &data, kPMDataFormatXMLDefault),
      noErr);
  std::unique_ptr<qv::PageFormat> format;
  // Empty settings still make a valid page format. The missing paper is reported only when it is
  // asked for, as a missing key.
  ASSERT_EQ(PMPageFormatCreateWithDataRepresentation(data, &format), noErr);
  PMPaper paper = nullptr;
  EXPECT_EQ(PMGetPageFormatPaper(format.get(), &paper), kPMKeyNotFound);

  const std::string junk = "not a property list";
  // The output still owns the good format from above when this call fails, so the null check below
  // shows that a failure clears the output and does not leave an old format behind.
  EXPECT_EQ(PMPageFormatCreateWithDataRepresentation(qv::Data(junk.begin(), junk.end()), &format),
            kPMInvalidPageFormat);
  EXPECT_EQ(format, nullptr);
}

TEST(PrintSessionTest, DocumentPageFormat) {
  qv::HostCallback host;
  host.document().setPaper(qv::Paper{"A4"});
  host.document().setOrientation(kPMReverseLandscape);
  // The third number comes back as the bottom and the fourth as the right edge, so 824 is the
  // vertical extent and 577 the horizontal one.
  host.document().setUnadjustedPaperRect({-18, -18, 824, 577});

  PMRect rect;
  ASSERT_EQ(PMGetUnadjustedPaperRect(host.pageFormat(), &rect), noErr);
  EXPECT_EQ(rect.bottom, 824);
  EXPECT_EQ(rect.right, 577);
  PMOrientation orientation{};
  PMGetOrientation(host.pageFormat(), &orientation);
  EXPECT_EQ(orientation, kPMReverseLandscape);
}

TEST(UserInfoTest, FullNameAndPreferencesFolder) {
  EXPECT_FALSE(NSFullUserName().empty());
  std::string path;
  // A domain of 0 is rejected as a bad parameter, unlike a valid domain whose folder does not
  // exist, which gives fnfErr below.
  EXPECT_EQ(FSFindFolder(0, kPreferencesFolderType, false, &path), paramErr);
  setenv("XDG_CONFIG_HOME", "/nonexistent-qv-config", 1);
  EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, false, &path), fnfErr);
  // The same call now succeeds with a new value, so the variable has to be read on each call and
  // not cached. The path is the variable's value with nothing appended.
  setenv("XDG_CONFIG_HOME", "/tmp", 1);
  EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, false, &path), noErr);
  EXPECT_EQ(path, "/tmp");
  // The environment belongs to the whole process, so the variable is removed to keep later tests
  // from seeing /tmp.
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
