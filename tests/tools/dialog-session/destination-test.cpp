// The dialog's own actions on the destination and the document: switching to
// another queue (with a PPD of its own, or one that cannot be read), changing
// the document's paper, closing the panels.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pdeframework/host/notification-center.h"
#include "pdeframework/host/platform-process.h"
#include "session-test-support.h"

namespace sessiontest {
namespace {

using Output = DialogSession::Output;

// The names of the open panels.
std::vector<std::string> OpenPanelNames(const DialogSession& session) {
  std::vector<std::string> names;
  for (const DialogSession::OpenPanel& open : session.openPanels()) {
    names.push_back(open.name);
  }
  return names;
}

// Counts the paper changes posted while it lives.
struct PaperChanges {
  PaperChanges() {
    qv::PlatformProcess::current().defaultCenter().addObserver(
        this, [this](const qv::Notification&) { ++posted; },
        kPMPrintDestinationPaperDidChangeNotification, nullptr);
  }
  ~PaperChanges() { qv::PlatformProcess::current().defaultCenter().removeObserver(this); }
  PaperChanges(const PaperChanges&) = delete;
  PaperChanges& operator=(const PaperChanges&) = delete;
  int posted = 0;
};

const std::vector<std::string> kAllPanels = {"security", "finishing", "setup"};

// A queue with a PPD of its own: the panels are made afresh on it, the first
// queue's settings stay, and switching back brings its panels back.
TEST_F(DialogSessionTest, DestinationWithItsOwnPPDRemakesThePanelsOnIt) {
  std::vector<bool> observed;  // outlives the session, which tells it as it shuts down
  std::unique_ptr<DialogSession> session = Start();
  session->setPanelsObserver([&](bool opened) { observed.push_back(opened); });
  session->select("outputBinPopUp", "FaceUp", "window");

  ExpectRecord(session->openDestination(kBareQueue, "window"), "destination bare", "window", "ok",
               "", "");
  EXPECT_EQ(session->queueId(), kBareQueue);
  EXPECT_EQ(session->ppdPath(), Config().ppdForQueue.at(kBareQueue));
  ASSERT_NE(session->ppd(), nullptr);
  EXPECT_STREQ(session->ppd()->modelname, "TALVERIN 750 bare queue");
  EXPECT_EQ(OpenPanelNames(*session), kAllPanels);
  EXPECT_EQ(observed, (std::vector<bool>{false, true}));
  EXPECT_TRUE(Field(*session, "outputBinPopUp")->isHidden());
  EXPECT_EQ(ModelValue(*session, "750", "OutputBin"), "FaceUp");

  session->openDestination("default", "window");
  EXPECT_EQ(session->ppdPath(), std::string(QV_SAMPLE_PPD));
  EXPECT_FALSE(Field(*session, "outputBinPopUp")->isHidden());
  EXPECT_EQ(SelectedChoice(*session, "outputBinPopUp"), "FaceUp");
  EXPECT_TRUE(Said(Output::Notice).empty());
}

// A PPD that cannot be read leaves the dialog without panels, says why, and
// throws nothing; the next destination opens them again.
TEST_F(DialogSessionTest, DestinationWhosePPDCannotBeReadOpensNoPanel) {
  const std::string notAPPD = home_.file("not-a-ppd.ppd");
  std::ofstream(notAPPD) << "This is plain text.\n";
  struct Case {
    const char* queue;
    std::string ppd;
  };
  const Case cases[] = {
      {"gone", home_.file("missing.ppd")}, {"text", notAPPD}, {"folder", home_.path()}};
  SessionConfig config = Config();
  for (const Case& c : cases) {
    config.ppdForQueue[c.queue] = c.ppd;
  }
  std::unique_ptr<DialogSession> session = Start(config);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    output_.clear();

    ExpectRecord(session->openDestination(c.queue, "window"), std::string("destination ") + c.queue,
                 "window", "ok", "the destination's PPD cannot be read; no panel is open", "");
    EXPECT_TRUE(session->openPanels().empty());
    EXPECT_EQ(session->queueId(), c.queue);
    EXPECT_EQ(session->ppd(), nullptr);
    EXPECT_FALSE(session->ppdPath());
    EXPECT_FALSE(session->fieldKind("outputBinPopUp"));
    const std::vector<std::string> notices = Said(Output::Notice);
    ASSERT_EQ(notices.size(), 4u);
    const std::string named =
        "destination " + std::string(c.queue) + ": the PPD " + c.ppd + " cannot be read: ";
    EXPECT_EQ(notices[0].rfind(named, 0), 0u) << notices[0];
    EXPECT_EQ(notices[1], "panel security: no panel for destination " + std::string(c.queue) +
                              " (the destination has no PPD)");

    session->openDestination("default", "window");
    EXPECT_EQ(OpenPanelNames(*session), kAllPanels);
  }
}

// A new paper is the document's, and the panels hear of it: envelopes forbid
// stapling in the sample PPD.
TEST_F(DialogSessionTest, PaperChangeIsPostedToThePanels) {
  std::unique_ptr<DialogSession> session = Start();
  PaperChanges changes;
  ASSERT_TRUE(Field(*session, "staplePopUp")->isEnabled());

  ExpectRecord(session->setPaper({"Env10", 297, 684}, "window"), "paper Env10 297x684", "window",
               "ok", "", "");
  EXPECT_EQ(changes.posted, 1);
  EXPECT_EQ(session->paperName(), "Env10");
  EXPECT_FALSE(Field(*session, "staplePopUp")->isEnabled());

  // A size that is no whole number of points is recorded as given.
  EXPECT_EQ(session->setPaper({"Custom", 595.5, 841.89}, "window").text,
            "paper Custom 595.5x841.89");
  EXPECT_TRUE(Field(*session, "staplePopUp")->isEnabled());
}

TEST_F(DialogSessionTest, CloseDestroysThePanels) {
  std::vector<bool> observed;  // outlives the session, which tells it as it shuts down
  std::unique_ptr<DialogSession> session = Start();
  session->setPanelsObserver([&](bool opened) { observed.push_back(opened); });
  ExpectRecord(session->close("window"), "close", "window", "ok", "", "");
  EXPECT_TRUE(session->openPanels().empty());
  EXPECT_EQ(observed, std::vector<bool>{false});
  EXPECT_THROW(session->check("qvcollateCheckBox", true, "window"), qv::session::UsageError);
}

}  // namespace
}  // namespace sessiontest
