// The scheduler's queues and their PPDs.

#include "tools/dialog-session/destinations.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::session {

namespace {

// How long connecting to the scheduler may take.
constexpr int kConnectTimeoutMilliseconds = 30000;

// Frees a destination list.
struct DestinationList {
  int count = 0;
  cups_dest_t* dests = nullptr;
  DestinationList() = default;
  DestinationList(const DestinationList&) = delete;
  DestinationList& operator=(const DestinationList&) = delete;
  ~DestinationList() { cupsFreeDests(count, dests); }
};

// What a destination record says of its queue.
Destination DescribeDestination(const cups_dest_t& dest) {
  Destination destination;
  destination.name = dest.name;
  const char* makeAndModel =
      cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
  const char* info = cupsGetOption("printer-info", dest.num_options, dest.options);
  destination.makeAndModel = makeAndModel != nullptr ? makeAndModel : "";
  destination.info = info != nullptr ? info : "";
  destination.isDefault = dest.is_default != 0;
  return destination;
}

// Reads the scheduler's queues into `list`; throws CupsError.
void ReadDestinations(http_t* http, DestinationList& list) {
  list.count = cupsGetDests2(http, &list.dests);
  const ipp_status_t status = cupsLastError();
  if (list.count == 0 && status > IPP_STATUS_OK_CONFLICTING &&
      status != IPP_STATUS_ERROR_NOT_FOUND) {
    throw CupsError("the scheduler " + SchedulerName() +
                    " did not list its queues: " + cupsLastErrorString());
  }
}

}  // namespace

// cupsServer applies CUPS_SERVER, the client configuration and the default.
std::string SchedulerName() {
  return cupsServer();
}

// A connection by CUPS's rules, encrypted as the client configuration asks.
HttpHandle ConnectToScheduler() {
  const std::string server = SchedulerName();
  errno = 0;
  HttpHandle http(httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               kConnectTimeoutMilliseconds, nullptr));
  if (!http) {
    const int error = errno;
    throw CupsError("the scheduler " + server + " cannot be reached" +
                    (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) +
                    " (is cupsd running? CUPS_SERVER and client.conf choose the scheduler)");
  }
  return http;
}

// Every queue, as cupsGetDests2 lists them.
std::vector<Destination> ListDestinations(http_t* http) {
  DestinationList list;
  ReadDestinations(http, list);
  std::vector<Destination> destinations;
  for (int i = 0; i < list.count; ++i) {
    if (list.dests[i].instance == nullptr) {
      destinations.push_back(DescribeDestination(list.dests[i]));
    }
  }
  return destinations;
}

// One queue by name.
Destination FindDestination(http_t* http, const std::string& name) {
  DestinationList list;
  ReadDestinations(http, list);
  const cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, list.count, list.dests);
  if (dest == nullptr) {
    throw CupsError("the scheduler " + SchedulerName() + " has no queue \"" + name + "\"");
  }
  return DescribeDestination(*dest);
}

// The PPD through cupsGetPPD3: CUPS copies it into a temporary file (or links
// the scheduler's own copy when the scheduler runs on this machine); that
// file is opened, then removed.
PPDHandle FetchDestinationPPD(http_t* http, const std::string& name, std::string* failure) {
  // 1. The temporary copy.
  char path[1024] = "";
  time_t modified = 0;
  const http_status_t status = cupsGetPPD3(http, name.c_str(), &modified, path, sizeof path);
  if (status != HTTP_STATUS_OK) {
    if (path[0] != '\0') {
      unlink(path);
    }
    if (failure != nullptr) {
      *failure = status == HTTP_STATUS_NOT_FOUND
                     ? "the queue " + name + " has no PPD"
                     : "the PPD of queue " + name +
                           " cannot be fetched: " + std::string(httpStatus(status)) + " (" +
                           cupsLastErrorString() + ")";
    }
    return nullptr;
  }

  // 2. Opened, then the copy goes.
  PPDHandle ppd(ppdOpenFile(path));
  unlink(path);
  if (!ppd && failure != nullptr) {
    int line = 0;
    const ppd_status_t error = ppdLastError(&line);
    *failure = "the PPD of queue " + name + " cannot be read: " + ppdErrorString(error) +
               (line > 0 ? " (line " + std::to_string(line) + ")" : "");
  }
  return ppd;
}

}  // namespace qv::session
