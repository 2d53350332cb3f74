// The process-wide platform: alerts recorded headlessly, languages, bundles.

#include "pdeframework/host/platform-process.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "pdeframework/controls/alert.h"

namespace qv {
namespace {

TEST(PlatformProcessTest, HeadlessAlertIsRecordedAndClosedWithItsDefaultButton) {
  PlatformProcess& process = PlatformProcess::current();
  process.takeShownAlerts();
  auto alert =
      Alert::alertWithMessageText("Enter an ID.\n", std::nullopt, std::nullopt, std::nullopt, "");
  EXPECT_EQ(alert->runModal(), NSAlertDefaultReturn);

  const std::vector<AlertRecord> shown = process.takeShownAlerts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].messageText, "Enter an ID.\n");
  EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(process.takeShownAlerts().empty());
}

// The host's presenter shows the alert and gives the answer; the alert is
// recorded all the same, so that a host's state lists every alert shown.
TEST(PlatformProcessTest, HostPresenterDecidesAndTheAlertIsRecorded) {
  PlatformProcess& process = PlatformProcess::current();
  process.takeShownAlerts();
  std::string seen;
  process.setAlertPresenter([&](const Alert& alert) {
    seen = alert.messageText();
    return NSAlertOtherReturn;
  });
  auto alert = Alert::alertWithMessageText("m", "Yes", "No", "Later", "");
  EXPECT_EQ(alert->runModal(), NSAlertOtherReturn);
  EXPECT_EQ(seen, "m");
  const std::vector<AlertRecord> shown = process.takeShownAlerts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Yes", "No", "Later"}));
  process.setAlertPresenter(nullptr);
}

// The start of a host's PlatformProcess as a copy of the framework built with
// another interface version or layout would lay it out: the two fields every
// build keeps first.
struct HostHeader {
  int version;
  std::size_t layoutSize;
};

TEST(PlatformProcessTest, AttachRefusesNullAndOtherVersions) {
  PlatformProcess& own = PlatformProcess::current();
  EXPECT_FALSE(PlatformProcess::attach(nullptr));
  EXPECT_EQ(&PlatformProcess::current(), &own);

  const struct {
    const char* name;
    HostHeader header;
    bool accepted;
  } cases[] = {
      {"same build", {PlatformProcess::kInterfaceVersion, sizeof(PlatformProcess)}, true},
      {"newer version", {PlatformProcess::kInterfaceVersion + 1, sizeof(PlatformProcess)}, false},
      {"older version", {PlatformProcess::kInterfaceVersion - 1, sizeof(PlatformProcess)}, false},
      {"larger layout", {PlatformProcess::kInterfaceVersion, sizeof(PlatformProcess) + 8}, false},
      {"smaller layout", {PlatformProcess::kInterfaceVersion, sizeof(PlatformProcess) - 8}, false},
  };
  for (const auto& c : cases) {
    HostHeader header = c.header;
    auto* host = reinterpret_cast<PlatformProcess*>(&header);
    EXPECT_EQ(PlatformProcess::attach(host), c.accepted) << c.name;
    // A refused host leaves this copy where it was.
    EXPECT_EQ(&PlatformProcess::current() == host, c.accepted) << c.name;
    // The header is no whole process: attach the copy back to its own.
    if (&PlatformProcess::current() != &own) {
      ASSERT_TRUE(PlatformProcess::attach(&own));
    }
  }
}

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlatformProcessTest, LanguagesComeFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, nullptr, {}},
      {"C locale", nullptr, nullptr, nullptr, "C.UTF-8", {}},
      {"LANG only", nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de"}},
      {"LC_ALL wins", nullptr, "ja_JP.UTF-8", "fr_FR", "de_DE", {"ja_JP", "ja"}},
      {"LC_MESSAGES before LANG", nullptr, nullptr, "fr_FR@euro", "de_DE", {"fr_FR", "fr"}},
      {"LANGUAGE list first",
       "ja:fr_CA",
       nullptr,
       nullptr,
       "de_DE",
       {"ja", "fr_CA", "fr", "de_DE", "de"}},
  };
  for (const Case& c : cases) {
    ScopedEnv language("LANGUAGE", c.language);
    ScopedEnv lcAll("LC_ALL", c.lcAll);
    ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(LanguagesFromEnvironment(), c.expected) << c.name;
  }
}

TEST(PlatformProcessTest, HostSetLanguagesOverrideTheEnvironment) {
  PlatformProcess process;
  ScopedEnv language("LANGUAGE", nullptr);
  ScopedEnv lcAll("LC_ALL", nullptr);
  ScopedEnv lcMessages("LC_MESSAGES", nullptr);
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  process.setPreferredLanguages({"ja"});
  EXPECT_EQ(process.preferredLanguages(), std::vector<std::string>{"ja"});
  process.usePreferredLanguagesFromEnvironment();
  EXPECT_EQ(process.preferredLanguages(), (std::vector<std::string>{"de_DE", "de"}));
}

}  // namespace
}  // namespace qv
