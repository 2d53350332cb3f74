// The application's part of PAPPL's job-request handling and job processing:
// PINs checked and kept out of the job's attributes and the log, holds left to
// the device, one job of a printer at a time and oldest first, and the
// driver's capability attributes in place of PAPPL's.

#include "printer-app/job-hooks.h"

#include <avahi-client/lookup.h>
#include <cups/raster.h>
#include <pappl/pappl.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "filter/job-password.h"
#include "printer-app/driver.h"
#include "printer-app/hooked-symbols.h"
#include "printer-app/job-options.h"
#include "printer-app/job-settings.h"
#include "printer-app/printer-app.h"

namespace {

// The originals of the hooked functions, found once at start-up and never
// null once ResolveJobHooks has succeeded. PAPPL's private functions have
// no header: their prototypes are PAPPL 1.3.1's.
struct Originals {
  void (*logAttributes)(pappl_client_t*, const char*, ipp_t*, bool) = nullptr;
  bool (*validateDocumentAttributes)(pappl_client_t*) = nullptr;
  pappl_job_t* (*jobCreate)(pappl_printer_t*, int, const char*, const char*, const char*,
                            ipp_t*) = nullptr;
  void* (*jobProcess)(pappl_job_t*) = nullptr;
  void (*copyDocumentData)(pappl_client_t*, pappl_job_t*) = nullptr;
  http_status_t (*printerIsAuthorized)(pappl_client_t*) = nullptr;
  decltype(&papplJobCancel) jobCancel = nullptr;
  decltype(&ippCopyAttributes) copyAttributes = nullptr;
  decltype(&cupsRasterReadHeader2) rasterReadHeader = nullptr;
  decltype(&avahi_service_browser_new) serviceBrowserNew = nullptr;
  decltype(&avahi_service_resolver_new) serviceResolverNew = nullptr;
};
Originals g_real;

// Which printer is processing which job. Invariant: a printer is in `busy`
// exactly while one thread prints a job on it (through PAPPL's processing or
// a raster document printed as it arrives), and that job is its value.
class PrinterTurns {
 public:
  // Waits for the printer's turn and takes it for the job `pick` chooses
  // then. Returns the job, or null when there is none or the application is
  // stopping. A thread started for the job already being printed returns at
  // once.
  template <typename Pick>
  pappl_job_t* take(int printerId, int jobId, Pick pick) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (auto it = busy_.find(printerId); it != busy_.end() && it->second == jobId) {
      return nullptr;
    }
    freed_.wait(lock, [&] { return stopping_ || !busy_.count(printerId); });
    if (stopping_) {
      return nullptr;
    }
    pappl_job_t* job = pick();
    if (job != nullptr) {
      busy_[printerId] = papplJobGetID(job);
    }
    return job;
  }

  // Takes the printer's turn for `jobId` only when it is free now.
  bool tryTake(int printerId, int jobId) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || busy_.count(printerId)) {
      return false;
    }
    busy_[printerId] = jobId;
    return true;
  }

  // Ends the printer's turn.
  void give(int printerId) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_.erase(printerId);
    }
    freed_.notify_all();
  }

  // No turn is given any more; threads waiting for one give up.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    freed_.notify_all();
  }

  // Whether stop() was called.
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
  }

  // Waits up to `milliseconds` for every turn to end; returns whether they did.
  bool waitIdle(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return freed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return busy_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::map<int, int> busy_;
  bool stopping_ = false;
};
PrinterTurns g_turns;

// The application whose PIN store the hooks fill; set once at start-up.
qv::PrinterApp* g_app = nullptr;

// The PIN of the request this client thread is handling, between the
// validation of the request and the creation of its job.
struct PendingPin {
  const ipp_t* request = nullptr;
  std::string pin;
  void clear() {
    request = nullptr;
    qv::Wipe(pin);
  }
};
thread_local PendingPin t_pending;

// The last raster page header read on this thread: the page whose lines PAPPL
// then hands to the driver, as they arrived.
thread_local cups_page_header2_t t_raster_header;
thread_local bool t_raster_header_read = false;

