// Bundles: Info.plist, localized strings with English fallback, and the bad
// bundles a host may meet (no Info.plist, missing module or factory).

#include "pdeframework/host/bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/plugin-module.h"
#include "pdeframework/host/property-list.h"
#include "pdeframework/host/system-log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
const std::string kBundles = QV_TEST_BUNDLES;

// The scratch folder is made afresh for each test and removed after it. The process ID in its name
// keeps test processes that run at the same time out of each other's folders.
class BundleTest : public testing::Test {
 protected:
  void SetUp() override {
    // Many of these tests cause log lines on purpose. Turning off standard error keeps them out of
    // the test output, while LogCapture still receives them.
    SystemLog::shared().setStandardErrorEnabled(false);
    root_ = fs::temp_directory_path() / ("qv-bundles-" + std::to_string(::getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    // The preferred languages and the log are shared by the whole process, so what a test changed
    // there must be put back or later tests would see it.
    PlatformProcess::current().usePreferredLanguagesFromEnvironment();
    SystemLog::shared().setStandardErrorEnabled(true);
  }

  // Makes a bundle folder with an Info.plist of the given entries and,
  // optionally, a copy of test module A under the given name. Unless the
  // entries name one, the identifier is "talverin.test." and the folder's name.
  std::string MakeBundle(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& info,
                         const std::string& moduleCopy = "") {
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    DictionaryRef plist = Dictionary::create();
    // The default identifier goes in before the given entries, so that an entry with the same key
    // replaces it. Without one, the folder "a.plugin" gets "talverin.test.a.plugin".
    plist->set("CFBundleIdentifier", "talverin.test." + name);
    for (const auto& [key, value] : info) {
      plist->set(key, value);
    }
    // This is an EXPECT because the ASSERT macros return without a value, which a function
    // returning a string does not allow.
    EXPECT_TRUE(WritePropertyListFile(dir / "Info.plist", plist, PropertyListFormat::Binary));
    if (!moduleCopy.empty()) {
      // Copying fails with an exception if the target is already there, so a test must not make
      // the same bundle with a module twice.
      fs::copy_file(kBundles + "/TestPaneA.plugin/qv_test_plugin_A.so", dir / moduleCopy);
    }
    return dir;
  }

  fs::path root_;
};

TEST_F(BundleTest, InfoPlistGivesIdentityAndPaths) {
  const auto bundle = Bundle::bundleWithPath(kBundles + "/TestPaneA.plugin");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleIdentifier(), "talverin.test.pde.A");
  EXPECT_EQ(bundle->principalClassName(), "TestPanePlugIn_0A1B2C3D_4E5F_4061_8273_94A5B6C7D8E9");
  EXPECT_EQ(bundle->executablePath(), kBundles + "/TestPaneA.plugin/qv_test_plugin_A.so");
  EXPECT_EQ(bundle->resourcePath(), kBundles + "/TestPaneA.plugin/Resources");
  EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleIdentifier").stringValue(),
            "talverin.test.pde.A");
  // Not loaded: not found by identifier.
  EXPECT_EQ(Bundle::bundleWithIdentifier("talverin.test.pde.A"), nullptr);
}

TEST_F(BundleTest, LocalizedStringsFollowTheLanguagesWithEnglishLast) {
  const auto bundle = Bundle::bundleWithPath(kBundles + "/TestPaneA.plugin");
  ASSERT_TRUE(bundle);
  // The cases below hold pointers to these two strings, so that null can stand for an argument not
  // given. The strings must therefore outlive the table.
  const std::string fallback = "given value";
  const std::string otherTable = "Other";
  struct Case {
    const char* name;
    std::vector<std::string> languages;
    const char* key;
    const std::string* value;
    const std::string* table;
    const char* expected;
    const char* logged;  // the one log line, or none
  };
  // The whole line is compared, so it also pins the table name used when the caller names none:
  // Localizable.
  const char* noKey =
      "bundle talverin.test.pde.A: no localized string for key \"NoSuchKey\" in table "
      "Localizable";
  const char* noTitle =
      "bundle talverin.test.pde.A: no localized string for key \"PDETitle\" in table Other";
  // A lookup tries the preferred languages, then English, and neither step logs anything: with
  // "de" preferred, "OnlyInEnglish" still gives "English only". If English lacks the key too, the
  // caller's value comes back, or else the key itself, and one line is logged. A language holding
  // a path, such as "../de", does not lead to the German strings.
  const Case cases[] = {
      {"german", {"de_AT", "de"}, "PDETitle", nullptr, nullptr, "Testfeld für Drücker", nullptr},
      {"german lacks key", {"de"}, "OnlyInEnglish", nullptr, nullptr, "English only", nullptr},
      {"french falls back", {"fr"}, "Collate", nullptr, nullptr, "Collate", nullptr},
      {"no language", {}, "PDETitle", nullptr, nullptr, "Test Panel", nullptr},
      {"missing key", {"de"}, "NoSuchKey", nullptr, nullptr, "NoSuchKey", noKey},
      {"missing key with value", {"de"}, "NoSuchKey", &fallback, nullptr, "given value", noKey},
      {"missing table", {"de"}, "PDETitle", nullptr, &otherTable, "PDETitle", noTitle},
      {"language with a path", {"../de"}, "PDETitle", nullptr, nullptr, "Test Panel", nullptr},
  };
  for (const Case& c : cases) {
    // One bundle object serves all the cases, so a change of languages must take effect on a
    // bundle that is already open.
    PlatformProcess::current().setPreferredLanguages(c.languages);
    // A fresh capture for each case keeps the lines of one case from being counted in the next.
    LogCapture log;
    EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected) << c.name;
    // A case without a log line expects an empty list, so an unexpected line fails the test as
    // well.
    const std::vector<std::string> logged =
        c.logged != nullptr ? std::vector<std::string>{c.logged} : std::vector<std::string>{};
    EXPECT_EQ(log.messages(), logged) << c.name;
  }
}

