// Reading a job's IPP settings and preparing it for the job pass.

#include "printer-app/job-settings.h"

#include <cstring>

#include "filter/held-job-rule.h"
#include "filter/job-password.h"
#include "printer-app/driver.h"
#include "printer-app/feature-code.h"
#include "printer-app/job-hooks.h"
#include "valuecodec/key-config.h"

namespace qv {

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

// The text of an attribute's values, or none for an absent attribute or one
// without a value.
std::optional<std::string> ValueText(ipp_attribute_t* attr) {
  if (attr == nullptr || ippGetValueTag(attr) == IPP_TAG_NOVALUE ||
      ippGetValueTag(attr) == IPP_TAG_UNKNOWN) {
    return std::nullopt;
  }
  // A name or text as sent: ippAttributeString would quote it for a
  // command line, with backslashes before spaces, brackets and backslashes.
  if (ippGetCount(attr) == 1) {
    if (const char* value = ippGetString(attr, 0, nullptr)) {
      return std::string(value);
    }
  }
  char text[1024];
  ippAttributeString(attr, text, sizeof(text));
  return std::string(text);
}

// The document box settings: the job's own values, else the printer's
// defaults ("box-number-default", "store-and-print-default"). Box 0 is no box;
// a default of storing and printing applies only to a job stored in a box.
template <typename Lookup>
void ReadBoxSettings(Lookup own, ipp_t* printerAttrs, IppJobSettings& settings) {
  auto value = [&](const char* name) {
    if (auto text = ValueText(own(name))) {
      return text;
    }
    const std::string default_name = std::string(name) + "-default";
    return ValueText(ippFindAttribute(printerAttrs, default_name.c_str(), IPP_TAG_ZERO));
  };
  std::optional<std::string> box = value(kBoxNumber);
  if (box && *box != "0") {
    settings.boxNumber = box;
    settings.boxFileName = value(kBoxFileName);
    settings.storeAndPrint = value(kStoreAndPrint) == "true";
  } else if (auto store = ValueText(own(kStoreAndPrint))) {
    settings.storeAndPrint = *store == "true";
  }
}

// Why the job's "page-ranges" cannot be honoured for a document of `format`
// (empty or "application/octet-stream" when not yet known): pages are picked
// when a PDF document is converted, one range per job. PostScript goes to the
// device as it comes, and PAPPL hands raster and picture pages over whatever
// the range.
std::optional<std::string> PageRangesProblem(ipp_attribute_t* ranges, const std::string& format) {
  if (ippGetCount(ranges) > 1) {
    return std::string("The printer takes one page range per job.");
  }
  if (!format.empty() && format != "application/octet-stream" && format != "application/pdf") {
    return std::string(
        "Pages can be picked only from a PDF document: print the document whole, or send it "
        "as PDF.");
  }
  return std::nullopt;
}

// Makes the job a secure-print job under its PIN, through the filter's own
// PIN path, as QVFilter does with the PIN CUPS hands it. Returns why not; on
// success `id` is the ID the job is held under.
std::string ApplyPin(PreparedJob& prepared, const std::string& pin, int jobId, std::string& id) {
  cups_option_t* options = nullptr;
  int count = prepared.options.toCups(&options);
  count = cupsAddOption("job-password", pin.c_str(), count, &options);
  count = cupsAddOption("job-password-encryption", "none", count, &options);
  const JobPasswordOutcome outcome =
      ApplyJobPassword(&count, &options, prepared.user, std::to_string(jobId),
                       [] { return LoadKeyConfig(KeyConfigPath()); });
  std::string error;
  if (outcome.action == JobPasswordAction::kRefused) {
    error = outcome.message;
  } else {
    id = outcome.id;
    JobOptions applied;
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

// Holds the job to the rule QVFilter holds every job to: what its handling asks
// for, it carries (a secure-print ID from the user's name when none was
// given), or it does not print. Returns why not.
std::string ApplyHeldJobRule(PreparedJob& prepared, int jobId) {
  cups_option_t* options = nullptr;
  int count = prepared.options.toCups(&options);
  const HeldJobOutcome outcome =
      EnforceHeldJobRule(&count, &options, prepared.user, std::to_string(jobId));
  if (!outcome.refused) {
    JobOptions applied;
    for (int i = 0; i < count; ++i) {
      applied.set(options[i].name, options[i].value);
    }
    prepared.options = std::move(applied);
  }
  cupsFreeOptions(count, options);
  return outcome.refused ? outcome.message : std::string();
}

}  // namespace

void FailJob(pappl_job_t* job, pappl_jreason_t reason, const std::string& message) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
  papplJobSetMessage(job, "%s", message.c_str());
  papplJobSetReasons(job, reason, PAPPL_JREASON_NONE);
}

IppJobSettings ReadJobSettings(pappl_job_t* job, const pappl_pr_options_t* options) {
  IppJobSettings settings;

  // 1. Media, tray, bin and sides as PAPPL resolved them with the defaults.
  settings.mediaSize = options->media.size_name;
  settings.customWidth = options->media.size_width;
  settings.customLength = options->media.size_length;
  settings.mediaSource = options->media.source;
  // A job that names a size but no tray prints from the printer's default
  // tray, not from the first tray PAPPL finds that size loaded in.
  ipp_attribute_t* media_col = papplJobGetAttribute(job, "media-col");
  ipp_t* col = media_col != nullptr ? ippGetCollection(media_col, 0) : nullptr;
  if (papplJobGetAttribute(job, "media-source") == nullptr &&
      (col == nullptr || ippFindAttribute(col, "media-source", IPP_TAG_ZERO) == nullptr)) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
    if (data.media_default.source[0] != '\0') {
      settings.mediaSource = data.media_default.source;
    }
  }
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
  settings.pinJob = papplJobGetAttribute(job, kPinJobAttribute) != nullptr;