// The document formats the printer offers ("document-format-supported"): the
// driver's PostScript, raster, the formats the application's filters read,
// and application/octet-stream for a document typed by its first bytes.
constexpr const char* kOfferedFormats[] = {"application/octet-stream",
                                           "application/pdf",
                                           "application/postscript",
                                           "image/jpeg",
                                           "image/png",
                                           "image/pwg-raster",
                                           "image/urf",
                                           "text/plain"};

bool Offered(const char* format) {
  for (const char* offered : kOfferedFormats) {
    if (std::strcmp(offered, format) == 0) {
      return true;
    }
  }
  return false;
}

// The format of a document typed by its first 8 KiB (zero-filled past its
// end), as PAPPL types it, or null when they match none.
const char* DetectedFormat(const unsigned char* head) {
  if (std::memcmp(head, "%PDF", 4) == 0) {
    return "application/pdf";
  }
  if (std::memcmp(head, "%!", 2) == 0) {
    return "application/postscript";
  }
  if (std::memcmp(head, "\377\330\377", 3) == 0 && head[3] >= 0xe0 && head[3] <= 0xef) {
    return "image/jpeg";
  }
  if (std::memcmp(head, "\211PNG", 4) == 0) {
    return "image/png";
  }
  if (std::memcmp(head, "RaS2PwgR", 8) == 0) {
    return "image/pwg-raster";
  }
  if (std::memcmp(head, "UNIRAST", 8) == 0) {
    return "image/urf";
  }
  return nullptr;
}

// Whether the request carries a document whose first bytes are none of the
// formats PAPPL types by them. A request without a document (a last
// Send-Document with no data) is not.
bool Untyped(pappl_client_t* client) {
  unsigned char head[8192] = {};
  const ssize_t length =
      httpPeek(papplClientGetHTTP(client), reinterpret_cast<char*>(head), sizeof(head));
  return length > 0 && DetectedFormat(head) == nullptr;
}

// A document in a format the printer does not offer is refused before its
// job exists; one sent as application/octet-stream is typed by its first
// bytes, as PAPPL types it, and refused when they match no format PAPPL
// recognises. Returns false after responding.
bool RefuseUnofferedFormat(pappl_client_t* client, ipp_t* request) {
  const ipp_op_t op = ippGetOperation(request);
  if (op != IPP_OP_PRINT_JOB && op != IPP_OP_SEND_DOCUMENT && op != IPP_OP_VALIDATE_JOB) {
    return true;
  }
  ipp_attribute_t* attr = ippFindAttribute(request, "document-format", IPP_TAG_ZERO);
  if (attr != nullptr && (ippGetCount(attr) != 1 || ippGetValueTag(attr) != IPP_TAG_MIMETYPE)) {
    return true;  // PAPPL refuses it itself
  }
  // Without one the document is the printer's default format,
  // application/octet-stream, typed by its first bytes.
  const char* format =
      attr != nullptr ? ippGetString(attr, 0, nullptr) : "application/octet-stream";
  if (format == nullptr) {
    return true;
  }
  std::string why;
  if (!Offered(format)) {
    why = std::string("The printer does not print ") + format + " documents.";
  } else if (std::strcmp(format, "application/octet-stream") == 0 && op != IPP_OP_VALIDATE_JOB &&
             Untyped(client)) {
    why = std::string("The document's format (") + format + ") is not one the printer recognises.";
  }
  if (why.empty()) {
    return true;
  }
  ipp_t* response = papplClientRespondIPP(client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                                          "%s", why.c_str());
  ippAddString(response, IPP_TAG_UNSUPPORTED_GROUP, IPP_TAG_MIMETYPE, "document-format", nullptr,
               format);
  return false;
}

// Removes every attribute named `name` from `ipp`.
void DeleteAll(ipp_t* ipp, const char* name) {
  while (ipp_attribute_t* attr = ippFindAttribute(ipp, name, IPP_TAG_ZERO)) {
    ippDeleteAttribute(ipp, attr);
  }
}

// The text of a "job-password" value: octetString as sent by IPP clients, or
// a text or name from simpler ones.
bool PinText(ipp_attribute_t* attr, std::string& text) {
  if (ippGetCount(attr) != 1) {
    return false;
  }
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_STRING: {
      int length = 0;
      const void* data = ippGetOctetString(attr, 0, &length);
      text.assign(static_cast<const char*>(data), static_cast<std::size_t>(length));
      return true;
    }
    case IPP_TAG_TEXT:
    case IPP_TAG_NAME:
    case IPP_TAG_KEYWORD:
      text = ippGetString(attr, 0, nullptr);
      return true;
    default:
      return false;
  }
}

