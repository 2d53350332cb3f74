// The job options of an accepted print, its submission and its end.

#include "tools/dialog-session/print-job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/dialog-session/session-errors.h"

namespace qv::session {

PrintJob::~PrintJob() {
  if (document_ >= 0) {
    ::close(document_);
  }
}

void PrintJob::openDocument(const std::string& path) {
  document_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (document_ < 0 || fstat(document_, &info) != 0) {
    throw HostError("the document " + path + " cannot be read: " + std::strerror(errno));
  }
  // Opening a folder read-only succeeds, so it has to be told apart here rather than by the open
  // above.
  if (S_ISDIR(info.st_mode)) {
    throw HostError("the document " + path + " cannot be read: it is a folder");
  }
  documentPath_ = path;
  documentName_ = std::filesystem::path(path).filename().string();
}

// The document and the last job are kept: submit can send the document again and query can still
// ask about that job. Since takeOptions adds to jobOptions_ without clearing it, a new print needs
// this call first.
void PrintJob::reset() {
  jobOptions_.clear();
  optionsJson_.reset();
  lpOptions_.reset();
}

void PrintJob::takeOptions(const qv::DictionaryRef& settings, const Line& notice) {
  nlohmann::ordered_json options = nlohmann::ordered_json::object();
  for (const auto& [key, value] : settings->entries()) {
    if (key.isString() && value.isString()) {
      options[*key.asString()] = *value.asString();
      // The JSON keeps every string entry, even one whose key is refused here; only jobOptions_ is
      // submitted.
      if (IsJobOptionName(*key.asString())) {
        jobOptions_.add(*key.asString(), *value.asString());
      } else {
        notice("print: \"" + *key.asString() + "\" cannot be a job option name; not submitted");
      }
    }
  }
  optionsJson_ = std::move(options);
}

const std::string& PrintJob::giveOutOptions() {
  lpOptions_ = OptionsText(jobOptions_);
  return *lpOptions_;
}

// The document from its beginning (a second print sends it again), the job
// through the CUPS API, then its end when asked.
std::string PrintJob::submit(http_t* http, const std::string& queue, const std::string& title,
                             bool wait, const Line& line) {
  // 1. The document from its beginning.
  if (lseek(document_, 0, SEEK_SET) != 0 && job_) {
    // A pipe cannot be rewound, which does not matter for a first job, when job_ is still unset. A
    // second one would start where the first stopped reading, so it is refused.
    throw HostError("print: the document " + documentPath_ +
                    " cannot be read again for a second job: " + std::strerror(errno));
  }

  // 2. The job, created and sent.
  int jobId = 0;
  try {
    jobId = SubmitJob(http, queue, document_, documentName_, title, jobOptions_);
  } catch (const CupsError& error) {
    throw HostError("print: the job was not submitted: " + std::string(error.what()));
  }
  const std::string requestId = queue + "-" + std::to_string(jobId);
  // Recorded before any waiting, so query can ask about the job even when the wait fails. Queue
  // office with job 12 gives the request id office-12.
  job_ = nlohmann::ordered_json{{"queue", queue}, {"id", jobId}};
  std::string said = "submitted as " + requestId;
  line("request id is " + requestId + " (1 file(s))");
  if (!wait) {
    return said;
  }

  // 3. Its end.
  JobOutcome outcome;
  try {
    outcome = WaitForJob(http, queue, jobId);
  } catch (const CupsError& error) {
    throw HostError("print: " + std::string(error.what()));
  }
  (*job_)["state"] = outcome.state;
  (*job_)["message"] = outcome.message;
  const std::string ended = "job " + requestId + " " + outcome.state +
                            (outcome.message.empty() ? "" : ": " + outcome.message);
  // The outcome is already in job_ at this point, so a job that did not complete leaves its state
  // and message there although this throws.
  if (!outcome.completed) {
    throw HostError("print: " + ended);
  }
  line(ended);
  return said + "; " + outcome.state;
}

JobOutcome PrintJob::query(http_t* http) {
  if (!job_ || http == nullptr) {
    throw HostError("no job was submitted");
  }
  // submit stores both values whenever it sets job_, so these lookups find them. If the query
  // fails, job_ keeps the state recorded last.
  const std::string queue = (*job_)["queue"].get<std::string>();
  const int id = (*job_)["id"].get<int>();
  JobOutcome outcome;
  try {
    outcome = QueryJob(http, queue, id);
  } catch (const CupsError& error) {
    throw HostError(error.what());
  }
  (*job_)["state"] = outcome.state;
  (*job_)["message"] = outcome.message;
  return outcome;
}

}  // namespace qv::session
