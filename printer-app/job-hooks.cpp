// The application's part of PAPPL's job-request handling: PINs checked and
// kept out of the job's attributes, holds left to the device, and the
// driver's capability attributes in place of PAPPL's.

#include "printer-app/job-hooks.h"

#include <dlfcn.h>
#include <pappl/pappl.h>

#include <cstring>

#include "filter/job-password.h"
#include "printer-app/driver.h"
#include "printer-app/job-options.h"
#include "printer-app/job-settings.h"
#include "printer-app/printer-app.h"

namespace {

// The application whose PIN store the hooks fill; set once at start-up.
QVPrinterApp* g_app = nullptr;

// The PIN of the request this client thread is handling, between the
// validation of the request and the creation of its job.
struct PendingPin {
  const ipp_t* request = nullptr;
  std::string pin;
  void clear() {
    request = nullptr;
    QVWipe(pin);
  }
};
thread_local PendingPin t_pending;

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
  } else if (auto bad = QVCheckPin(pin)) {
    error = *bad;
  } else if (std::string field = QVCheckJobPassword(pin.c_str(), method); !field.empty()) {
    error = field;
  }
  DeleteAll(request, "job-password");
  DeleteAll(request, "job-password-encryption");
  if (!error.empty()) {
    QVWipe(pin);
    papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s", error.c_str());
    return false;
  }

  // 2. Keep it for the job made from this request, and mark the job.
  t_pending.request = request;
  t_pending.pin = std::move(pin);
  ippAddBoolean(request, IPP_TAG_JOB, kQVPinJobAttribute, 1);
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
  if (name != nullptr && std::strcmp(name, kQVReplaceMarker) == 0) {
    return 0;
  }
  auto* filter = static_cast<CopyFilter*>(context);
  return filter->cb == nullptr || filter->cb(filter->context, dst, attr);
}

}  // namespace

void QVInstallJobHooks(QVPrinterApp* app) {
  g_app = app;
}