// Checks the request's "job-password"; on success keeps the PIN for the job
// and takes it out of the request. Returns false after responding with the
// reason.
bool TakePin(pappl_client_t* client, ipp_t* request) {
  ipp_attribute_t* password = ippFindAttribute(request, "job-password", IPP_TAG_ZERO);
  ipp_attribute_t* encryption = ippFindAttribute(request, "job-password-encryption", IPP_TAG_ZERO);
  if (password == nullptr) {
    if (encryption != nullptr) {
      DeleteAll(request, "job-password-encryption");
    }
    return true;
  }

  // 1. Only a PIN in the clear can be enciphered for the device.
  const char* method = encryption != nullptr ? ippGetString(encryption, 0, nullptr) : "none";
  std::string error;
  std::string pin;
  if (method == nullptr || std::strcmp(method, "none") != 0) {
    error = std::string(
                "The printer takes a job-password only unhashed "
                "(job-password-encryption \"none\"), not \"") +
            (method ? method : "?") + "\": the device checks the PIN itself.";
  } else if (!PinText(password, pin)) {
    error = "The job-password is not a single string.";
  } else if (auto bad = qv::CheckPin(pin)) {
    error = *bad;
  } else if (std::string field = qv::CheckJobPassword(pin.c_str(), method); !field.empty()) {
    error = field;
  }
  DeleteAll(request, "job-password");
  DeleteAll(request, "job-password-encryption");
  if (!error.empty()) {
    qv::Wipe(pin);
    papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s", error.c_str());
    return false;
  }

  // 2. Keep it for the job made from this request, and mark the job.
  t_pending.request = request;
  t_pending.pin = std::move(pin);
  ippAddBoolean(request, IPP_TAG_JOB, qv::kPinJobAttribute, 1);
  return true;
}

// A PIN belongs to the request that makes the job: one sent with a document
// for a job that exists is refused, never dropped, so the client knows the job
// is not held under it. The PIN is not echoed in the response.
bool RefusePinForDocument(pappl_client_t* client, ipp_t* request) {
  if (ippFindAttribute(request, "job-password", IPP_TAG_ZERO) == nullptr) {
    return true;
  }
  DeleteAll(request, "job-password");
  DeleteAll(request, "job-password-encryption");
  papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES,
                        "A job-password is taken only with Print-Job or Create-Job; this job is "
                        "not held under it.");
  ippAddOutOfBand(papplClientGetResponse(client), IPP_TAG_UNSUPPORTED_GROUP,
                  IPP_TAG_UNSUPPORTED_VALUE, "job-password");
  return false;
}

// Drops the marker from the attributes copied and chains to the caller's
// filter.
struct CopyFilter {
  ipp_copycb_t cb;
  void* context;
};
int SkipMarker(void* context, ipp_t* dst, ipp_attribute_t* attr) {
  const char* name = ippGetName(attr);
  if (name != nullptr && std::strcmp(name, qv::kReplaceMarker) == 0) {
    return 0;
  }
  auto* filter = static_cast<CopyFilter*>(context);
  return filter->cb == nullptr || filter->cb(filter->context, dst, attr);
}

// The printer's pending job with the highest priority, oldest first, or null.
pappl_job_t* OldestPendingJob(pappl_printer_t* printer) {
  struct Best {
    pappl_job_t* job = nullptr;
    int priority = 0;
  } best;
  papplPrinterIterateActiveJobs(
      printer,
      [](pappl_job_t* job, void* data) {
        auto* best = static_cast<Best*>(data);
        if (papplJobGetState(job) != IPP_JSTATE_PENDING) {
          return;
        }
        ipp_attribute_t* attr = papplJobGetAttribute(job, "job-priority");
        const int priority = attr != nullptr ? ippGetInteger(attr, 0) : 50;
        if (best->job == nullptr || priority > best->priority ||
            (priority == best->priority && papplJobGetID(job) < papplJobGetID(best->job))) {
          best->job = job;
          best->priority = priority;
        }
      },
      &best, 1, 0);
  return best.job;
}

}  // namespace