TEST_F(BundleTest, BadBundlesGiveNoneAndALogLine) {
  const std::string module = "module.so";
  const std::string goodClass = "TestPanePlugIn_0A1B2C3D_4E5F_4061_8273_94A5B6C7D8E9";
  fs::create_directories(root_ / "empty.plugin");
  const std::string root = root_.string();
  struct Case {
    const char* name;
    std::string path;
    // False means that bundleWithPath itself gives null. True means that the bundle opens and the
    // fault shows only when its module is loaded.
    bool opens;
    // Only the start is compared, because some lines go on with the system's or the loader's own
    // error text.
    std::string logged;  // the start of the one log line
  };
  // The MakeBundle calls run while this table is built, so the folders are there before the loop
  // starts. Each bundle has one fault: "d.plugin" holds a real module, but its class OtherPlugIn_1
  // asks for the factory QVCreate_OtherPlugIn_1, which that module lacks.
  const Case cases[] = {
      {"no Info.plist", root + "/empty.plugin", false,
       "bundle " + root + "/empty.plugin: no usable Info.plist (cannot open " + root +
           "/empty.plugin/Info.plist"},
      {"no folder", root + "/missing.plugin", false,
       "bundle " + root + "/missing.plugin: no usable Info.plist (cannot open " + root +
           "/missing.plugin/Info.plist"},
      {"no module named", MakeBundle("a.plugin", {{"NSPrincipalClass", goodClass}}), true,
       "bundle talverin.test.a.plugin: no module named in Info.plist (CFBundleExecutable)"},
      {"module outside the bundle",
       MakeBundle("b.plugin", {{"NSPrincipalClass", goodClass}, {"CFBundleExecutable", "../x.so"}}),
       true, "bundle talverin.test.b.plugin: no module named in Info.plist (CFBundleExecutable)"},
      {"missing module",
       MakeBundle("c.plugin", {{"NSPrincipalClass", goodClass}, {"CFBundleExecutable", module}}),
       true,
       "bundle talverin.test.c.plugin: module cannot be loaded: " + root + "/c.plugin/module.so: "},
      {"missing factory",
       MakeBundle("d.plugin",
                  {{"NSPrincipalClass", "OtherPlugIn_1"}, {"CFBundleExecutable", module}}, module),
       true,
       "bundle talverin.test.d.plugin: module " + root +
           "/d.plugin/module.so has no factory QVCreate_OtherPlugIn_1"},
      {"class that is no symbol",
       MakeBundle("e.plugin", {{"NSPrincipalClass", "Bad Class"}, {"CFBundleExecutable", module}},
                  module),
       true,
       "bundle talverin.test.e.plugin: no usable principal class in Info.plist (NSPrincipalClass)"},
      {"module that is no module",
       MakeBundle("f.plugin",
                  {{"NSPrincipalClass", goodClass}, {"CFBundleExecutable", "Info.plist"}}),
       true,
       "bundle talverin.test.f.plugin: module cannot be loaded: " + root +
           "/f.plugin/Info.plist: "},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const auto bundle = Bundle::bundleWithPath(c.path);
    EXPECT_EQ(bundle != nullptr, c.opens) << c.name;
    // The load is tried even when the bundle is null. It must then give null without logging,
    // since the one line allowed below already came from opening the bundle.
    EXPECT_EQ(PlugInModule::load(bundle), nullptr) << c.name;
    const std::vector<std::string> messages = log.messages();
    // This must stop the test on failure, because the next line reads the first message.
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_TRUE(messages[0].starts_with(c.logged)) << c.name << ": " << messages[0];
  }

  // An Info.plist that is not a dictionary.
  fs::create_directories(root_ / "g.plugin");
  // This file is a well-formed property list whose top value is a string. It therefore gets past
  // the reading and fails on the kind of its value, which gives another reason in the log than a
  // missing file.
  WritePropertyListFile(root_ / "g.plugin" / "Info.plist", Value("text"), PropertyListFormat::Xml);
  LogCapture log;
  EXPECT_EQ(Bundle::bundleWithPath(root_ / "g.plugin"), nullptr);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"bundle " + root +
                                                     "/g.plugin: no usable Info.plist (not a "
                                                     "dictionary)"});
}

TEST_F(BundleTest, ACopiedModuleLoadsFromItsNewBundle) {
  // The identifier and the file name may differ from the original bundle's, but the class must
  // stay the same, because the name of the module's factory is made from it.
  const std::string path =
      MakeBundle("copy.plugin",
                 {{"CFBundleIdentifier", "talverin.test.copy"},
                  {"NSPrincipalClass", "TestPanePlugIn_0A1B2C3D_4E5F_4061_8273_94A5B6C7D8E9"},
                  {"CFBundleExecutable", "copy.so"}},
                 "copy.so");
  auto module = PlugInModule::load(Bundle::bundleWithPath(path));
  ASSERT_TRUE(module);
  // The bundle is found by its identifier only because its module is loaded, and the lookup gives
  // the very object the module holds.
  EXPECT_EQ(Bundle::bundleWithIdentifier("talverin.test.copy"), module->bundle());
  // The plug-in made here is destroyed at the end of this statement, before the module that holds
  // its code goes away.
  EXPECT_TRUE(module->createPlugIn());
}

}  // namespace
}  // namespace qv
