// Submitting a job through the CUPS API and waiting for its end.

#include "tools/dialog-session/job-submission.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace qv::session {

namespace {

// How much of the document goes to the scheduler at a time.
constexpr std::size_t kChunkSize = 64 * 1024;

// How often a waiting job's state is asked for.
constexpr std::chrono::milliseconds kPollInterval(250);

// Frees an IPP message.
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppHandle = std::unique_ptr<ipp_t, IppDeleter>;

// The queue's URI as cupsCreateJob and lp write it.
std::string PrinterUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  return uri;
}

// Whether a name is written as IPP attribute names are: a lowercase letter,
// then lowercase letters, digits and hyphens.
bool IsIppAttributeName(const std::string& name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z') {
    return false;
  }
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
      return false;
    }
  }
  return true;
}

// The scheduler's last message, or what the IPP status says.
std::string LastError() {
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

// Cancels a job that could not be completely sent, over a fresh connection
// (the failed request may have left the old one in an unknown state).
void CancelUnfinishedJob(const std::string& queue, int jobId) {
  try {
    const HttpHandle http = ConnectToScheduler();
    cupsCancelJob2(http.get(), queue.c_str(), jobId, 0);
  } catch (const CupsError&) {
    // The scheduler is gone; the job cannot be completed either.
  }
}

// Creates the job; returns its id.
int CreateJob(http_t* http, const std::string& queue, const std::string& title,
              const JobOptions& options) {
  const std::string uri = PrinterUri(queue);
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  if (!title.empty()) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  }
  AddJobAttributes(request, options);

  // cupsDoRequest frees the request and authenticates where the scheduler asks.
  const IppHandle response(cupsDoRequest(http, request, ("/printers/" + queue).c_str()));
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    throw CupsError("queue " + queue + " did not accept the job: " + LastError());
  }
  ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
  if (id == nullptr || ippGetInteger(id, 0) <= 0) {
    throw CupsError("queue " + queue + " gave the job no id");
  }
  return ippGetInteger(id, 0);
}

// Sends the document's bytes as the job's one document; returns "" or what failed.
std::string SendDocument(http_t* http, const std::string& queue, int jobId, int documentFd,
                         const std::string& documentName) {
  if (cupsStartDocument(http, queue.c_str(), jobId, documentName.c_str(), CUPS_FORMAT_AUTO, 1) !=
      HTTP_STATUS_CONTINUE) {
    return "the document was not accepted: " + LastError();
  }
  std::unique_ptr<char[]> buffer(new char[kChunkSize]);
  std::string failure;
  for (;;) {
    const ssize_t n = read(documentFd, buffer.get(), kChunkSize);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      failure = std::string("the document cannot be read: ") + std::strerror(errno);
      break;
    }
    if (n == 0) {
      break;
    }
    if (cupsWriteRequestData(http, buffer.get(), static_cast<std::size_t>(n)) !=
        HTTP_STATUS_CONTINUE) {
      failure = "sending the document failed: " + LastError();
      break;
    }
  }
  if (!failure.empty()) {
    return failure;
  }
  if (cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    return "the scheduler refused the document: " + LastError();
  }
  return {};
}

}  // namespace

// A name the scheduler can hand on as "name=value".
bool IsJobOptionName(const std::string& name) {
  if (name.empty()) {
    return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '=' || c == '"' || c == '\'' ||
        c == '\\') {
      return false;
    }
  }
  return true;
}

// "name=value name2="quoted value"" as cupsParseOptions reads it.
std::string OptionsText(const JobOptions& options) {
  std::string text;
  for (int i = 0; i < options.count(); ++i) {
    const std::string value = options.options()[i].value;
    bool quote = value.empty() || value[0] == '{';
    for (const char c : value) {
      quote = quote || c == ' ' || (c >= '\t' && c <= '\r') || c == '"' || c == '\'' || c == '\\';
    }
    text += i == 0 ? "" : " ";
    text += options.options()[i].name;
    text += '=';
    if (!quote) {
      text += value;
      continue;
    }
    text += '"';
    for (const char c : value) {
      if (c == '"' || c == '\\') {
        text += '\\';
      }
      text += c;
    }
    text += '"';
  }
  return text;
}

// Job attributes: IPP's syntax for IPP's names, one exact text value otherwise.
void AddJobAttributes(ipp_t* request, const JobOptions& options) {
  for (int i = 0; i < options.count(); ++i) {
    const cups_option_t& option = options.options()[i];
    if (IsIppAttributeName(option.name)) {
      cupsEncodeOption(request, IPP_TAG_JOB, option.name, option.value);
    } else {
      ippAddString(request, IPP_TAG_JOB, IPP_TAG_TEXT, option.name, nullptr, option.value);
    }
  }
}

// Create-Job, Send-Document, and the job cancelled when the document did not
// get through.
int SubmitJob(http_t* http, const std::string& queue, int documentFd,
              const std::string& documentName, const std::string& title,
              const JobOptions& options) {
  const int jobId = CreateJob(http, queue, title, options);
  const std::string failure = SendDocument(http, queue, jobId, documentFd, documentName);
  if (!failure.empty()) {
    CancelUnfinishedJob(queue, jobId);
    throw CupsError("job " + queue + "-" + std::to_string(jobId) + " was cancelled: " + failure);
  }
  return jobId;
}

// Asks the scheduler where the job is.
JobOutcome QueryJob(http_t* http, const std::string& queue, int jobId) {
  static const char* const kRequested[] = {"job-state", "job-state-message", "job-state-reasons",
                                           "job-printer-state-message"};
  const std::string uri = PrinterUri(queue);

  // 1. The job's state now.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kRequested)), nullptr, kRequested);
  const IppHandle response(cupsDoRequest(http, request, "/"));
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    throw CupsError("the state of job " + queue + "-" + std::to_string(jobId) +
                    " cannot be read: " + LastError());
  }
  ipp_attribute_t* stateAttribute = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
  if (stateAttribute == nullptr) {
    throw CupsError("the scheduler gave no state of job " + queue + "-" + std::to_string(jobId));
  }
  const auto state = static_cast<ipp_jstate_t>(ippGetInteger(stateAttribute, 0));
  ipp_attribute_t* message = ippFindAttribute(response.get(), "job-state-message", IPP_TAG_TEXT);
  ipp_attribute_t* printerMessage =
      ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT);
  bool queueStopped = false;
  if (ipp_attribute_t* reasons =
          ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
    queueStopped = ippContainsString(reasons, "printer-stopped") != 0;
  }

  // 2. Ended, or left waiting behind a stopped queue.
  JobOutcome outcome;
  const bool ended = state >= IPP_JSTATE_STOPPED;
  outcome.ended = ended || (queueStopped && state <= IPP_JSTATE_HELD);
  outcome.state =
      ended || !outcome.ended ? ippEnumString("job-state", state) : "processing-stopped";
  // The job's own message, else what the queue says (why it stopped).
  for (ipp_attribute_t* attribute : {message, printerMessage}) {
    const char* text = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
    if (outcome.message.empty() && text != nullptr) {
      outcome.message = text;
    }
  }
  outcome.completed = state == IPP_JSTATE_COMPLETED;
  return outcome;
}

// Asks for the job's state until it has ended.
JobOutcome WaitForJob(http_t* http, const std::string& queue, int jobId) {
  for (;;) {
    JobOutcome outcome = QueryJob(http, queue, jobId);
    if (outcome.ended) {
      return outcome;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace qv::session
