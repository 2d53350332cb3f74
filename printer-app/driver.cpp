// The driver's capabilities, read from the PPD: media with margins, trays as
// media sources, output bins, paper types, two-sided printing, finishings,
// PIN printing and the document box.

#include "printer-app/driver.h"

#include <cstring>
#include <vector>

#include "printer-app/device-policy.h"
#include "printer-app/document-jobs.h"
#include "printer-app/job-options.h"
#include "printer-app/printer-app.h"

namespace qv {

pappl_pr_driver_t drivers[2] = {
    {kDriver770, "TALVERIN 770", "MFG:TALVERIN;MDL:770;CMD:PJL,POSTSCRIPT;", nullptr},
    {kDriver750, "TALVERIN 750", "MFG:TALVERIN;MDL:750;CMD:PJL,POSTSCRIPT;", nullptr},
};

namespace {

// The media description of one paper size loaded in `source`.
pappl_media_col_t MediaCol(const PaperSize& size, const char* source, const char* type) {
  pappl_media_col_t col{};
  col.size_width = size.width;
  col.size_length = size.length;
  col.left_margin = size.left;
  col.right_margin = size.right;
  col.top_margin = size.top;
  col.bottom_margin = size.bottom;
  papplCopyString(col.size_name, size.pwgName.c_str(), sizeof(col.size_name));
  papplCopyString(col.source, source, sizeof(col.source));
  papplCopyString(col.type, type, sizeof(col.type));
  return col;
}

// The capability attributes PAPPL has no field for: every finishing the
// finisher can do, PIN printing, account and user identification, proof
// printing, and the vendor attributes of the document box.
ipp_t* ExtraAttributes(const PpdModel& model) {
  ipp_t* attrs = ippNew();

  // 1. Finishings, with one finishing-col-database entry each.
  std::vector<int> values{IPP_FINISHINGS_NONE};
  for (const FinishingChoice& finishing : model.finishings) {
    values.push_back(finishing.ippEnum);
  }
  ippAddIntegers(attrs, IPP_TAG_PRINTER, IPP_TAG_ENUM, "finishings-supported",
                 static_cast<int>(values.size()), values.data());
  std::vector<ipp_t*> cols;
  std::vector<const char*> templates;
  for (int value : values) {
    ipp_t* col = ippNew();
    const char* name = ippEnumString("finishings", value);
    ippAddString(col, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "finishing-template", nullptr, name);
    cols.push_back(col);
    templates.push_back(name);
  }
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "finishing-template-supported",
                static_cast<int>(templates.size()), nullptr, templates.data());
  ippAddCollections(attrs, IPP_TAG_PRINTER, "finishing-col-database", static_cast<int>(cols.size()),
                    const_cast<const ipp_t**>(cols.data()));
  for (ipp_t* col : cols) {
    ippDelete(col);
  }

  // 2. PIN printing: digits, as many as the device's password field takes.
  ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "job-password-supported",
                static_cast<int>(kPinMaxLength));
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-encryption-supported",
               nullptr, "none");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-supported",
               nullptr, "iana_us-ascii_digits");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-configured",
               nullptr, "iana_us-ascii_digits");

  // 3. Accounting, proof printing and the document box, and every job
  //    attribute the printer takes.
  static const char* const kCreation[] = {"copies",
                                          "document-format",
                                          "document-name",
                                          "finishings",
                                          "ipp-attribute-fidelity",
                                          "job-account-id",
                                          "job-accounting-user-id",
                                          "job-hold-until",
                                          "job-hold-until-time",
                                          "job-name",
                                          "job-password",
                                          "job-password-encryption",
                                          "job-priority",
                                          "media",
                                          "media-col",
                                          "multiple-document-handling",
                                          "orientation-requested",
                                          "output-bin",
                                          "print-color-mode",
                                          "print-content-optimize",
                                          "print-quality",
                                          "printer-resolution",
                                          "proof-print",
                                          "sides",
                                          "page-ranges",
                                          "box-number",
                                          "box-file-name",
                                          "store-and-print"};
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-creation-attributes-supported",
                static_cast<int>(sizeof(kCreation) / sizeof(kCreation[0])), nullptr, kCreation);
  // A job names its account and accounting user itself: no default.
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "job-account-id-supported", 1);
  ippAddOutOfBand(attrs, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "job-account-id-default");
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "job-accounting-user-id-supported", 1);
  ippAddOutOfBand(attrs, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "job-accounting-user-id-default");
  static const char* const kProof[] = {"media", "proof-print-copies"};
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "proof-print-supported", 2, nullptr,
                kProof);
  ippAddRange(attrs, IPP_TAG_PRINTER, "box-number-supported", 0, 999999999);
  ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "box-number-default", 0);
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "store-and-print-supported", 1);
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "store-and-print-default", 0);
  return attrs;
}