namespace qv {

void InstallJobHooks(PrinterApp* app) {
  g_app = app;
}

std::string ResolveJobHooks() {
  HookedSymbol symbols[] = {
      {"_papplLogAttributes", reinterpret_cast<void**>(&g_real.logAttributes)},
      {"_papplJobValidateDocumentAttributes",
       reinterpret_cast<void**>(&g_real.validateDocumentAttributes)},
      {"_papplJobCreate", reinterpret_cast<void**>(&g_real.jobCreate)},
      {"_papplJobProcess", reinterpret_cast<void**>(&g_real.jobProcess)},
      {"_papplJobCopyDocumentData", reinterpret_cast<void**>(&g_real.copyDocumentData)},
      {"_papplPrinterIsAuthorized", reinterpret_cast<void**>(&g_real.printerIsAuthorized)},
      {"papplJobCancel", reinterpret_cast<void**>(&g_real.jobCancel)},
      {"ippCopyAttributes", reinterpret_cast<void**>(&g_real.copyAttributes)},
      {"cupsRasterReadHeader2", reinterpret_cast<void**>(&g_real.rasterReadHeader)},
      {"avahi_service_browser_new", reinterpret_cast<void**>(&g_real.serviceBrowserNew)},
      {"avahi_service_resolver_new", reinterpret_cast<void**>(&g_real.serviceResolverNew)},
  };
  const std::string missing = ResolveHookedSymbols(symbols);
  if (missing.empty()) {
    return {};
  }
  return "this PAPPL lacks " + missing +
         ", which the application steps into; it works with PAPPL 1.3.1 only.";
}

void StopStartingJobs() {
  g_turns.stop();
}

bool WaitForIdlePrinters(int milliseconds) {
  return g_turns.waitIdle(milliseconds);
}

}  // namespace qv

// The replacements keep the names and C linkage of the functions they replace:
// the dynamic linker binds PAPPL's calls to them by symbol name.
extern "C" {

// PAPPL's log of a request's or response's attributes, which at the debug
// level would otherwise show a PIN in the clear.
void _papplLogAttributes(pappl_client_t* client, const char* title, ipp_t* ipp, bool is_response) {
  if (ipp == nullptr || ippFindAttribute(ipp, "job-password", IPP_TAG_ZERO) == nullptr) {
    g_real.logAttributes(client, title, ipp, is_response);
    return;
  }
  ipp_t* shown = ippNew();
  ippSetOperation(shown, ippGetOperation(ipp));
  ippSetRequestId(shown, ippGetRequestId(ipp));
  int minor = 0;
  const int major = ippGetVersion(ipp, &minor);
  ippSetVersion(shown, major, minor);
  for (ipp_attribute_t* attr = ippFirstAttribute(ipp); attr != nullptr;
       attr = ippNextAttribute(ipp)) {
    const char* name = ippGetName(attr);
    if (name != nullptr && std::strcmp(name, "job-password") == 0) {
      ippAddString(shown, ippGetGroupTag(attr), IPP_TAG_TEXT, name, nullptr, "(hidden)");
    } else {
      ippCopyAttribute(shown, attr, 0);
    }
  }
  g_real.logAttributes(client, title, shown, is_response);
  ippDelete(shown);
}

// PAPPL's check of a job request's document attributes, with the PIN and
// hold handling in front of it.
bool _papplJobValidateDocumentAttributes(pappl_client_t* client) {
  ipp_t* request = papplClientGetRequest(client);
  t_pending.clear();
  if (request != nullptr) {
    // 1. A client never sets the PIN marker itself.
    DeleteAll(request, qv::kPinJobAttribute);
    const ipp_op_t op = ippGetOperation(request);
    const bool adds_document = op == IPP_OP_SEND_DOCUMENT || op == IPP_OP_SEND_URI;
    if (adds_document && !RefusePinForDocument(client, request)) {
      return false;
    }
    if (!TakePin(client, request)) {
      return false;
    }
    // 2. What the job asks of the device is checked now, not when it prints:
    //    its document's format (PAPPL 1.3 checks it against the driver's
    //    attributes, which do not list formats, and so takes any), then the
    //    rest.
    if (!RefuseUnofferedFormat(client, request)) {
      t_pending.clear();
      return false;
    }
    if (!adds_document && g_app != nullptr) {
      const bool pin_job = t_pending.request == request;
      if (auto problem =
              qv::CheckJobRequest(g_app->model, papplClientGetPrinter(client), request, pin_job)) {
        t_pending.clear();
        papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s",
                              problem->c_str());
        return false;
      }
    }
    // 3. "indefinite" is the device's wait mode: the job goes to the device,
    //    which holds it. As a name rather than a keyword the attribute stays
    //    on the job but PAPPL does not hold the job itself.
    ipp_attribute_t* hold = ippFindAttribute(request, "job-hold-until", IPP_TAG_KEYWORD);
    const char* until = hold != nullptr ? ippGetString(hold, 0, nullptr) : nullptr;
    if (until != nullptr && std::strcmp(until, "indefinite") == 0) {
      ippSetValueTag(request, &hold, IPP_TAG_NAME);
    }
  }
  return g_real.validateDocumentAttributes(client);
}

