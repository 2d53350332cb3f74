// In-memory PINs of waiting jobs.

#include "printer-app/job-secrets.h"

#include <string.h>

void QVWipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

QVJobSecrets::~QVJobSecrets() {
  for (auto& entry : pins_) {
    QVWipe(entry.second);
  }
}

void QVJobSecrets::put(int printerId, int jobId, std::string pin) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string& slot = pins_[{printerId, jobId}];
  QVWipe(slot);
  slot = std::move(pin);
}

std::optional<std::string> QVJobSecrets::take(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pins_.find({printerId, jobId});
  if (found == pins_.end()) {
    return std::nullopt;
  }
  std::optional<std::string> pin(std::move(found->second));
  QVWipe(found->second);
  pins_.erase(found);
  return pin;
}

void QVJobSecrets::erase(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pins_.find({printerId, jobId});
  if (found != pins_.end()) {
    QVWipe(found->second);
    pins_.erase(found);
  }
}