extern "C" {

// PAPPL's log of a request's or response's attributes, which at the debug
// level would otherwise show a PIN in the clear.
void _papplLogAttributes(pappl_client_t* client, const char* title, ipp_t* ipp, bool is_response) {
  using Log = void (*)(pappl_client_t*, const char*, ipp_t*, bool);
  static const auto real = reinterpret_cast<Log>(dlsym(RTLD_NEXT, "_papplLogAttributes"));
  if (ipp == nullptr || ippFindAttribute(ipp, "job-password", IPP_TAG_ZERO) == nullptr) {
    real(client, title, ipp, is_response);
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
  real(client, title, shown, is_response);
  ippDelete(shown);
}

// PAPPL's check of a job request's document attributes, with the PIN and
// hold handling in front of it.
bool _papplJobValidateDocumentAttributes(pappl_client_t* client) {
  using Validate = bool (*)(pappl_client_t*);
  static const auto real =
      reinterpret_cast<Validate>(dlsym(RTLD_NEXT, "_papplJobValidateDocumentAttributes"));
  ipp_t* request = papplClientGetRequest(client);
  t_pending.clear();
  if (request != nullptr) {
    // 1. A client never sets the PIN marker itself.
    DeleteAll(request, kQVPinJobAttribute);
    const ipp_op_t op = ippGetOperation(request);
    const bool adds_document = op == IPP_OP_SEND_DOCUMENT || op == IPP_OP_SEND_URI;
    if (adds_document && !RefusePinForDocument(client, request)) {
      return false;
    }
    if (!TakePin(client, request)) {
      return false;
    }
    // 2. What the job asks of the device is checked now, not when it prints.
    if (!adds_document && g_app != nullptr) {
      const bool pin_job = t_pending.request == request;
      if (auto problem =
              QVCheckJobRequest(g_app->model, papplClientGetPrinter(client), request, pin_job)) {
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
  return real != nullptr && real(client);
}

// PAPPL's job creation, handing the request's PIN to the new job.
pappl_job_t* _papplJobCreate(pappl_printer_t* printer, int job_id, const char* username,
                             const char* format, const char* job_name, ipp_t* attrs) {
  using Create =
      pappl_job_t* (*)(pappl_printer_t*, int, const char*, const char*, const char*, ipp_t*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "_papplJobCreate"));
  pappl_job_t* job = real(printer, job_id, username, format, job_name, attrs);
  if (job != nullptr && attrs != nullptr && attrs == t_pending.request && g_app != nullptr) {
    g_app->secrets.put(papplPrinterGetID(printer), papplJobGetID(job), std::move(t_pending.pin));
  }
  t_pending.clear();
  return job;
}

// PAPPL's job processing, entered once per job whatever the number of
// threads PAPPL starts for it, and for one job of a printer at a time.
void* _papplJobProcess(pappl_job_t* job) {
  using Process = void* (*)(pappl_job_t*);
  static const auto real = reinterpret_cast<Process>(dlsym(RTLD_NEXT, "_papplJobProcess"));
  if (g_app == nullptr) {
    return real(job);
  }

  // 1. A job already claimed by another thread is that thread's.
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int printer_id = papplPrinterGetID(printer);
  {
    std::unique_lock<std::mutex> lock(g_app->claimMutex);
    if (!g_app->claimedJobs.insert({printer_id, papplJobGetID(job)}).second) {
      return nullptr;
    }
    // 2. Wait while another job of the printer is processing: it holds the
    //    printer's device until it ends.
    g_app->printerFreed.wait(lock, [printer_id] { return !g_app->busyPrinters.count(printer_id); });
    g_app->busyPrinters.insert(printer_id);
  }

  // 3. While this job waited it may have been cancelled or the application
  //    may have begun to stop; only a job still pending is processed.
  void* result = nullptr;
  if (papplJobGetState(job) == IPP_JSTATE_PENDING &&
      papplSystemIsRunning(papplPrinterGetSystem(printer))) {
    result = real(job);
  }

  // 4. The printer is free for the next job.
  {
    std::lock_guard<std::mutex> lock(g_app->claimMutex);
    g_app->busyPrinters.erase(printer_id);
  }
  g_app->printerFreed.notify_all();
  return result;
}

// PAPPL's cancellation of a job; a job cancelled before it printed takes
// its PIN with it.
void papplJobCancel(pappl_job_t* job) {
  using Cancel = void (*)(pappl_job_t*);
  static const auto real = reinterpret_cast<Cancel>(dlsym(RTLD_NEXT, "papplJobCancel"));
  if (g_app != nullptr && job != nullptr) {
    std::optional<std::string> pin =
        g_app->secrets.take(papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job));
    if (pin) {
      QVWipe(*pin);
      papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Cancelled before printing: its PIN is erased.");
    }
  }
  real(job);
}

// libcups' attribute copy; the driver's capability attributes replace those
// of the same name instead of following them.
int ippCopyAttributes(ipp_t* dst, ipp_t* src, int quickcopy, ipp_copycb_t cb, void* context) {
  using Copy = int (*)(ipp_t*, ipp_t*, int, ipp_copycb_t, void*);
  static const auto real = reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "ippCopyAttributes"));
  if (dst == nullptr || src == nullptr ||
      ippFindAttribute(src, kQVReplaceMarker, IPP_TAG_BOOLEAN) == nullptr) {
    return real(dst, src, quickcopy, cb, context);
  }
  for (ipp_attribute_t* attr = ippFirstAttribute(src); attr != nullptr;
       attr = ippNextAttribute(src)) {
    if (const char* name = ippGetName(attr)) {
      DeleteAll(dst, name);
    }
  }
  CopyFilter filter{cb, context};
  return real(dst, src, quickcopy, SkipMarker, &filter);
}

}  // extern "C"
