// The settings store: a file refused by its size before a byte is read, a
// FIFO or folder refused without blocking, the bound met exactly, and a
// replacement that is whole or leaves the old file as it was.

#include "tools/dialog-session/settings-store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp-folder.h"

namespace {

using qv::session::ReadBoundedFile;
using qv::session::ReplaceAtomically;
using qv::session::SettingsStoreError;
using qvtest::TempFolder;

// A file's bytes.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file of `size` bytes that takes no room on the disk.
void MakeSparse(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, size), 0) << path;
  close(fd);
}

// What reading each file gives: its bytes, or the start of the reason.
TEST(SettingsStore, ReadIsBoundedBeforeAnyByteIsRead) {
  TempFolder folder;
  const std::string exact = folder.file("exact");
  std::ofstream(exact) << std::string(16, 'x');
  const std::string over = folder.file("over");
  std::ofstream(over) << std::string(17, 'x');
  const std::string terabyte = folder.file("terabyte");
  MakeSparse(terabyte, off_t{1} << 40);
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    const char* name;
    std::string path;
    std::uint64_t bound;
    std::string bytes;   // what is read, when it is
    std::string reason;  // the start of the refusal, when it is refused
  } cases[] = {
      {"at the bound", exact, 16, std::string(16, 'x'), ""},
      {"one byte over", over, 16, "", "is 17 bytes, more than the 16 bytes"},
      {"sparse terabyte", terabyte, qv::session::MaxSettingsFileBytes(), "",
       "is 1099511627776 bytes, more than the 67108864 bytes"},
      {"FIFO without a writer", fifo, 16, "", "is not a regular file"},
      {"folder", folder.path(), 16, "", "is not a regular file"},
      {"missing", folder.file("missing"), 16, "", "cannot be opened: No such file"},
  };
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(ReadBoundedFile(c.path, c.bound), c.bytes) << c.name;
      EXPECT_TRUE(c.reason.empty()) << c.name << ": read, not refused";
    } catch (const SettingsStoreError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << c.name << ": " << error.what();
      EXPECT_FALSE(c.reason.empty()) << c.name << ": " << error.what();
    }
  }
}

// A replacement is whole; one stopped before the rename, or one that cannot
// be written, leaves the old file and no temporary file.
TEST(SettingsStore, ReplacementIsWholeOrNothing) {
  TempFolder folder;
  const int folderFd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folderFd, 0);
  const std::string target = folder.file("settings.plist");
  std::ofstream(target) << "old";

  EXPECT_THROW(ReplaceAtomically(folderFd, "settings.plist", "new",
                                 []() { throw SettingsStoreError("stopped"); }),
               SettingsStoreError);
  EXPECT_EQ(Contents(target), "old");

  ReplaceAtomically(folderFd, "settings.plist", "new");
  EXPECT_EQ(Contents(target), "new");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  close(folderFd);

  const int readOnly = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
  if (access(folder.path().c_str(), W_OK) != 0) {  // root writes anyway
    try {
      ReplaceAtomically(readOnly, "settings.plist", "newer");
      ADD_FAILURE() << "a read-only folder took the file";
    } catch (const SettingsStoreError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("cannot be created: ", 0), 0u) << error.what();
    }
  }
  chmod(folder.path().c_str(), 0700);
  close(readOnly);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file was left behind";
}

}  // namespace
