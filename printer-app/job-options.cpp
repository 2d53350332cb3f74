// Mapping a job's IPP attributes onto the PPD's options and the security
// settings the PJL job header is written from.

#include "printer-app/job-options.h"

#include <cstdio>
#include <cstring>

#include "valuecodec/string-codec.h"
#include "valuecodec/utf8-check.h"

namespace qv {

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
bool SetPpdChoice(JobOptions& options, const std::string& option, const std::string& choice,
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
bool MapMedia(const PpdModel& model, const IppJobSettings& settings, JobOptions& options,
              std::string& error) {
  if (!settings.mediaSize.empty()) {
    if (const PaperSize* size = FindPaperSize(model, settings.mediaSize); size != nullptr) {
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
    const KeywordChoice* source = FindKeyword(model.sources, settings.mediaSource);
    if (source == nullptr) {
      error =
          "The media source \"" + settings.mediaSource + "\" is not one of the printer's trays.";
      return false;
    }
    options.set("InputSlot", source->ppdChoice);
  }
  if (!settings.mediaType.empty() && !model.types.empty()) {
    const KeywordChoice* type = FindKeyword(model.types, settings.mediaType);
    if (type == nullptr) {
      error = "The media type \"" + settings.mediaType + "\" is not one the printer takes.";
      return false;
    }
    options.set("MediaType", type->ppdChoice);
  }
  return true;
}

// Maps "sides" onto the two-sided option and, where the PPD's option is a
// plain switch, the binding edge.
bool MapSides(const PpdModel& model, const std::string& sides, JobOptions& options,
              std::string& error) {
  const DuplexChoices& duplex = model.duplexChoices;
  const bool long_edge = sides == "two-sided-long-edge";
  const bool short_edge = sides == "two-sided-short-edge";
  if (sides == "one-sided") {
    if (model.duplex) {
      options.set(duplex.option, duplex.oneSided);
    }
    return true;
  }
  const std::string& choice = long_edge ? duplex.longEdge : duplex.shortEdge;
  if (!model.duplex || (!long_edge && !short_edge) || choice.empty()) {
    error = "The printer cannot print \"" + sides + "\".";
    return false;
  }
  options.set(duplex.option, choice);
  if (duplex.edgeByBinding) {
    options.set("Binding", long_edge ? "LeftEdge" : "TopEdge");
  }
  return true;
}

// Maps copies and their collation onto the collate option. The number of
// copies itself is no PPD option: the feature code carries it.
void MapCopies(const PpdModel& model, const IppJobSettings& settings, JobOptions& options) {
  if (settings.copies > 1 && !model.collateOption.empty()) {
    options.set(model.collateOption, settings.collate ? "True" : "False");
  }
}

// Maps output bin, sides and finishings onto the finishing options.
bool MapFinishing(const PpdModel& model, const IppJobSettings& settings, JobOptions& options,
                  std::string& error) {
  if (!settings.outputBin.empty()) {
    const KeywordChoice* bin = FindKeyword(model.bins, settings.outputBin);
    if (bin == nullptr) {
      error = "The output bin \"" + settings.outputBin + "\" is not one of the printer's trays.";
      return false;
    }
    options.set("OutputBin", bin->ppdChoice);
  }
  if (!settings.sides.empty() && !MapSides(model, settings.sides, options, error)) {
    return false;
  }
  for (int value : settings.finishings) {
    if (value == IPP_FINISHINGS_NONE) {
      continue;
    }
    const FinishingChoice* found = nullptr;
    for (const FinishingChoice& finishing : model.finishings) {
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

// Checks the name a job is booked to: UTF-8 of at most the user name's width,
// without control characters or double quotes (the PJL line quotes it).
std::optional<std::string> CheckAccountingUser(const std::string& name) {
  if (!IsWellFormedUTF8(name)) {
    return std::string("is not UTF-8 text.");
  }
  std::size_t characters = 0;
  for (const char byte : name) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == 0x7F) {
      return std::string("holds a control character.");
    }
    if (c == '"') {
      return std::string("holds a double quote.");
    }
    characters += (c & 0xC0) != 0x80 ? 1 : 0;
  }
  if (characters > kUserNameWidth) {
    return "is longer than " + std::to_string(kUserNameWidth) + " characters.";
  }
  return std::nullopt;
}

// Maps the job's handling and identification onto the security settings.
bool MapSecurity(const IppJobSettings& settings, JobOptions& options, std::string& error) {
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
    // Box 0 is no box: a job asking for it would store nothing.
    if (number.find_first_not_of('0') == std::string::npos) {
      error = "The box number must be 1 to 999999999; \"" + number + "\" names no box.";
      return false;
    }
    const char* mode = settings.storeAndPrint ? "storeprint" : "store";
    if (!SetHandling(handling, mode, "box-number", error)) {
      return false;
    }
    // The device reads the box number as a plain decimal number.
    const std::string plain = std::to_string(std::stoul(number));
    options.set(prefix + "boxNumber", MfpEncode(plain));
    std::string file_name = settings.boxFileName.value_or("");
    if (auto bad = CheckEntryText(file_name, kBoxFileNameWidth, false)) {
      error = "The box file name " + *bad;
      return false;
    }
    options.set(prefix + "boxFileName", MfpEncode(file_name));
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
  // An empty account asks for none: the device would count the job under an
  // empty section code.
  if (settings.accountId && !settings.accountId->empty()) {
    if (auto bad = CheckEntryText(*settings.accountId, kSectionNameWidth, true)) {
      error = "The job-account-id " + *bad;
      return false;
    }
    options.set("QVSectionManagement", "True");
    options.set(prefix + "sectionName", MfpEncode(*settings.accountId));
  }
  if (settings.accountingUserId) {
    // The name the device books the job to: the header's user name line,
    // which takes any login name but no quote or line end.
    if (auto bad = CheckAccountingUser(*settings.accountingUserId)) {
      error = "The job-accounting-user-id " + *bad;
      return false;
    }
    if (!settings.accountingUserId->empty()) {
      options.set(prefix + "loginName", *settings.accountingUserId);
    }
  }
  return true;
}

}  // namespace

void JobOptions::set(const std::string& name, const std::string& value) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(name, value);
}

const std::string* JobOptions::get(const std::string& name) const {
  for (const auto& entry : entries_) {
    if (entry.first == name) {
      return &entry.second;
    }
  }
  return nullptr;
}

int JobOptions::toCups(cups_option_t** options) const {
  int count = 0;
  *options = nullptr;
  for (const auto& entry : entries_) {
    count = cupsAddOption(entry.first.c_str(), entry.second.c_str(), count, options);
  }
  return count;
}

std::optional<std::string> CheckEntryText(const std::string& text, std::size_t maxWidth,
                                          bool asciiOnly) {
  if (!IsWellFormedUTF8(text)) {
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

std::optional<std::string> CheckPin(const std::string& pin) {
  if (pin.empty() || pin.size() > kPinMaxLength ||
      pin.find_first_not_of("0123456789") != std::string::npos) {
    return "The job-password must be 1 to " + std::to_string(kPinMaxLength) +
           " digits: the printer's PIN field takes nothing else.";
  }
  return std::nullopt;
}

JobOptionsResult MapJobSettings(const PpdModel& model, const IppJobSettings& settings) {
  JobOptionsResult result;
  MapCopies(model, settings, result.options);
  if (MapMedia(model, settings, result.options, result.error) &&
      MapFinishing(model, settings, result.options, result.error)) {
    MapSecurity(settings, result.options, result.error);
  }
  return result;
}

}  // namespace qv