// PAPPL's job creation, handing the request's PIN to the new job.
pappl_job_t* _papplJobCreate(pappl_printer_t* printer, int job_id, const char* username,
                             const char* format, const char* job_name, ipp_t* attrs) {
  pappl_job_t* job = g_real.jobCreate(printer, job_id, username, format, job_name, attrs);
  if (job != nullptr && attrs != nullptr && attrs == t_pending.request && g_app != nullptr) {
    g_app->secrets.put(papplPrinterGetID(printer), papplJobGetID(job), std::move(t_pending.pin));
  }
  t_pending.clear();
  return job;
}

// PAPPL's job processing: whichever job PAPPL started the thread for, the
// thread prints the printer's oldest pending job once the printer is free.
void* _papplJobProcess(pappl_job_t* job) {
  if (g_turns.stopping()) {
    return nullptr;
  }
  pappl_printer_t* printer = papplJobGetPrinter(job);
  pappl_system_t* system = papplPrinterGetSystem(printer);

  // 1. Jobs restored at start-up are started before the system runs (PAPPL
  //    counts a system not yet running as shut down).
  while (!papplSystemIsRunning(system)) {
    if (g_turns.stopping()) {
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // 2. The printer's turn, for its oldest pending job.
  const int printer_id = papplPrinterGetID(printer);
  pappl_job_t* next =
      g_turns.take(printer_id, papplJobGetID(job), [printer] { return OldestPendingJob(printer); });
  if (next == nullptr) {
    return nullptr;
  }

  // 3. Once the application has begun to stop, no job starts.
  void* result = nullptr;
  if (!papplSystemIsShutdown(system)) {
    result = g_real.jobProcess(next);
  }
  g_turns.give(printer_id);
  return result;
}

// PAPPL's reading of a job's document. A raster document is printed while it
// arrives, during the printer's turn; when the printer is busy the request is
// refused as busy, the job ended, and the client may send it again.
void _papplJobCopyDocumentData(pappl_client_t* client, pappl_job_t* job) {
  const char* format = papplJobGetFormat(job);
  if (format == nullptr ||
      (std::strcmp(format, "image/pwg-raster") != 0 && std::strcmp(format, "image/urf") != 0)) {
    g_real.copyDocumentData(client, job);
    return;
  }
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int printer_id = papplPrinterGetID(printer);
  const bool holding = papplPrinterIsHoldingNewJobs(printer);
  if (!holding && g_turns.tryTake(printer_id, papplJobGetID(job))) {
    g_real.copyDocumentData(client, job);
    g_turns.give(printer_id);
    return;
  }

  // The rest of the document is read and dropped, so that the client reads
  // the answer rather than a broken connection.
  http_t* http = papplClientGetHTTP(client);
  if (httpGetState(http) == HTTP_STATE_POST_RECV) {
    char buffer[8192];
    while (httpRead2(http, buffer, sizeof(buffer)) > 0) {
    }
  }
  const char* why = holding ? "Currently holding new jobs." : "Currently printing another job.";
  papplJobSetMessage(job, "%s", why);
  papplJobCancel(job);
  papplClientRespondIPP(
      client, holding ? IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS : IPP_STATUS_ERROR_BUSY, "%s", why);
}

// PAPPL's check that a client may use a printer: the operations that submit
// a job are open to every client the application answers, unless the
// printer has a print group; the rest goes through PAPPL's own check.
http_status_t _papplPrinterIsAuthorized(pappl_client_t* client) {
  switch (papplClientGetOperation(client)) {
    case IPP_OP_PRINT_JOB:
    case IPP_OP_PRINT_URI:
    case IPP_OP_VALIDATE_JOB:
    case IPP_OP_CREATE_JOB:
    case IPP_OP_SEND_DOCUMENT:
    case IPP_OP_SEND_URI: {
      char group[256] = "";
      pappl_printer_t* printer = papplClientGetPrinter(client);
      if (printer != nullptr && papplPrinterGetPrintGroup(printer, group, sizeof(group)) &&
          group[0] != '\0') {
        break;
      }
      return HTTP_STATUS_CONTINUE;
    }
    default:
      break;
  }
  return g_real.printerIsAuthorized(client);
}

// PAPPL's cancellation of a job; a job cancelled before it printed takes
// its PIN with it.
void papplJobCancel(pappl_job_t* job) {
  if (g_app != nullptr && job != nullptr) {
    std::optional<std::string> pin =
        g_app->secrets.take(papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job));
    if (pin) {
      qv::Wipe(*pin);
      papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Cancelled before printing: its PIN is erased.");
    }
  }
  g_real.jobCancel(job);
}

// libcups' attribute copy; the driver's capability attributes replace those
// of the same name instead of following them.
int ippCopyAttributes(ipp_t* dst, ipp_t* src, int quickcopy, ipp_copycb_t cb, void* context) {
  if (dst == nullptr || src == nullptr ||
      ippFindAttribute(src, qv::kReplaceMarker, IPP_TAG_BOOLEAN) == nullptr) {
    return g_real.copyAttributes(dst, src, quickcopy, cb, context);
  }
  for (ipp_attribute_t* attr = ippFirstAttribute(src); attr != nullptr;
       attr = ippNextAttribute(src)) {
    if (const char* name = ippGetName(attr)) {
      DeleteAll(dst, name);
    }
  }
  CopyFilter filter{cb, context};
  return g_real.copyAttributes(dst, src, quickcopy, SkipMarker, &filter);
}

// Avahi's browsers and resolvers, which abort the process when handed no
// client (PAPPL has none when the Avahi daemon or the system bus is absent).
// Without a client there is nothing to find: they answer as failed.
AvahiServiceBrowser* avahi_service_browser_new(AvahiClient* client, AvahiIfIndex interface,
                                               AvahiProtocol protocol, const char* type,
                                               const char* domain, AvahiLookupFlags flags,
                                               AvahiServiceBrowserCallback callback,
                                               void* userdata) {
  if (client == nullptr) {
    return nullptr;
  }
  return g_real.serviceBrowserNew(client, interface, protocol, type, domain, flags, callback,
                                  userdata);
}

AvahiServiceResolver* avahi_service_resolver_new(AvahiClient* client, AvahiIfIndex interface,
                                                 AvahiProtocol protocol, const char* name,
                                                 const char* type, const char* domain,
                                                 AvahiProtocol aprotocol, AvahiLookupFlags flags,
                                                 AvahiServiceResolverCallback callback,
                                                 void* userdata) {
  if (client == nullptr) {
    return nullptr;
  }
  return g_real.serviceResolverNew(client, interface, protocol, name, type, domain, aprotocol,
                                   flags, callback, userdata);
}

// libcups' reading of a raster page header; the driver learns from it what
// the lines PAPPL then hands it hold (PAPPL gives it the printer's header,
// not the page's).
unsigned cupsRasterReadHeader2(cups_raster_t* r, cups_page_header2_t* h) {
  const unsigned read = g_real.rasterReadHeader(r, h);
  t_raster_header_read = read != 0 && h != nullptr;
  if (t_raster_header_read) {
    t_raster_header = *h;
  }
  return read;
}

}  // extern "C"

namespace qv {

const cups_page_header2_t* LastRasterHeader() {
  return t_raster_header_read ? &t_raster_header : nullptr;
}

void ForgetRasterHeader() {
  t_raster_header_read = false;
}

}  // namespace qv
