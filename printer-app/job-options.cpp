// Mapping a job's IPP attributes onto the PPD's options and the security
// settings the PJL job header is written from.

#include "printer-app/job-options.h"

#include <cstdio>
#include <cstring>

#include "valuecodec/string-codec.h"
#include "valuecodec/utf8-check.h"

namespace {

constexpr char kEntryPrefix[] = "talverin.printers.770.";

// Widths of the device's entry fields for the values a job may carry.
constexpr std::size_t kSectionNameWidth = 8;
constexpr std::size_t kUserNameWidth = 64;
constexpr std::size_t kBoxFileNameWidth = 30;
constexpr std::size_t kBoxNumberDigits = 9;

// The job-handling choice and the attribute that asked for it, so that two
// kinds of handling in one job can be named in the error.
struct Handling {
  const char* waitMode = nullptr;
  const char* askedBy = nullptr;
};

// Records one device-side job handling; a second, different one is an error.
bool SetHandling(Handling& handling, const char* waitMode, const char* askedBy,
                 std::string& error) {
  if (handling.waitMode != nullptr) {
    error = std::string("\"") + askedBy + "\" cannot be combined with \"" + handling.askedBy +
            "\": the printer handles a job one way only.";
    return false;
  }
  handling = {waitMode, askedBy};
  return true;
}

// Adds a PPD option's choice, refusing a second, different choice for it.
bool SetPpdChoice(QVJobOptions& options, const std::string& option, const std::string& choice,
                  const char* askedBy, std::string& error) {
  if (const std::string* current = options.get(option); current != nullptr && *current != choice) {
    error = std::string("\"") + askedBy + "\" asks for two settings of the printer's " + option +
            " at once.";
    return false;
  }
  options.set(option, choice);
  return true;
}

// Maps media size, source and type onto PageSize, InputSlot and MediaType.
bool MapMedia(const QVPpdModel& model, const QVIppJobSettings& settings, QVJobOptions& options,
              std::string& error) {
  if (!settings.mediaSize.empty()) {
    if (const QVPaperSize* size = QVFindPaperSize(model, settings.mediaSize); size != nullptr) {
      options.set("PageSize", size->ppdName);
    } else if (settings.customWidth >= model.customMinWidth &&
               settings.customWidth <= model.customMaxWidth &&
               settings.customLength >= model.customMinLength &&
               settings.customLength <= model.customMaxLength && model.customMaxWidth > 0) {
      char custom[64];
      std::snprintf(custom, sizeof(custom), "Custom.%dx%d",
                    static_cast<int>(settings.customWidth * 72.0 / 2540.0 + 0.5),
                    static_cast<int>(settings.customLength * 72.0 / 2540.0 + 0.5));
      options.set("PageSize", custom);
    } else {
      error = "The media \"" + settings.mediaSize + "\" is not one the printer takes.";
      return false;
    }
  }
  if (!settings.mediaSource.empty()) {
    const QVKeywordChoice* source = QVFindKeyword(model.sources, settings.mediaSource);
    if (source == nullptr) {
      error =
          "The media source \"" + settings.mediaSource + "\" is not one of the printer's trays.";
      return false;
    }
    options.set("InputSlot", source->ppdChoice);
  }
  if (!settings.mediaType.empty() && !model.types.empty()) {
    const QVKeywordChoice* type = QVFindKeyword(model.types, settings.mediaType);
    if (type == nullptr) {
      error = "The media type \"" + settings.mediaType + "\" is not one the printer takes.";
      return false;
    }
    options.set("MediaType", type->ppdChoice);
  }
  return true;
}

// Maps output bin, sides and finishings onto the finishing options.
bool MapFinishing(const QVPpdModel& model, const QVIppJobSettings& settings, QVJobOptions& options,
                  std::string& error) {
  if (!settings.outputBin.empty()) {
    const QVKeywordChoice* bin = QVFindKeyword(model.bins, settings.outputBin);
    if (bin == nullptr) {
      error = "The output bin \"" + settings.outputBin + "\" is not one of the printer's trays.";
      return false;
    }
    options.set("OutputBin", bin->ppdChoice);
  }
  if (!settings.sides.empty()) {
    if (settings.sides == "one-sided") {
      if (model.duplex) {
        options.set("Duplex", "None");
      }
    } else if (model.duplex && settings.sides == "two-sided-long-edge") {
      options.set("Duplex", "DuplexNoTumble");
      options.set("Binding", "LeftEdge");
    } else if (model.duplex && settings.sides == "two-sided-short-edge") {
      options.set("Duplex", "DuplexTumble");
      options.set("Binding", "TopEdge");
    } else {
      error = "The printer cannot print \"" + settings.sides + "\".";
      return false;
    }
  }
  for (int value : settings.finishings) {
    if (value == IPP_FINISHINGS_NONE) {
      continue;
    }
    const QVFinishingChoice* found = nullptr;
    for (const QVFinishingChoice& finishing : model.finishings) {
      if (finishing.ippEnum == value) {
        found = &finishing;
        break;
      }
    }
    if (found == nullptr) {
      const char* name = ippEnumString("finishings", value);
      error = std::string("The printer cannot do the finishing \"") + name + "\".";
      return false;
    }
    if (!SetPpdChoice(options, found->option, found->choice, "finishings", error)) {
      return false;
    }
  }
  return true;
}

// Maps the job's handling and identification onto the security settings.
bool MapSecurity(const QVIppJobSettings& settings, QVJobOptions& options, std::string& error) {
  const std::string prefix = kEntryPrefix;
  Handling handling;

  // 1. Device-side job handling: one kind per job.
  if (settings.pinJob && !SetHandling(handling, "secure", "job-password", error)) {
    return false;
  }
  if (settings.boxNumber) {
    const std::string& number = *settings.boxNumber;
    if (number.empty() || number.size() > kBoxNumberDigits ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      error = "The box number \"" + number + "\" is not a number of at most 9 digits.";
      return false;
    }
    const char* mode = settings.storeAndPrint ? "storeprint" : "store";
    if (!SetHandling(handling, mode, "box-number", error)) {
      return false;
    }
    // The device reads the box number as a plain decimal number.
    const std::string plain = std::to_string(std::stoul(number));
    options.set(prefix + "boxNumber", QVMfpEncode(plain));
    std::string file_name = settings.boxFileName.value_or("");
    if (auto bad = QVCheckEntryText(file_name, kBoxFileNameWidth, false)) {
      error = "The box file name " + *bad;
      return false;
    }
    options.set(prefix + "boxFileName", QVMfpEncode(file_name));
  } else if (settings.storeAndPrint) {
    error = "\"store-and-print\" needs a \"box-number\" to store the job in.";
    return false;
  }
  if (settings.holdIndefinite && !SetHandling(handling, "wait", "job-hold-until", error)) {
    return false;
  }
  if (settings.proofPrint && !SetHandling(handling, "proofmode", "proof-print", error)) {
    return false;
  }
  if (handling.waitMode != nullptr) {
    options.set("WaitMode", handling.waitMode);
  }

  // 2. Account (section) and user identification.
  if (settings.accountId) {
    if (auto bad = QVCheckEntryText(*settings.accountId, kSectionNameWidth, true)) {
      error = "The job-account-id " + *bad;
      return false;
    }
    options.set("QVSectionManagement", "True");
    options.set(prefix + "sectionName", QVMfpEncode(*settings.accountId));
  }
  if (settings.accountingUserId) {
    if (auto bad = QVCheckEntryText(*settings.accountingUserId, kUserNameWidth, false)) {
      error = "The job-accounting-user-id " + *bad;
      return false;
    }
    options.set("QVAuthentication", "True");
    options.set(prefix + "userName", QVMfpEncode(*settings.accountingUserId));
  }
  return true;
}

}  // namespace

