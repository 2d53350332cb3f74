// Presets: print settings kept between dialogs under a name, one property-list
// file per preset in $XDG_CONFIG_HOME/talverin/presets/ (by default
// ~/.config/talverin/presets/). The folder is private (0700), every file 0600,
// and a file is replaced through a temporary file and a rename, so that a
// crash never leaves half a preset.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "pdeframework/host/value.h"

namespace qv::session {

// The print-settings key of the job's name, which belongs to one job only.
inline constexpr const char* kJobNameKey = "com.apple.print.JobInfo.PMJobName";

// A preset that cannot be used, stored or deleted. The message names the file
// and says why; a refused file is left as it was.
class PresetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a name can name a preset: it becomes a file name, so it must not be
// empty, begin with ".", hold "/" or control characters, or be longer than
// 200 bytes.
bool IsPresetName(const std::string& name);

// The print settings a preset keeps of the dialog's: a copy without what
// belongs to one job only, namely the job's name and the top-level entries
// that printing copied from the model dictionaries (a model dictionary
// remembers those choices for its own queue; left at the top level they would
// reach the jobs of every other queue).
qv::DictionaryRef PresetSettings(const qv::DictionaryRef& settings);

// The presets in one folder.
class PresetStore {
 public:
  explicit PresetStore(std::string folder) : folder_(std::move(folder)) {}

  // The user's folder: $XDG_CONFIG_HOME (when it is an absolute path) or
  // $HOME/.config (the password database's home when HOME is unset), then
  // talverin/presets.
  static std::string DefaultFolder();

  const std::string& folder() const { return folder_; }

  // The file of a preset.
  std::string pathOf(const std::string& name) const;

  // Reads a preset: null when there is none of that name. Throws PresetError
  // for a name that cannot be a preset's, for a folder or file that is a
  // symbolic link, is not a plain folder or file, belongs to another user or
  // is writable by group or others, and for a file that does not parse or
  // does not hold a dictionary.
  qv::DictionaryRef read(const std::string& name) const;

  // Stores the settings (as they are: callers pass PresetSettings) as an XML
  // property list, creating the folders with mode 0700. An existing file that
  // read would refuse is refused and left alone. Throws PresetError.
  void write(const std::string& name, const qv::DictionaryRef& settings) const;

  // The names of the stored presets, sorted; none when the folder is missing.
  // Throws PresetError for an unsafe folder.
  std::vector<std::string> list() const;

  // Deletes a preset; throws PresetError when there is none of that name.
  void remove(const std::string& name) const;

 private:
  std::string folder_;
};

}  // namespace qv::session
