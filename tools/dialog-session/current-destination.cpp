// The session's destination and its PPD.

#include "tools/dialog-session/current-destination.h"

#include <algorithm>

#include "tools/dialog-session/session-errors.h"

namespace qv::session {

// Opening a destination and making it current are separate steps: open builds a result without
// touching the members, and adopt then replaces queue, path and PPD together. The connection made
// by connect picks the source, so it must exist before a queue is opened or listed. Without it,
// open reads a PPD file and list throws. An unreadable PPD is no exception but a null handle with
// a reason.
void CurrentDestination::connect() {
  try {
    http_ = ConnectToScheduler();
  } catch (const CupsError& error) {
    throw HostError(error.what());
  }
}

// The queue's PPD from the scheduler, or the PPD file.
OpenedDestination CurrentDestination::open(const std::string& queueId,
                                           const std::string& ppdFile) const {
  OpenedDestination opened;
  opened.queue = queueId;
  if (http_) {
    try {
      opened.queue = FindDestination(http_.get(), queueId).name;
    } catch (const CupsError& error) {
      throw HostError(error.what());
    }
    opened.ppdPath = "/printers/" + opened.queue + ".ppd";
    opened.ppd = FetchDestinationPPD(http_.get(), opened.queue, &opened.failure);
  } else {
    opened.ppdPath = ppdFile;
    opened.ppd.reset(ppdOpenFile(ppdFile.c_str()));
    if (!opened.ppd) {
      int line = 0;
      const ppd_status_t status = ppdLastError(&line);
      opened.failure = "the PPD " + ppdFile + " cannot be read: " + ppdErrorString(status) +
                       (line > 0 ? " (line " + std::to_string(line) + ")" : "");
    }
  }
  if (opened.ppd) {
    ppdMarkDefaults(opened.ppd.get());
  }
  return opened;
}

void CurrentDestination::adopt(OpenedDestination opened) {
  queueId_ = std::move(opened.queue);
  // Tested before the move below, which empties opened.ppd and would leave no path for a readable
  // PPD.
  ppdPath_ = opened.ppd ? std::optional<std::string>(std::move(opened.ppdPath)) : std::nullopt;
  // Closes the previous PPD, so pointers got earlier from ppd() end here.
  ppd_ = std::move(opened.ppd);
}

std::vector<Destination> CurrentDestination::list() const {
  if (!http_) {
    throw HostError("the dialog prints to no scheduler");
  }
  std::vector<Destination> listed;
  try {
    listed = ListDestinations(http_.get());
  } catch (const CupsError& error) {
    throw HostError(error.what());
  }
  // Stable, so the others keep their order: a, b, c with b the default becomes b, a, c.
  std::stable_partition(listed.begin(), listed.end(),
                        [](const Destination& destination) { return destination.isDefault; });
  return listed;
}

}  // namespace qv::session