void QVJobOptions::set(const std::string& name, const std::string& value) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(name, value);
}

const std::string* QVJobOptions::get(const std::string& name) const {
  for (const auto& entry : entries_) {
    if (entry.first == name) {
      return &entry.second;
    }
  }
  return nullptr;
}

int QVJobOptions::toCups(cups_option_t** options) const {
  int count = 0;
  *options = nullptr;
  for (const auto& entry : entries_) {
    count = cupsAddOption(entry.first.c_str(), entry.second.c_str(), count, options);
  }
  return count;
}

std::optional<std::string> QVCheckEntryText(const std::string& text, std::size_t maxWidth,
                                            bool asciiOnly) {
  if (!QVIsValidUTF8(text)) {
    return std::string("is not UTF-8 text.");
  }
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) {
      ++characters;
    }
    if (c < 0x20 || c == 0x7F) {
      return std::string("holds a control character.");
    }
    if (c == '"' || c == '+' || c == '^') {
      return std::string("holds a character the printer refuses (\" + ^).");
    }
    if (asciiOnly && c >= 0x80) {
      return std::string("holds a character that is not printable ASCII.");
    }
  }
  if (characters > maxWidth) {
    return "is longer than " + std::to_string(maxWidth) + " characters.";
  }
  return std::nullopt;
}

std::optional<std::string> QVCheckPin(const std::string& pin) {
  if (pin.empty() || pin.size() > kQVPinMaxLength ||
      pin.find_first_not_of("0123456789") != std::string::npos) {
    return "The job-password must be 1 to " + std::to_string(kQVPinMaxLength) +
           " digits: the printer's PIN field takes nothing else.";
  }
  return std::nullopt;
}

QVJobOptionsResult QVMapJobSettings(const QVPpdModel& model, const QVIppJobSettings& settings) {
  QVJobOptionsResult result;
  if (MapMedia(model, settings, result.options, result.error) &&
      MapFinishing(model, settings, result.options, result.error)) {
    MapSecurity(settings, result.options, result.error);
  }
  return result;
}
