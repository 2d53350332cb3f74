// The job ticket: choices written and marked, values read back, and the copy
// of the model dictionary to the top level of the print settings.

#include "pdeframework/context/job-ticket.h"

#include <gtest/gtest.h>

#include "pdeframework/context/core-context.h"
#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/context/system-log.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;
using qvtest::TestDialog;

// A finishing panel's dialog on finishing.ppd with the PPD's defaults marked.
class JobTicketTest : public ::testing::Test {
 protected:
  // The defaults are marked first, so the context and the Staple option record are both built from
  // a PPD that already has its choices marked.
  void SetUp() override {
    ASSERT_TRUE(ppd_);
    ppdMarkDefaults(ppd_.get());
    PDECoreOnInitialize(dialog_.qvSession(), kQVFinishingModelKey);
    staple_ = CreatePPDUIOption(ppd_.get(), "Staple");
    ASSERT_TRUE(staple_);
  }

  // Looks the dictionary up afresh on each call. The lookup returns the object stored in the
  // settings, so a set or remove through it changes what the code under test reads.
  qv::DictionaryRef Model() { return PDECoreGetModelDictionary(dialog_.qvSession()); }
  bool Marked(const char* option, const char* choice) {
    return ppdIsMarked(ppd_.get(), option, choice) != 0;
  }

  // The dialog is given the raw pointer of ppd_, so ppd_ has to be declared first: it is then
  // opened before the dialog and closed after it.
  PPDFile ppd_ = OpenFixturePPD("finishing.ppd");
  TestDialog dialog_{ppd_.get()};
  std::unique_ptr<PPDUIOption> staple_;
};

struct IndexCase {
  int index;
  // Without a value, the index is expected to leave both the ticket and the marks alone.
  std::optional<std::string> stored;
};

TEST_F(JobTicketTest, StoresAndMarksChoicesInRangeOnly) {
  // Staple has the choices None, 1Staple and 2Staples at 0 to 2. Index 2 is the last valid one, 3
  // is one past the end, and -1 must be rejected rather than used as an offset.
  for (const IndexCase& test : {IndexCase{2, "2Staples"}, IndexCase{3, std::nullopt},
                                IndexCase{-1, std::nullopt}, IndexCase{0, "None"}}) {
    SCOPED_TRACE(test.index);
    // Each round starts with no stored entry and with 1Staple marked. No row selects 1Staple, so
    // if its mark survives, the index was ignored, and a value left by the round before cannot
    // pass for a new one.
    Model()->remove("Staple");
    ppdMarkOption(ppd_.get(), "Staple", "1Staple");
    UpdateTicketWithPPDOption(dialog_.qvSession(), staple_.get(), test.index);
    const qv::Value stored = Model()->get("Staple");
    EXPECT_EQ(stored.asString() != nullptr ? std::optional<std::string>(*stored.asString())
                                           : std::nullopt,
              test.stored);
    // Marking another choice of the option clears the mark on 1Staple, so this mark remains
    // exactly when nothing was stored.
    EXPECT_EQ(Marked("Staple", "1Staple"), !test.stored);
    if (test.stored) {
      EXPECT_TRUE(Marked("Staple", test.stored->c_str()));
    }
  }
}

// None is already marked as the default, but the ticket has no entry yet. Skipping the write
// because the mark is right would leave the choice out of the ticket.
TEST_F(JobTicketTest, AlreadyMarkedChoiceIsStillWritten) {
  ASSERT_TRUE(Marked("Staple", "None"));
  UpdateTicketWithPPDOption(dialog_.qvSession(), staple_.get(), 0);
  EXPECT_EQ(Model()->get("Staple"), qv::Value("None"));
  EXPECT_TRUE(Marked("Staple", "None"));
}

// A choice keyword that is not ASCII is stored, but cannot be marked.
TEST_F(JobTicketTest, ChoiceKeyNotASCIIIsStoredNotMarked) {
  std::unique_ptr<PPDUIOption> fold = CreatePPDUIOption(ppd_.get(), "Fold");
  ASSERT_TRUE(fold);
  // Only the option record's keyword is replaced, by a Z and a UTF-8 é. The PPD keeps its own
  // choices, and None stays marked.
  fold->choices[1].key = "Z\xc3\xa9";
  UpdateTicketWithPPDOption(dialog_.qvSession(), fold.get(), 1);
  EXPECT_EQ(Model()->get("Fold"), qv::Value("Z\xc3\xa9"));
  EXPECT_TRUE(Marked("Fold", "None"));
}