// Longest message the device's display shows.
constexpr std::size_t kDisplayWidth = 40;

// Identify-Printer: the device shows the message (or the printer's name) on
// its display until the next job, through PJL's ready message.
void Identify(pappl_printer_t* printer, pappl_identify_actions_t actions, const char* message) {
  if ((actions & PAPPL_IDENTIFY_ACTIONS_DISPLAY) == 0) {
    return;
  }
  // Only printable ASCII without the quote reaches the PJL line.
  std::string text;
  for (const char* p = (message != nullptr && *message != '\0') ? message
                                                                : papplPrinterGetName(printer);
       *p != '\0' && text.size() < kDisplayWidth; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    text += (c >= 0x20 && c < 0x7F && c != '"') ? static_cast<char>(c) : ' ';
  }
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_WARN,
                    "The printer is busy; it cannot show the identify message now.");
    return;
  }
  papplDevicePrintf(device, "\033%%-12345X@PJL RDYMSG DISPLAY = \"%s\"\r\n\033%%-12345X",
                    text.c_str());
  papplDeviceFlush(device);
  papplPrinterCloseDevice(printer);
}

// The printer's supplies: its toner, whose level the application cannot read
// from the device (PJL over a one-way connection gives no answer).
bool UpdateStatus(pappl_printer_t* printer) {
  pappl_supply_t supply{};
  if (papplPrinterGetSupplies(printer, 1, &supply) > 0) {
    return true;
  }
  supply.color = PAPPL_SUPPLY_COLOR_BLACK;
  papplCopyString(supply.description, "Black Toner", sizeof(supply.description));
  supply.is_consumed = true;
  supply.level = -1;
  supply.type = PAPPL_SUPPLY_TYPE_TONER;
  papplPrinterSetSupplies(printer, 1, &supply);
  return true;
}

}  // namespace