  // 3. Copies, and whether they are collated.
  settings.copies = options->copies > 0 ? options->copies : 1;
  if (auto handling = JobText(job, "multiple-document-handling")) {
    settings.collate = *handling != "separate-documents-uncollated-copies";
  }

  // 4. The document box: the job's values, with the printer's defaults.
  ipp_t* printer_attrs = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
  ReadBoxSettings([job](const char* name) { return papplJobGetAttribute(job, name); },
                  printer_attrs, settings);
  ippDelete(printer_attrs);
  return settings;
}

std::optional<std::string> CheckJobRequest(const PpdModel& model, pappl_printer_t* printer,
                                           ipp_t* request, bool pinJob) {
  IppJobSettings settings;
  if (ipp_attribute_t* attr = ippFindAttribute(request, "finishings", IPP_TAG_ENUM)) {
    for (int i = 0; i < ippGetCount(attr); ++i) {
      settings.finishings.push_back(ippGetInteger(attr, i));
    }
  }
  auto text = [request](const char* name) {
    ipp_attribute_t* attr = ippFindAttribute(request, name, IPP_TAG_ZERO);
    const char* value = attr != nullptr ? ippGetString(attr, 0, nullptr) : nullptr;
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  settings.holdIndefinite = text("job-hold-until") == "indefinite";
  settings.proofPrint = ippFindAttribute(request, "proof-print", IPP_TAG_ZERO) != nullptr;
  settings.accountId = text("job-account-id");
  settings.accountingUserId = text("job-accounting-user-id");
  settings.pinJob = pinJob;
  if (ipp_attribute_t* ranges = ippFindAttribute(request, "page-ranges", IPP_TAG_ZERO)) {
    if (auto problem = PageRangesProblem(ranges, text("document-format").value_or(""))) {
      return problem;
    }
  }
  ipp_t* printer_attrs = printer != nullptr ? papplPrinterGetDriverAttributes(printer) : nullptr;
  ReadBoxSettings(
      [request](const char* name) { return ippFindAttribute(request, name, IPP_TAG_ZERO); },
      printer_attrs, settings);
  ippDelete(printer_attrs);
  JobOptionsResult mapped = MapJobSettings(model, settings);
  if (!mapped.ok()) {
    return mapped.error;
  }
  return std::nullopt;
}

bool PrepareJob(PrinterApp& app, pappl_job_t* job, const pappl_pr_options_t* options,
                PreparedJob& prepared) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int printer_id = papplPrinterGetID(printer);
  const int job_id = papplJobGetID(job);

  // 1. The job's settings onto the PPD's options.
  const IppJobSettings settings = ReadJobSettings(job, options);
  JobOptionsResult mapped = MapJobSettings(app.model, settings);
  if (!mapped.ok()) {
    app.secrets.erase(printer_id, job_id);
    FailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, mapped.error);
    return false;
  }
  prepared.options = std::move(mapped.options);
  prepared.title = papplJobGetName(job) ? papplJobGetName(job) : "";
  prepared.user = papplJobGetUsername(job) ? papplJobGetUsername(job) : "";

  // 2. A PIN job prints held under its PIN, or not at all.
  if (settings.pinJob) {
    std::optional<std::string> pin = app.secrets.take(printer_id, job_id);
    if (!pin) {
      FailJob(job, PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR,
              "The job's PIN is no longer known (the printer application was restarted); "
              "the job was not printed. Print it again.");
      return false;
    }
    std::string id;
    const std::string error = ApplyPin(prepared, *pin, job_id, id);
    Wipe(*pin);
    if (!error.empty()) {
      FailJob(job, PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR, error);
      return false;
    }
    // The ID is what the user types at the printer to release the job; it
    // stays the job's message after the job has ended.
    if (!id.empty()) {
      papplJobSetMessage(job, "Held at the printer for secure print under the ID \"%s\".",
                         id.c_str());
    }
  } else if (const std::string* mode = prepared.options.get("WaitMode")) {
    if (*mode == "store" || *mode == "storeprint") {
      papplJobSetMessage(job, "%s in box %s at the printer.",
                         *mode == "store" ? "Stored" : "Printed and stored",
                         std::to_string(std::stoul(settings.boxNumber.value_or("0"))).c_str());
    }
  }
  if (const std::string error = ApplyHeldJobRule(prepared, job_id); !error.empty()) {
    FailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, error);
    return false;
  }

  // 3. The PPD's feature code for the marked options, as pstops emits it.
  PpdFile ppd = OpenPpd(app.model.path);
  if (!ppd) {
    FailJob(job, PAPPL_JREASON_ABORTED_BY_SYSTEM,
            "The printer's PPD \"" + app.model.path + "\" cannot be read.");
    return false;
  }
  cups_option_t* cups_options = nullptr;
  const int count = prepared.options.toCups(&cups_options);
  cupsMarkOptions(ppd.get(), count, cups_options);
  cupsFreeOptions(count, cups_options);
  // The device makes the copies, of every format: pictures too are turned
  // into PostScript by the application, once.
  prepared.featureCode = FeatureCode(ppd.get()) + CopiesCode(settings.copies);

  // 4. The pages asked for.
  if (ipp_attribute_t* ranges = papplJobGetAttribute(job, "page-ranges")) {
    const char* job_format = papplJobGetFormat(job);
    if (auto problem = PageRangesProblem(ranges, job_format != nullptr ? job_format : "")) {
      FailJob(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, *problem);
      return false;
    }
    int upper = 0;
    prepared.firstPage = ippGetRange(ranges, 0, &upper);
    prepared.lastPage = upper;
  }

  // 5. The page and its imageable area, for documents the driver lays out.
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

}  // namespace qv