TEST_F(JobTicketTest, NothingWithoutPPDOrArguments) {
  // This dialog has a printer but no PPD. Its model dictionary is found, so its being empty shows
  // that the missing PPD stopped the write, not a failed lookup.
  TestDialog withoutPPD;
  PDECoreOnInitialize(withoutPPD.qvSession(), kQVFinishingModelKey);
  UpdateTicketWithPPDOption(withoutPPD.qvSession(), staple_.get(), 2);
  const qv::DictionaryRef model = PDECoreGetModelDictionary(withoutPPD.qvSession());
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->isEmpty());

  UpdateTicketWithPPDOption(nullptr, staple_.get(), 2);
  UpdateTicketWithPPDOption(dialog_.qvSession(), nullptr, 2);
  EXPECT_TRUE(Model()->isEmpty());
}

// An integer value, an absent key and a null key each return -1 and leave the output string alone.
// That is why it still holds "1Staple" from the one successful read at the end.
TEST_F(JobTicketTest, ReadsStringsOnly) {
  Model()->set("Staple", "1Staple");
  Model()->set("Copies", qv::Value::integer(2));
  std::string value;
  const std::string staple = "Staple";
  const std::string copies = "Copies";
  const std::string absent = "Punch";
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(dialog_.qvSession(), &staple, &value), 0);
  EXPECT_EQ(value, "1Staple");
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(dialog_.qvSession(), &copies, &value), -1);
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(dialog_.qvSession(), &absent, &value), -1);
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(dialog_.qvSession(), nullptr, &value), -1);
  EXPECT_EQ(value, "1Staple");
}

TEST_F(JobTicketTest, ReadWithoutModelDictionaryLogs) {
  TestDialog noPrinter(ppd_.get(), std::nullopt);
  PDECoreOnInitialize(noPrinter.qvSession(), kQVFinishingModelKey);
  // The capture starts after initialization, so it holds only what the read logs: the lookup's own
  // error3 line, then a second line for the failed read.
  qv::LogCapture log;
  std::string value;
  const std::string staple = "Staple";
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(noPrinter.qvSession(), &staple, &value), -1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PDECoreGetModelDictionary error3",
                                                      "PDECoreGetModelDictionary ERR"}));
}

TEST_F(JobTicketTest, CopyToRootSkipsKeysThatAreNotStrings) {
  qv::DictionaryRef model = Model();
  model->set("Staple", "2Staples");
  // The integer key is a legal dictionary key but cannot become a top-level settings key, so the
  // copy passes over it and carries on with the next entry.
  model->set(qv::Value::integer(7), "seven");
  model->set("talverin.printers.770.secureID", "3132");
  dialog_.settings()->set("Staple", "None");  // an earlier copy is overwritten

  // "750" has to be the key the fixture was initialized with. The copy finds its source through
  // this key and the session's current printer, not through the panel's context.
  ticketCopyToRoot(&dialog_.host.settings(), &dialog_.host.session(), "750");
  const qv::DictionaryRef top = dialog_.settings();
  EXPECT_EQ(top->get("Staple"), qv::Value("2Staples"));
  EXPECT_EQ(top->get("talverin.printers.770.secureID"), qv::Value("3132"));
  EXPECT_FALSE(top->contains(qv::Value::integer(7)));
  EXPECT_EQ(model->count(), 3u);  // the model dictionary keeps everything
}

TEST_F(JobTicketTest, MapToTicketKeepsTheDictionaryOrder) {
  qv::DictionaryRef values = qv::Dictionary::create();
  // B goes in before A, so a copy that sorted its keys would fail the check on the first entry.
  values->set("B", "2");
  values->set("A", "1");
  TestDialog fresh;
  EXPECT_EQ(ticketCFDictionaryMapToTicket(&fresh.host.settings(), values), 0);
  ASSERT_EQ(fresh.settings()->count(), 2u);
  EXPECT_EQ(fresh.settings()->entries()[0].first, qv::Value("B"));
  // A null source is not an error: there is nothing to copy, and the result is still 0.
  EXPECT_EQ(ticketCFDictionaryMapToTicket(&fresh.host.settings(), nullptr), 0);
}

TEST_F(JobTicketTest, CopyToRootWithoutPrinterCopiesNothing) {
  TestDialog noPrinter(ppd_.get(), std::nullopt);
  ticketCopyToRoot(&noPrinter.host.settings(), &noPrinter.host.session(), "750");
  // Only the per-model dictionary made by the lookup is there.
  EXPECT_EQ(noPrinter.settings()->count(), 1u);
}

}  // namespace