bool DriverCallback(pappl_system_t* system, const char* driver_name, const char* device_uri,
                    const char* device_id, pappl_pr_driver_data_t* data, ipp_t** driver_attrs,
                    void* cbdata) {
  (void)device_id;
  auto* app = static_cast<PrinterApp*>(cbdata);
  const PpdModel& model = app->model;
  const bool is770 = std::strcmp(driver_name, kDriver770) == 0;
  if (!is770 && std::strcmp(driver_name, kDriver750) != 0) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Unknown driver '%s'.", driver_name);
    return false;
  }
  // Every printer is made through here: from the web interface, IPP, the
  // command line and the saved state.
  if (std::string why; !DeviceUriAllowed(app->fileDeviceFolder, device_uri, why)) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Refusing the device: %s.", why.c_str());
    return false;
  }

  // 1. Job callbacks: PostScript straight to the job pass, raster pages as
  //    PostScript images.
  data->extension = app;
  data->format = "application/postscript";
  data->printfile_cb = PrintPostScriptFile;
  data->rstartjob_cb = RasterStartJob;
  data->rstartpage_cb = RasterStartPage;
  data->rwriteline_cb = RasterWriteLine;
  data->rendpage_cb = RasterEndPage;
  data->rendjob_cb = RasterEndJob;
  data->status_cb = UpdateStatus;
  data->identify_cb = Identify;
  data->identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  data->has_supplies = true;

  // 2. The printer: a monochrome PostScript printer.
  papplCopyString(data->make_and_model, is770 ? "TALVERIN 770" : "TALVERIN 750",
                  sizeof(data->make_and_model));
  data->ppm = model.ppm > 0 ? model.ppm : 35;
  data->kind = PAPPL_KIND_DOCUMENT | PAPPL_KIND_ENVELOPE | PAPPL_KIND_POSTCARD;
  data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->num_resolution = 2;
  data->x_resolution[0] = data->y_resolution[0] = 300;
  data->x_resolution[1] = data->y_resolution[1] = 600;
  data->x_default = data->y_default = 600;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->orient_default = IPP_ORIENT_PORTRAIT;

  // 3. Two-sided printing and finishing.
  data->sides_supported = PAPPL_SIDES_ONE_SIDED;
  if (model.duplex) {
    data->duplex = PAPPL_DUPLEX_NORMAL;
    data->sides_supported |= PAPPL_SIDES_TWO_SIDED_LONG_EDGE | PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  }
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  if (model.defaultSides == "two-sided-long-edge") {
    data->sides_default = PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
  } else if (model.defaultSides == "two-sided-short-edge") {
    data->sides_default = PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  }
  data->finishings = PAPPL_FINISHINGS_NONE;
  for (const FinishingChoice& finishing : model.finishings) {
    if (finishing.ippEnum == IPP_FINISHINGS_STAPLE) {
      data->finishings |= PAPPL_FINISHINGS_STAPLE;
    } else if (finishing.ippEnum == IPP_FINISHINGS_PUNCH) {
      data->finishings |= PAPPL_FINISHINGS_PUNCH;
    }
  }

  // 4. Media: the PPD's sizes with their margins, custom sizes, trays, types.
  data->num_media = 0;
  for (const PaperSize& size : model.sizes) {
    if (data->num_media < PAPPL_MAX_MEDIA - 2) {
      data->media[data->num_media++] = size.pwgName.c_str();
    }
  }
  if (model.customMaxWidth > 0) {
    data->media[data->num_media++] = app->customMinName;
    data->media[data->num_media++] = app->customMaxName;
  }
  const PaperSize& default_size = model.sizes[static_cast<std::size_t>(model.defaultSize)];
  data->left_right = default_size.left;
  data->bottom_top = default_size.bottom;
  data->num_source = 0;
  for (const KeywordChoice& source : model.sources) {
    // PAPPL offers "auto" by itself.
    if (data->num_source < PAPPL_MAX_SOURCE && source.ippKeyword != "auto") {
      data->source[data->num_source++] = source.ippKeyword.c_str();
    }
  }
  data->num_type = 0;
  for (const KeywordChoice& type : model.types) {
    if (data->num_type < PAPPL_MAX_TYPE) {
      data->type[data->num_type++] = type.ippKeyword.c_str();
    }
  }
  const char* default_type =
      model.defaultType >= 0
          ? model.types[static_cast<std::size_t>(model.defaultType)].ippKeyword.c_str()
          : "";
  // The PPD's default tray ("auto" when it defaults to automatic selection,
  // which PAPPL lists by itself).
  const char* default_source =
      model.defaultSource >= 0
          ? model.sources[static_cast<std::size_t>(model.defaultSource)].ippKeyword.c_str()
          : (data->num_source > 0 ? data->source[0] : "");
  data->media_default = MediaCol(default_size, default_source, default_type);
  for (int i = 0; i < data->num_source; ++i) {
    data->media_ready[i] = MediaCol(default_size, data->source[i], default_type);
  }

  // 5. Output bins.
  data->num_bin = 0;
  for (const KeywordChoice& bin : model.bins) {
    if (data->num_bin < PAPPL_MAX_BIN) {
      data->bin[data->num_bin++] = bin.ippKeyword.c_str();
    }
  }
  data->bin_default = model.defaultBin > 0 ? model.defaultBin : 0;
  data->output_face_up = false;

  // 6. The document box as vendor attributes, and what IPP has fields for
  //    but PAPPL does not.
  data->num_vendor = 3;
  data->vendor[0] = kBoxNumber;
  data->vendor[1] = kBoxFileName;
  data->vendor[2] = kStoreAndPrint;
  *driver_attrs = ExtraAttributes(model);
  ippAddBoolean(*driver_attrs, IPP_TAG_PRINTER, kReplaceMarker, 1);
  return true;
}

const char* AutoAddCallback(const char* device_info, const char* device_uri, const char* device_id,
                            void* data) {
  (void)device_info;
  (void)device_uri;
  (void)data;
  if (device_id == nullptr || std::strstr(device_id, "MFG:TALVERIN;") == nullptr) {
    return nullptr;
  }
  return std::strstr(device_id, "MDL:750;") != nullptr ? kDriver750 : kDriver770;
}

}  // namespace qv
