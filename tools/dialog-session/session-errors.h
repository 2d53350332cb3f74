// What the dialog session throws. Front ends turn these into their exit
// statuses and put their own words (an option's name, a step's place) in
// front of the message.
#pragma once

#include <stdexcept>
#include <string>

namespace qv::session {

// A mistake in what the session was asked: a field, panel or choice that does
// not exist, a step's text, a settings file that cannot be read or written.
// The message names what was wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A settings file the session was given could not be read or written: its path
// and why, apart, so that a front end can name the file in its own words.
class SettingsFileError : public UsageError {
 public:
  SettingsFileError(std::string path, std::string reason)
      : UsageError("the settings file " + path + ": " + reason),
        path_(std::move(path)),
        reason_(std::move(reason)) {}
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// The PPD, a plug-in, the scheduler, the queue, the document or the preset
// could not be used, or a job was not submitted or did not complete.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qv::session
