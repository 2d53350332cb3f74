// The PINs of jobs that wait to print, kept in memory only: never in a job
// attribute, the spool or the state file.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace qv {

// PINs by printer and job. Invariant: an entry lives from the job's creation
// until the job takes it to print or ends; its text is wiped when it goes.
// Safe to use from PAPPL's client and job threads.
class JobSecrets {
 public:
  JobSecrets() = default;
  JobSecrets(const JobSecrets&) = delete;
  JobSecrets& operator=(const JobSecrets&) = delete;
  ~JobSecrets();

  // Keeps `pin` for the job.
  void put(int printerId, int jobId, std::string pin);

  // Takes the job's PIN out of the store; none when there is none.
  std::optional<std::string> take(int printerId, int jobId);

  // Forgets the job's PIN.
  void erase(int printerId, int jobId);

 private:
  std::mutex mutex_;
  std::map<std::pair<int, int>, std::string> pins_;
};

// Overwrites a secret's bytes before its memory is given back.
void Wipe(std::string& secret);

}  // namespace qv
