// Reading a job's IPP settings and preparing it for the job pass.

#include "printer-app/job-settings.h"

#include <cstring>

#include "filter/job-password.h"
#include "printer-app/driver.h"
#include "printer-app/feature-code.h"
#include "printer-app/job-hooks.h"
#include "valuecodec/key-config.h"

namespace {

// The text of a job attribute's first value, or none.
std::optional<std::string> JobText(pappl_job_t* job, const char* name) {
  ipp_attribute_t* attr = papplJobGetAttribute(job, name);
  if (attr == nullptr) {
    return std::nullopt;
  }
  if (const char* text = ippGetString(attr, 0, nullptr)) {
    return std::string(text);
  }
  return std::nullopt;
}

// Makes the job a secure-print job under its PIN, through the filter's own
// PIN path, as QVFilter does with the PIN CUPS hands it. Returns why not.
std::string ApplyPin(QVPreparedJob& prepared, const std::string& pin, int jobId) {
  cups_option_t* options = nullptr;
  int count = prepared.options.toCups(&options);
  count = cupsAddOption("job-password", pin.c_str(), count, &options);
  count = cupsAddOption("job-password-encryption", "none", count, &options);
  const QVJobPasswordOutcome outcome =
      QVApplyJobPassword(&count, &options, prepared.user, std::to_string(jobId),
                         [] { return QVLoadKeyConfig(QVKeyConfigPath()); });
  std::string error;
  if (outcome.action == QVJobPasswordAction::kRefused) {
    error = outcome.message;
  } else {
    QVJobOptions applied;
    for (int i = 0; i < count; ++i) {
      if (std::strcmp(options[i].name, "job-password") != 0) {
        applied.set(options[i].name, options[i].value);
      }
    }
    prepared.options = std::move(applied);
  }
  // libcups keeps option strings in a shared pool, so they are released, not
  // overwritten: another holder of the same text may still use it.
  cupsFreeOptions(count, options);
  return error;
}

}  // namespace

std::string QVUnquoteAttributeString(const char* quoted) {
  std::string text;
  for (const char* p = quoted; *p != '\0'; ++p) {
    if (*p == '\\' && p[1] != '\0') {
      ++p;
    }
    text += *p;
  }
  return text;
}

void QVFailJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
  papplJobSetMessage(job, "%s", message.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
}

QVIppJobSettings QVReadJobSettings(pappl_job_t* job, const pappl_pr_options_t* options) {
  QVIppJobSettings settings;

  // 1. Media, tray, bin and sides as PAPPL resolved them with the defaults.
  settings.mediaSize = options->media.size_name;
  settings.customWidth = options->media.size_width;
  settings.customLength = options->media.size_length;
  settings.mediaSource = options->media.source;
  settings.mediaType = options->media.type;
  settings.outputBin = options->output_bin;
  switch (options->sides) {
    case PAPPL_SIDES_TWO_SIDED_LONG_EDGE:
      settings.sides = "two-sided-long-edge";
      break;
    case PAPPL_SIDES_TWO_SIDED_SHORT_EDGE:
      settings.sides = "two-sided-short-edge";
      break;
    default:
      settings.sides = "one-sided";
      break;
  }

  // 2. Finishings, job handling and identification from the job itself.
  if (ipp_attribute_t* attr = papplJobGetAttribute(job, "finishings")) {
    for (int i = 0; i < static_cast<int>(ippGetCount(attr)); ++i) {
      settings.finishings.push_back(ippGetInteger(attr, i));
    }
  }
  if (auto until = JobText(job, "job-hold-until")) {
    settings.holdIndefinite = *until == "indefinite";
  }
  settings.proofPrint = papplJobGetAttribute(job, "proof-print") != nullptr;
  settings.accountId = JobText(job, "job-account-id");
  settings.accountingUserId = JobText(job, "job-accounting-user-id");
  settings.pinJob = papplJobGetAttribute(job, kQVPinJobAttribute) != nullptr;

  // 3. The document box: the vendor attributes, with the printer's defaults.
  const char* box = cupsGetOption(kQVBoxNumber, options->num_vendor, options->vendor);
  if (box != nullptr && std::strcmp(box, "0") != 0 && *box != '\0') {
    settings.boxNumber = box;
    // The job's own value as sent; PAPPL's vendor option holds it (or the
    // printer's default) quoted for display, backslashes added.
    if (auto name = JobText(job, kQVBoxFileName)) {
      settings.boxFileName = std::move(name);
    } else if (const char* quoted =
                   cupsGetOption(kQVBoxFileName, options->num_vendor, options->vendor)) {
      settings.boxFileName = QVUnquoteAttributeString(quoted);
    }
    const char* store = cupsGetOption(kQVStoreAndPrint, options->num_vendor, options->vendor);
    settings.storeAndPrint = store != nullptr && std::strcmp(store, "true") == 0;
  }
  return settings;
}

bool QVPrepareJob(QVPrinterApp& app, pappl_job_t* job, const pappl_pr_options_t* options,
                  QVPreparedJob& prepared) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int printer_id = papplPrinterGetID(printer);
  const int job_id = papplJobGetID(job);

  // 1. The job's settings onto the PPD's options.
  const QVIppJobSettings settings = QVReadJobSettings(job, options);
  QVJobOptionsResult mapped = QVMapJobSettings(app.model, settings);
  if (!mapped.ok()) {
    app.secrets.erase(printer_id, job_id);
    QVFailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, mapped.error);
    return false;
  }
  prepared.options = std::move(mapped.options);
  prepared.title = papplJobGetName(job) ? papplJobGetName(job) : "";
  prepared.user = papplJobGetUsername(job) ? papplJobGetUsername(job) : "";

  // 2. A PIN job prints held under its PIN, or not at all.
  if (settings.pinJob) {
    std::optional<std::string> pin = app.secrets.take(printer_id, job_id);
    if (!pin) {
      QVFailJob(job, PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR,
                "The job's PIN is no longer known (the printer application was restarted); "
                "the job was not printed. Print it again.");
      return false;
    }
    const std::string error = ApplyPin(prepared, *pin, job_id);
    QVWipe(*pin);
    if (!error.empty()) {
      QVFailJob(job, PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR, error);
      return false;
    }
  }

  // 3. The PPD's feature code for the marked options, as pstops emits it.
  QVPpdFile ppd = QVOpenPpd(app.model.path);
  if (!ppd) {
    QVFailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM,
              "The printer's PPD \"" + app.model.path + "\" cannot be read.");
    return false;
  }
  cups_option_t* cups_options = nullptr;
  const int count = prepared.options.toCups(&cups_options);
  cupsMarkOptions(ppd.get(), count, cups_options);
  cupsFreeOptions(count, cups_options);
  prepared.featureCode = QVFeatureCode(ppd.get());

  // 4. The page and its imageable area, for documents the driver lays out.
  prepared.pageWidth = options->media.size_width * 72.0 / 2540.0;
  prepared.pageLength = options->media.size_length * 72.0 / 2540.0;
  prepared.areaX = options->media.left_margin * 72.0 / 2540.0;
  prepared.areaY = options->media.bottom_margin * 72.0 / 2540.0;
  prepared.areaWidth = prepared.pageWidth -
                       (options->media.left_margin + options->media.right_margin) * 72.0 / 2540.0;
  prepared.areaHeight = prepared.pageLength -
                        (options->media.top_margin + options->media.bottom_margin) * 72.0 / 2540.0;
  return true;
}
