// Filling the core context and locating the model dictionary: fresh settings,
// two queues, shared model keys, values of the wrong kind and a change of
// destination.

#include "pdeframework/context/model-dictionary.h"

#include <gtest/gtest.h>

#include "pdeframework/context/core-context.h"
#include "pdeframework/context/system-log.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;
using qvtest::TestDialog;

// The three parts come from different places: "770" from the model key argument, the queue name
// from the host's current printer, and the page sizes from the PPD's PageSize option.
TEST(PDECoreOnInitialize, FillsKeyQueueAndPageSizes) {
  PPDFile ppd = OpenFixturePPD("paper-sizes.ppd");
  ASSERT_TRUE(ppd);
  TestDialog dialog(ppd.get(), "Office_770");
  EXPECT_EQ(PDECoreOnInitialize(dialog.qvSession(), kQVSecurityModelKey), noErr);
  EXPECT_EQ(dialog.context.ppdProductName, "770");
  EXPECT_EQ(dialog.context.printQueueName, "Office_770");
  EXPECT_TRUE(dialog.context.pluginName.empty());
  EXPECT_TRUE(dialog.context.title.empty());
  // The PPD marks no page size: the record is still complete.
  const PPDUIOption& papers = dialog.context.ppdPapers;
  EXPECT_EQ(papers.keyword, "PageSize");
  ASSERT_EQ(papers.numChoices, 4);
  // With no choice marked, the current index falls back to the default one, so it can still be
  // used to index the choices.
  EXPECT_EQ(papers.curIndex, papers.defIndex);
  ASSERT_TRUE(papers.choices[0].paper);
  EXPECT_EQ(papers.choices[0].paper->width, 595);
}

TEST(PDECoreOnInitialize, WithoutPrinterOrPPD) {
  // A missing PPD, printer or session is not reported: the result is noErr each time. Callers have
  // to look at the context, where the model key is set but the queue name and papers stay empty.
  TestDialog dialog(nullptr, std::nullopt);
  EXPECT_EQ(PDECoreOnInitialize(dialog.qvSession(), kQVFinishingModelKey), noErr);
  EXPECT_EQ(dialog.context.ppdProductName, "750");
  EXPECT_TRUE(dialog.context.printQueueName.empty());
  EXPECT_TRUE(dialog.context.ppdPapers.keyword.empty());
  EXPECT_EQ(dialog.context.ppdPapers.numChoices, 0);
  EXPECT_EQ(PDECoreOnInitialize(nullptr, kQVFinishingModelKey), noErr);
}

// A dialog whose panel has been through PDECoreOnInitialize.
struct InitializedDialog : TestDialog {
  // Passing std::nullopt as the queue makes a dialog without a current printer, whose context then
  // has an empty queue name.
  explicit InitializedDialog(const char* modelKey, std::optional<std::string> queue = "Office_770")
      : TestDialog(nullptr, std::move(queue)) {
    PDECoreOnInitialize(qvSession(), modelKey);
  }
};

// The settings hold two levels: model key, then queue name, here "770" and then "Office_770". The
// first lookup makes both, and later ones return the same object, so values written through one
// reference are seen through the others.
TEST(PDECoreGetModelDictionary, FreshSettingsMakeBothLevelsOnce) {
  InitializedDialog dialog(kQVSecurityModelKey);
  qv::LogCapture log;
  const qv::DictionaryRef model = PDECoreGetModelDictionary(dialog.qvSession());
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->isEmpty());
  EXPECT_TRUE(model->isMutable());
  const qv::DictionaryRef perModel = dialog.settings()->get("770").asDictionary();
  ASSERT_TRUE(perModel);
  EXPECT_EQ(perModel->count(), 1u);
  EXPECT_EQ(perModel->get("Office_770").asDictionary(), model);

  EXPECT_EQ(PDECoreGetModelDictionary(dialog.qvSession()), model);
  // This lookup takes the queue from the session's current printer, the other from the context.
  // They meet in one dictionary as long as both name the same queue.
  EXPECT_EQ(ticketGetModelDictionary(&dialog.host.settings(), &dialog.host.session(), "770"),
            model);
  EXPECT_TRUE(log.messages().empty());
}

TEST(ticketGetModelDictionary, FreshSettingsMakeBothLevels) {
  TestDialog dialog(nullptr, "Office_750");
  // PDECoreOnInitialize has not run here: this lookup needs only the settings, the session and the
  // model key.
  const qv::DictionaryRef model =
      ticketGetModelDictionary(&dialog.host.settings(), &dialog.host.session(), "750");
  ASSERT_TRUE(model);
  EXPECT_EQ(dialog.settings()->get("750").asDictionary()->get("Office_750").asDictionary(), model);
}

TEST(PDECoreGetModelDictionary, TwoQueuesShareOnePerModelDictionary) {
  InitializedDialog first(kQVFinishingModelKey, "Office_A");
  PDECoreContext second;
  // The second context is filled by hand and its session points at the first dialog's host, so
  // both lookups work on the same settings and differ only in the queue name.
  second.ppdProductName = "750";
  second.printQueueName = "Office_B";
  PDESession secondSession;
  secondSession.object = &first.host;
  secondSession.Context = &second;

  const qv::DictionaryRef a = PDECoreGetModelDictionary(first.qvSession());
  const qv::DictionaryRef b = PDECoreGetModelDictionary(&secondSession);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  // One entry for each queue under the single "750" dictionary: the second lookup added to it and
  // did not replace it.
  EXPECT_EQ(first.settings()->get("750").asDictionary()->count(), 2u);
}

