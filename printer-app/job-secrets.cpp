// In-memory PINs of waiting jobs.

#include "printer-app/job-secrets.h"

#include <string.h>

namespace qv {

// A PIN goes in through put() and leaves by one take() or erase(), each under the same mutex,
// keyed by printer and job ID.
void Wipe(std::string& secret) {
  // Must run before clear(), which makes size() zero; unlike memset, explicit_bzero is not
  // optimised away.
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

JobSecrets::~JobSecrets() {
  for (auto& entry : pins_) {
    Wipe(entry.second);
  }
}

void JobSecrets::put(int printerId, int jobId, std::string pin) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new key gives an empty string; a repeated one gives the earlier PIN, overwritten before it
  // is replaced.
  std::string& slot = pins_[{printerId, jobId}];
  Wipe(slot);
  slot = std::move(pin);
}

std::optional<std::string> JobSecrets::take(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pins_.find({printerId, jobId});
  if (found == pins_.end()) {
    return std::nullopt;
  }
  std::optional<std::string> pin(std::move(found->second));
  Wipe(found->second);
  pins_.erase(found);
  return pin;
}

void JobSecrets::erase(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pins_.find({printerId, jobId});
  // Does nothing once take() has removed the entry.
  if (found != pins_.end()) {
    Wipe(found->second);
    pins_.erase(found);
  }
}

}  // namespace qv
