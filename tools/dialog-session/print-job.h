// What an accepted print makes: the job options taken from the print
// settings, and either the job submitted to the queue (its document, its
// request id, how it ended) or the options as `lp -o` reads them.
#pragma once

#include <cups/cups.h>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pdeframework/host/value.h"
#include "tools/dialog-session/job-submission.h"

namespace qv::session {

class PrintJob {
 public:
  using Line = std::function<void(const std::string& text)>;

  PrintJob() = default;
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  ~PrintJob();

  // Opens the document an accepted print submits, so that one that cannot be
  // read stops everything before a job exists; throws HostError.
  void openDocument(const std::string& path);
  bool hasDocument() const { return document_ >= 0; }
  // The document's file name, the job's default title; empty without one.
  const std::string& documentName() const { return documentName_; }

  // Forgets the last print's options (a print begins).
  void reset();
  // Every string at the top level of the settings is a job option; a key that
  // cannot be an option's name is told to `notice` and left out. Kept for the
  // state as JSON.
  void takeOptions(const qv::DictionaryRef& settings, const Line& notice);
  // The options as the text for lp -o, kept.
  const std::string& giveOutOptions();
  // Submits the document with the options to `queue`; `line` hears "request
  // id is ..." and, when waiting, how the job ended. Returns what the record
  // says of it ("submitted as QUEUE-ID", with its end). Throws HostError when
  // the job is not submitted or, waited for, does not complete.
  std::string submit(http_t* http, const std::string& queue, const std::string& title, bool wait,
                     const Line& line);
  // Asks the scheduler where the last submitted job is; throws HostError.
  JobOutcome query(http_t* http);

  // The last print's options as JSON, the last submitted job ("queue", "id",
  // and "state" and "message" once known), the options for lp -o.
  const std::optional<nlohmann::ordered_json>& options() const { return optionsJson_; }
  const std::optional<nlohmann::ordered_json>& job() const { return job_; }
  const std::optional<std::string>& lpOptions() const { return lpOptions_; }

 private:
  int document_ = -1;
  std::string documentPath_;
  std::string documentName_;
  JobOptions jobOptions_;
  std::optional<nlohmann::ordered_json> optionsJson_;
  std::optional<nlohmann::ordered_json> job_;
  std::optional<std::string> lpOptions_;
};

}  // namespace qv::session