// The finishing and the setup panel share the model key "750".
TEST(PDECoreGetModelDictionary, PanelsOfOneModelShareTheDictionary) {
  InitializedDialog finishing(kQVFinishingModelKey);
  PDECoreContext setupContext;
  PDESession setup;
  setup.object = &finishing.host;
  setup.Context = &setupContext;
  PDECoreOnInitialize(&setup, kQVFinishingModelKey);
  EXPECT_EQ(PDECoreGetModelDictionary(finishing.qvSession()), PDECoreGetModelDictionary(&setup));

  PDECoreContext securityContext;
  PDESession security;
  security.object = &finishing.host;
  security.Context = &securityContext;
  // Same host and same queue, but the key is now "770", so the path already parts at the first
  // level.
  PDECoreOnInitialize(&security, kQVSecurityModelKey);
  EXPECT_NE(PDECoreGetModelDictionary(&security), PDECoreGetModelDictionary(&setup));
}

TEST(PDECoreGetModelDictionary, PerModelValueOfAnotherKindGivesNoneSilently) {
  InitializedDialog dialog(kQVSecurityModelKey);
  // A value of the wrong kind where the per-model dictionary belongs is neither replaced nor
  // logged. Both lookups give none, so callers have to handle that even when a printer is chosen.
  dialog.settings()->set("770", "not a dictionary");
  qv::LogCapture log;
  EXPECT_FALSE(PDECoreGetModelDictionary(dialog.qvSession()));
  EXPECT_FALSE(ticketGetModelDictionary(&dialog.host.settings(), &dialog.host.session(), "770"));
  EXPECT_TRUE(log.messages().empty());
  EXPECT_EQ(dialog.settings()->get("770"), qv::Value("not a dictionary"));
}

TEST(PDECoreGetModelDictionary, QueueEntryOfAnotherKindGivesNone) {
  InitializedDialog dialog(kQVSecurityModelKey);
  qv::DictionaryRef perModel = qv::Dictionary::create();
  // Here the first level is sound and the queue's own entry has the wrong kind, which gives none
  // as well.
  perModel->set("Office_770", qv::Value::integer(1));
  dialog.settings()->set("770", perModel);
  EXPECT_FALSE(PDECoreGetModelDictionary(dialog.qvSession()));
  EXPECT_FALSE(ticketGetModelDictionary(&dialog.host.settings(), &dialog.host.session(), "770"));
}

// After the user picks another printer the ticket lookup follows it; the
// context keeps the queue it was made for.
TEST(PDECoreGetModelDictionary, DestinationSwitch) {
  InitializedDialog dialog(kQVFinishingModelKey, "Office_A");
  const qv::DictionaryRef original = PDECoreGetModelDictionary(dialog.qvSession());
  // Only the session changes. The ticket lookup now goes to "Office_B" and makes a new entry
  // there, while the context still says "Office_A". After a switch the two lookups therefore give
  // different dictionaries.
  dialog.host.session().setCurrentPrinter(qv::Printer{"Office_B"});
  const qv::DictionaryRef followed =
      ticketGetModelDictionary(&dialog.host.settings(), &dialog.host.session(), "750");
  ASSERT_TRUE(followed);
  EXPECT_NE(followed, original);
  EXPECT_EQ(PDECoreGetModelDictionary(dialog.qvSession()), original);

  // Without a printer there is no queue name to look under, so the ticket lookup gives none.
  dialog.host.session().setCurrentPrinter(std::nullopt);
  EXPECT_FALSE(ticketGetModelDictionary(&dialog.host.settings(), &dialog.host.session(), "750"));
  EXPECT_EQ(ticketGetPrintQueueName(&dialog.host.session()), std::nullopt);
  EXPECT_EQ(ticketGetPrintQueueName(nullptr), std::nullopt);
}

TEST(PDECoreGetModelDictionary, FailuresAreLogged) {
  {
    SCOPED_TRACE("no current printer");
    InitializedDialog dialog(kQVSecurityModelKey, std::nullopt);
    // Made after the dialog, so setup messages stay out and the exact comparison covers the lookup
    // alone.
    qv::LogCapture log;
    EXPECT_FALSE(PDECoreGetModelDictionary(dialog.qvSession()));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"PDECoreGetModelDictionary error3"});
  }
  {
    SCOPED_TRACE("no model key");
    TestDialog dialog;
    // The context was never initialized. Setting the queue name by hand leaves the model key as
    // the missing part, which logs error1:0 ahead of the closing error3.
    dialog.context.printQueueName = "Office_770";
    qv::LogCapture log;
    EXPECT_FALSE(PDECoreGetModelDictionary(dialog.qvSession()));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"PDECoreGetModelDictionary error1:0",
                                                        "PDECoreGetModelDictionary error3"}));
  }
  {
    SCOPED_TRACE("no PDESession");
    qv::LogCapture log;
    // A null session is told apart from a missing key by the number after error1, -1 instead of 0.
    // Both cases end with error3.
    EXPECT_FALSE(PDECoreGetModelDictionary(nullptr));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"PDECoreGetModelDictionary error1:-1",
                                                        "PDECoreGetModelDictionary error3"}));
  }
}

}  // namespace
