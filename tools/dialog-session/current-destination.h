// The session's destination: the scheduler it prints to (when it prints to a
// queue), the current queue and that queue's PPD.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/destinations.h"

namespace qv::session {

// A destination opened but not yet current: its queue, where its PPD came
// from, the PPD (null when it cannot be read) and why it could not be read.
struct OpenedDestination {
  std::string queue;
  std::string ppdPath;
  PPDHandle ppd;
  std::string failure;
};

class CurrentDestination {
 public:
  // Connects to the scheduler CUPS's rules pick; throws HostError.
  void connect();
  // Whether the destinations are the scheduler's queues (else PPD files).
  bool toScheduler() const { return http_ != nullptr; }
  http_t* scheduler() const { return http_.get(); }

  // Opens a destination, its PPD's defaults marked: the scheduler's queue of
  // `queueId` (throws HostError when there is none), or with no scheduler the
  // PPD file `ppdFile` under `queueId`.
  OpenedDestination open(const std::string& queueId, const std::string& ppdFile) const;
  // Makes an opened destination the current one.
  void adopt(OpenedDestination opened);
  // Lets the current PPD go.
  void closePPD() { ppd_.reset(); }

  const std::string& queueId() const { return queueId_; }
  ppd_file_t* ppd() const { return ppd_.get(); }
  // Where the current PPD came from; none when it could not be read.
  const std::optional<std::string>& ppdPath() const { return ppdPath_; }

  // The scheduler's queues, the default first; throws HostError.
  std::vector<Destination> list() const;

 private:
  HttpHandle http_;
  std::string queueId_;
  PPDHandle ppd_;
  std::optional<std::string> ppdPath_;
};

}  // namespace qv::session
