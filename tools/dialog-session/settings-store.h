// The one place print settings touch the disk: a settings file or a preset is
// read with one bounded read and written with one atomic replacement.
//
// A file's size is checked before a byte of it is read, and the read stops at
// the same bound, so a preset or settings file larger than memory (a sparse
// file, one that grows while it is read) is refused with its reason instead of
// being taken in whole. A file is replaced through a private temporary file in
// its own folder, written, synced and renamed over it, so that a crash never
// leaves half a file.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace qv::session {

// A file that cannot be read or written. `what()` is the short reason in the
// store's words ("is 1099511627776 bytes, more than ..."), which callers put
// after the name of the file they meant.
class SettingsStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest settings file or preset read: the property-list reader's own
// bound on its input.
std::uint64_t MaxSettingsFileBytes();

// Reads the whole of an open regular file, at most `maxBytes`. Refuses a file
// that is not a regular file or whose size is above the bound before reading
// anything, and one that grows past the bound while it is read.
std::string ReadBounded(int fd, std::uint64_t maxBytes = MaxSettingsFileBytes());

// Opens `path` without following a FIFO's writer (no blocking open) and reads
// it as ReadBounded does.
std::string ReadBoundedFile(const std::string& path,
                            std::uint64_t maxBytes = MaxSettingsFileBytes());

// Replaces `fileName` in the open folder `folderFd` by `bytes`: a fresh
// temporary file (mode 0600, never through a link) written whole and synced,
// then renamed over the old one. `beforeRename`, when given, runs just before
// the rename and may throw to stop it; the temporary file is removed on every
// failure. Throws SettingsStoreError with "cannot be created", "cannot be
// written" or "cannot be replaced" and the system's reason.
void ReplaceAtomically(int folderFd, const std::string& fileName, const std::string& bytes,
                       const std::function<void()>& beforeRename = {});

}  // namespace qv::session
