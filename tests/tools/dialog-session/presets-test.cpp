// The preset store: presets written, read back and compared; the folders and
// files it makes; the files and folders it refuses, each left as it was; and
// what of the dialog's settings a preset keeps.

#include "tools/dialog-session/presets.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/temp-folder.h"

namespace {

using qv::session::PresetError;
using qv::session::PresetStore;
using qvtest::TempFolder;

// Reads a whole file.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A file's permission bits.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Print settings as the dialog holds them: two queues' model dictionaries,
// the top-level copies printing made, the job's name and other entries.
qv::DictionaryRef SampleSettings() {
  qv::DictionaryRef queueA = qv::Dictionary::create();
  queueA->set("Staple", "TopLeft");
  queueA->set("talverin.printers.770.secureName", "31323334");
  qv::DictionaryRef queueB = qv::Dictionary::create();
  queueB->set("Staple", "DualLeft");
  qv::DictionaryRef byQueue = qv::Dictionary::create();
  byQueue->set("office", queueA);
  byQueue->set("annex", queueB);

  qv::DictionaryRef settings = qv::Dictionary::create();
  settings->set("750", byQueue);
  settings->set("Staple", "TopLeft");
  settings->set("talverin.printers.770.secureName", "31323334");
  settings->set("com.apple.print.JobInfo.PMJobName", "report.ps");
  settings->set("com.apple.print.PaperInfo.PMPaperName", "A4");
  settings->set("com.apple.print.PageToPaperMappingType", qv::Value::integer(2));
  settings->set("talverin.test.flag", qv::Value::boolean(true));
  settings->set("talverin.test.bytes", qv::Value::data({0, 1, 0xFF}));
  settings->set("talverin.test.text", "Zo\xC3\xAB \"M\xC3\xA4rz\" <&>");
  return settings;
}

// Written, read back equal; the folders and file private; no temporary file
// left; a second write replaces the first whole.
TEST(PresetStore, WrittenPresetReadsBackEqual) {
  TempFolder home;
  const std::string folder = home.file("config/talverin/presets");
  const PresetStore store(folder);
  const qv::DictionaryRef settings = SampleSettings();

  store.write("office", settings);
  const qv::DictionaryRef read = store.read("office");
  ASSERT_TRUE(read);
  EXPECT_TRUE(qv::Value(read) == qv::Value(settings));
  for (const std::string& made : {home.file("config"), home.file("config/talverin"), folder}) {
    EXPECT_EQ(ModeOf(made), 0700u) << made;
  }
  EXPECT_EQ(ModeOf(store.pathOf("office")), 0600u);

  qv::DictionaryRef other = qv::Dictionary::create();
  other->set("Staple", "None");
  store.write("office", other);
  EXPECT_TRUE(qv::Value(store.read("office")) == qv::Value(other));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
  }
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

// A preset that was never stored reads as none, folder or not.
TEST(PresetStore, MissingPresetReadsAsNone) {
  TempFolder home;
  const PresetStore missingFolder(home.file("nowhere/presets"));
  EXPECT_FALSE(missingFolder.read("office"));
  const PresetStore store(home.path());
  EXPECT_FALSE(store.read("office"));
  EXPECT_TRUE(store.list().empty());
}

// Listing is sorted and shows only presets; deleting removes one, and a
// second delete names it.
TEST(PresetStore, ListAndDelete) {
  TempFolder home;
  const PresetStore store(home.path());
  for (const char* name : {"office", "Annex", "b\xC3\xBCro 2"}) {
    store.write(name, qv::Dictionary::create());
  }
  std::ofstream(home.file("notes.txt")) << "not a preset";
  std::ofstream(home.file(".office.plist.tmp123")) << "a stray temporary file";
  EXPECT_EQ(store.list(), (std::vector<std::string>{"Annex", "b\xC3\xBCro 2", "office"}));

  store.remove("office");
  EXPECT_EQ(store.list(), (std::vector<std::string>{"Annex", "b\xC3\xBCro 2"}));
  try {
    store.remove("office");
    ADD_FAILURE() << "deleting a missing preset succeeded";
  } catch (const PresetError& error) {
    EXPECT_NE(std::string(error.what()).find("office"), std::string::npos) << error.what();
  }
}

// Names become file names: nothing that leaves the folder, hides or breaks a line.
TEST(PresetStore, NamesThatCannotBeFileNames) {
  for (const std::string& bad :
       {std::string(), std::string(".hidden"), std::string("a/b"), std::string("../up"),
        std::string("tab\there"), std::string("line\nend"), std::string(201, 'x')}) {
    EXPECT_FALSE(qv::session::IsPresetName(bad)) << bad;
    TempFolder home;
    EXPECT_THROW(PresetStore(home.path()).write(bad, qv::Dictionary::create()), PresetError) << bad;
  }
  for (const std::string& good : {std::string("office"), std::string("Q3 report"),
                                  std::string("b\xC3\xBCro"), std::string(200, 'x')}) {
    EXPECT_TRUE(qv::session::IsPresetName(good)) << good;
  }
}

// Files and folders the store must not trust. Each case prepares the preset
// "office" in `folder`; reading and writing it must fail naming `named`, and
// leave the file (its bytes, mode and link) as it was.
struct RefusedCase {
  const char* name;
  std::function<void(const std::string& folder, const std::string& outside)> prepare;
  const char* named;
  bool writeRefused;  // false: the content is bad, but the store may replace it
};

// A valid preset file at a path, with a mode.
void ValidPreset(const std::string& path, mode_t mode) {
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict><key>Staple</key>"
                         "<string>TopLeft</string></dict></plist>\n";
  chmod(path.c_str(), mode);
}

const RefusedCase kRefusedCases[] = {
    {"SymbolicLink",
     [](const std::string& folder, const std::string& outside) {
       ValidPreset(outside + "/target.plist", 0600);
       symlink((outside + "/target.plist").c_str(), (folder + "/office.plist").c_str());
     },
     "symbolic link", true},
    {"WritableByGroup",
     [](const std::string& folder, const std::string&) {
       ValidPreset(folder + "/office.plist", 0620);
     },
     "writable by group or others", true},
    {"WritableByOthers",
     [](const std::string& folder, const std::string&) {
       ValidPreset(folder + "/office.plist", 0602);
     },
     "writable by group or others", true},
    {"NotARegularFile",
     [](const std::string& folder, const std::string&) {
       mkfifo((folder + "/office.plist").c_str(), 0600);
     },
     "not a regular file", true},
    {"Malformed",
     [](const std::string& folder, const std::string&) {
       std::ofstream(folder + "/office.plist") << "<plist><dict><key>Staple</key>";
       chmod((folder + "/office.plist").c_str(), 0600);
     },
     "not a property list", false},
    {"NotADictionary",
     [](const std::string& folder, const std::string&) {
       std::ofstream(folder + "/office.plist")
           << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string>"
              "</array></plist>";
       chmod((folder + "/office.plist").c_str(), 0600);
     },
     "not a dictionary", false},
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusedPresetTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPresetTest, IsNamedAndLeftAsItWas) {
  const RefusedCase& c = GetParam();
  TempFolder folder;
  TempFolder outside;
  c.prepare(folder.path(), outside.path());
  const PresetStore store(folder.path());
  const std::string path = store.pathOf("office");
  auto snapshot = [&]() {
    struct stat info {};
    lstat(path.c_str(), &info);
    std::error_code error;
    const std::string link = std::filesystem::is_symlink(path, error)
                                 ? std::filesystem::read_symlink(path, error).string()
                                 : std::string();
    const bool fifo = S_ISFIFO(info.st_mode);
    return std::to_string(info.st_mode) + "|" + link + "|" + (fifo ? "" : Slurp(path)) + "|" +
           Slurp(outside.file("target.plist"));
  };
  const std::string before = snapshot();

  try {
    store.read("office");
    ADD_FAILURE() << "read accepted it";
  } catch (const PresetError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
  if (c.writeRefused) {
    EXPECT_THROW(store.write("office", SampleSettings()), PresetError);
  }
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(PresetStore, RefusedPresetTest, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

// A file or folder of another user is refused (needs root to make one).
TEST(PresetStore, AnotherUsersFileOrFolderIsRefused) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) {
    GTEST_SKIP() << "making another user's file needs root and the user nobody";
  }
  TempFolder folder;
  const PresetStore store(folder.path());
  ValidPreset(store.pathOf("office"), 0600);
  ASSERT_EQ(chown(store.pathOf("office").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string before = Slurp(store.pathOf("office"));
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      attempt == 0 ? static_cast<void>(store.read("office"))
                   : store.write("office", qv::Dictionary::create());
      ADD_FAILURE() << "another user's preset was used";
    } catch (const PresetError& error) {
      EXPECT_NE(std::string(error.what()).find("belongs to another user"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(Slurp(store.pathOf("office")), before);

  ASSERT_EQ(chown(folder.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_THROW(store.list(), PresetError);
}

// A presets folder that is a link, or that others can write to, is not used.
TEST(PresetStore, UnsafeFolderIsRefused) {
  TempFolder home;
  const std::string real = home.file("real");
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  const std::string link = home.file("presets");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  EXPECT_THROW(PresetStore(link).write("office", qv::Dictionary::create()), PresetError);
  EXPECT_THROW(PresetStore(link).read("office"), PresetError);
  EXPECT_FALSE(std::filesystem::exists(real + "/office.plist"));

  ASSERT_EQ(chmod(real.c_str(), 0777), 0);
  try {
    PresetStore(real).write("office", qv::Dictionary::create());
    ADD_FAILURE() << "a folder writable by others was used";
  } catch (const PresetError& error) {
    EXPECT_NE(std::string(error.what()).find(real), std::string::npos) << error.what();
  }
}

// A preset keeps the choices and entries of every queue, not what printing
// copied to the top level for one job or the job's name.
TEST(PresetSettings, LeavesOutWhatBelongsToOneJob) {
  const qv::DictionaryRef settings = SampleSettings();
  const qv::DictionaryRef kept = qv::session::PresetSettings(settings);
  for (const char* gone :
       {"Staple", "talverin.printers.770.secureName", "com.apple.print.JobInfo.PMJobName"}) {
    EXPECT_TRUE(kept->get(gone).isNone()) << gone;
    EXPECT_FALSE(settings->get(gone).isNone()) << gone << " was taken from the dialog's settings";
  }
  for (const char* stays :
       {"750", "com.apple.print.PaperInfo.PMPaperName", "com.apple.print.PageToPaperMappingType",
        "talverin.test.flag", "talverin.test.bytes", "talverin.test.text"}) {
    EXPECT_TRUE(kept->get(stays) == settings->get(stays)) << stays;
  }
}

}  // namespace
