// The security panel's real entries in GTK: its plug-in, loaded through the
// dialog session with the GTK widget factory installed, gets GTK entries, and
// its edit rule runs on the characters typed into them. A ninth character in
// the secure-print ID (at most eight) is refused with the caret where it was.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/step-runner.h"

namespace {

// Runs steps given as words.
void RunSteps(qv::session::DialogSession& session, const std::vector<std::string>& words) {
  for (const qv::session::Step& step : qv::session::ParseStepWords(words)) {
    qv::session::RunStep(session, step);
  }
}

TEST(SecurityEntryTest, NinthCharacterOfTheSecureIDIsRefusedCaretUnchanged) {
  if (!gtk_init_check()) {
    GTEST_SKIP() << "no display (run under xvfb-run)";
  }
  qv::PlatformProcess::current().log().setStandardErrorEnabled(false);
  qv::PlatformProcess::current().log().setSyslogEnabled(false);
  qv::PlatformProcess::current().setWidgetFactory(std::make_shared<qv::GtkWidgetFactory>());
  qv::session::SessionConfig config;
  config.ppd = QV_SAMPLE_PPD;
  config.pluginFolder = QV_PLUGIN_FOLDER;
  config.panels = std::vector<std::string>{"security"};
  {
    qv::session::DialogSession session(config);
    session.start();
    ASSERT_EQ(session.openPanels().size(), 1u);
    qv::View* view = session.openPanels().front().panel->panelView();
    auto* secureID = static_cast<qv::TextField*>(view->controlNamed("secureIDEditText"));
    ASSERT_NE(secureID, nullptr);
    GtkWidget* entry = qv::GtkWidgetOf(secureID);
    ASSERT_TRUE(entry != nullptr && GTK_IS_ENTRY(entry));

    // 1. Secure printing enables the field; eight characters fill it.
    RunSteps(session,
             {"select", "waitModePopUp", "secure", "type", "secureIDEditText", "1234abcd"});
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "1234abcd");

    // 2. A ninth, typed with the caret after the fourth, is refused there.
    secureID->setSelectedRange({4, 0});
    EXPECT_EQ(secureID->userType("X"), qv::UserActionResult::Done);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "1234abcd");
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(entry)), 4);

    // 3. Backspace takes the fourth character; a character the ID does not
    //    take is removed, the caret staying after what was typed before it.
    RunSteps(session, {"erase", "secureIDEditText", "1"});
    secureID->setSelectedRange({2, 0});
    EXPECT_EQ(secureID->userType("+"), qv::UserActionResult::Done);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "123abcd");
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(entry)), 2);
    session.shutDown();
  }
  qv::PlatformProcess::current().setWidgetFactory(nullptr);
}

}  // namespace
