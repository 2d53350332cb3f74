// The printers a print dialog offers: the queues of the CUPS scheduler that
// CUPS's own rules pick (CUPS_SERVER, the client configuration, else the local
// scheduler) and each queue's PPD, both read through the CUPS API.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::session {

// The scheduler cannot be reached, has no such queue, or refused a request.
// The message names the scheduler or the queue.
class CupsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Closes a connection to the scheduler.
struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpHandle = std::unique_ptr<http_t, HttpCloser>;

// Closes a PPD.
struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDHandle = std::unique_ptr<ppd_file_t, PPDCloser>;

// One queue as a dialog lists it.
struct Destination {
  std::string name;          // the queue name, which is the dialog's queue id
  std::string makeAndModel;  // "printer-make-and-model", empty when unknown
  std::string info;          // "printer-info", the administrator's description
  bool isDefault = false;
};

// The scheduler CUPS's rules pick, as cupsServer names it (a host name, or the
// path of a domain socket).
std::string SchedulerName();

// Opens a connection to that scheduler; throws CupsError saying why not.
HttpHandle ConnectToScheduler();

// Every queue of the scheduler, in CUPS's order (by name). Throws CupsError
// when the scheduler cannot be reached or does not answer.
std::vector<Destination> ListDestinations(http_t* http);

// The queue of that name; throws CupsError naming the queue when the
// scheduler has none of that name, or the scheduler when it cannot answer.
Destination FindDestination(http_t* http, const std::string& name);

// The queue's PPD from the scheduler, opened (its defaults not yet marked).
// Null with the reason in `failure` when the queue has no PPD or the PPD
// cannot be read. The temporary copy CUPS makes is removed at once.
PPDHandle FetchDestinationPPD(http_t* http, const std::string& name, std::string* failure);

}  // namespace qv::session
