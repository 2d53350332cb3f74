// Reading the printer's PPD into the driver's model: page sizes with their
// margins, trays, output bins, paper types, two-sided printing and finishing.

#include "printer-app/ppd-model.h"

#include <cups/cups.h>

#include <strings.h>

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace qv {

namespace {

// Points to hundredths of millimetres.
int PointsToHmm(float points) {
  return static_cast<int>(points * 2540.0f / 72.0f + 0.5f);
}

// IPP keywords for the tray, bin and paper-type choices this family's PPDs
// use; other choices are named by their keyword in lower case.
struct KeywordName {
  const char* ppd;
  const char* ipp;
};
constexpr KeywordName kSourceNames[] = {
    {"Auto", "auto"},    {"Tray1", "tray-1"},        {"Tray2", "tray-2"},  {"Tray3", "tray-3"},
    {"Tray4", "tray-4"}, {"Bypass", "by-pass-tray"}, {"Manual", "manual"},
};
constexpr KeywordName kBinNames[] = {
    {"Standard", "face-down"},
    {"FaceUp", "face-up"},
    {"Finisher1", "stacker-1"},
    {"Finisher2", "stacker-2"},
};
constexpr KeywordName kTypeNames[] = {
    {"Plain", "stationery"},
    {"Recycled", "stationery-recycled"},
    {"Thick1", "cardstock"},
    {"Thick2", "stationery-heavyweight"},
    {"Transparency", "transparency"},
    {"Envelope", "envelope"},
    {"Labels", "labels"},
    {"Letterhead", "stationery-letterhead"},
};

// IPP finishings for the finishing choices of this family's PPDs.
struct FinishingName {
  const char* option;
  const char* choice;
  int ippEnum;
};
constexpr FinishingName kFinishingNames[] = {
    {"Staple", "TopLeft", IPP_FINISHINGS_STAPLE_TOP_LEFT},
    {"Staple", "TopRight", IPP_FINISHINGS_STAPLE_TOP_RIGHT},
    {"Staple", "BottomLeft", IPP_FINISHINGS_STAPLE_BOTTOM_LEFT},
    {"Staple", "BottomRight", IPP_FINISHINGS_STAPLE_BOTTOM_RIGHT},
    {"Staple", "DualLeft", IPP_FINISHINGS_STAPLE_DUAL_LEFT},
    {"Staple", "DualTop", IPP_FINISHINGS_STAPLE_DUAL_TOP},
    {"Staple", "DualRight", IPP_FINISHINGS_STAPLE_DUAL_RIGHT},
    {"Punch", "2Hole", IPP_FINISHINGS_PUNCH_DUAL_LEFT},
    {"Punch", "3Hole", IPP_FINISHINGS_PUNCH_TRIPLE_LEFT},
    {"Punch", "4Hole", IPP_FINISHINGS_PUNCH_QUAD_LEFT},
    {"Fold", "HalfFold", IPP_FINISHINGS_FOLD_HALF},
    {"Fold", "TriFold", IPP_FINISHINGS_FOLD_LETTER},
    {"Fold", "ZFold", IPP_FINISHINGS_FOLD_Z},
    {"Combination", "Booklet", IPP_FINISHINGS_BOOKLET_MAKER},
    {"Combination", "Magazine", IPP_FINISHINGS_SADDLE_STITCH},
};

// The generic finishing of each option ("staple" without a place): the
// option's first choice that does something.
struct GenericFinishing {
  const char* option;
  int ippEnum;
};
constexpr GenericFinishing kGenericFinishings[] = {
    {"Staple", IPP_FINISHINGS_STAPLE},
    {"Punch", IPP_FINISHINGS_PUNCH},
    {"Fold", IPP_FINISHINGS_FOLD},
};

// The IPP keyword for a choice: from `table`, else the keyword in lower case
// with characters outside [a-z0-9-] made dashes.
template <std::size_t N>
std::string IppKeyword(const KeywordName (&table)[N], const char* choice) {
  for (const KeywordName& name : table) {
    if (std::strcmp(name.ppd, choice) == 0) {
      return name.ipp;
    }
  }
  std::string keyword;
  for (const char* p = choice; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    keyword += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
  }
  return keyword;
}

// Reads one pick-one option into a keyword list with its default.
template <std::size_t N>
void ReadKeywordOption(ppd_file_t* ppd, const char* name, const KeywordName (&table)[N],
                       std::vector<KeywordChoice>& list, int& defaultIndex) {
  ppd_option_t* option = ppdFindOption(ppd, name);
  if (option == nullptr) {
    return;
  }
  for (int i = 0; i < option->num_choices; ++i) {
    const ppd_choice_t& choice = option->choices[i];
    std::string keyword = IppKeyword(table, choice.choice);
    if (FindKeyword(list, keyword) != nullptr) {
      continue;
    }
    if (std::strcmp(choice.choice, option->defchoice) == 0) {
      defaultIndex = static_cast<int>(list.size());
    }
    list.push_back({choice.choice, std::move(keyword)});
  }
  if (defaultIndex < 0 && !list.empty()) {
    defaultIndex = 0;
  }
}

// Reads the page sizes with their PWG names and margins.
void ReadSizes(ppd_file_t* ppd, PpdModel& model) {
  ppd_option_t* page_size = ppdFindOption(ppd, "PageSize");
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    if (std::strcmp(size.name, "Custom") == 0) {
      continue;
    }
    PaperSize paper;
    paper.ppdName = size.name;
    paper.width = PointsToHmm(size.width);
    paper.length = PointsToHmm(size.length);
    paper.left = PointsToHmm(size.left);
    paper.bottom = PointsToHmm(size.bottom);
    paper.right = PointsToHmm(size.width - size.right);
    paper.top = PointsToHmm(size.length - size.top);
    pwg_media_t* media = pwgMediaForPPD(size.name);
    if (media == nullptr || std::abs(media->width - paper.width) > 100 ||
        std::abs(media->length - paper.length) > 100) {
      media = pwgMediaForSize(paper.width, paper.length);
    }
    if (media == nullptr || FindPaperSize(model, media->pwg) != nullptr) {
      continue;
    }
    paper.pwgName = media->pwg;
    if (page_size != nullptr && std::strcmp(page_size->defchoice, size.name) == 0) {
      model.defaultSize = static_cast<int>(model.sizes.size());
    }
    model.sizes.push_back(std::move(paper));
  }
  if (model.defaultSize < 0 && !model.sizes.empty()) {
    model.defaultSize = 0;
  }
  if (ppd->variable_sizes) {
    model.customMinWidth = PointsToHmm(ppd->custom_min[0]);
    model.customMinLength = PointsToHmm(ppd->custom_min[1]);
    model.customMaxWidth = PointsToHmm(ppd->custom_max[0]);
    model.customMaxLength = PointsToHmm(ppd->custom_max[1]);
  }
}

// Reads the finishings: the generic one of each option, then the named ones.
void ReadFinishings(ppd_file_t* ppd, PpdModel& model) {
  for (const GenericFinishing& generic : kGenericFinishings) {
    ppd_option_t* option = ppdFindOption(ppd, generic.option);
    if (option == nullptr) {
      continue;
    }
    for (int i = 0; i < option->num_choices; ++i) {
      if (std::strcmp(option->choices[i].choice, "None") != 0) {
        model.finishings.push_back({generic.ippEnum, generic.option, option->choices[i].choice});
        break;
      }
    }
  }
  for (const FinishingName& name : kFinishingNames) {
    if (ppdFindChoice(ppdFindOption(ppd, name.option), name.choice) != nullptr) {
      model.finishings.push_back({name.ippEnum, name.option, name.choice});
    }
  }
}

// The first choice of `option` among `names` (compared without regard to
// case), or the empty text.
std::string FirstChoice(ppd_option_t* option, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    for (int i = 0; i < option->num_choices; ++i) {
      if (strcasecmp(option->choices[i].choice, name) == 0) {
        return option->choices[i].choice;
      }
    }
  }
  return {};
}

// Reads the two-sided option under CUPS's standard name or the panel's own,
// with CUPS's choice names or a plain switch.
void ReadDuplex(ppd_file_t* ppd, PpdModel& model) {
  for (const char* name : {"Duplex", "QVDuplex"}) {
    ppd_option_t* option = ppdFindOption(ppd, name);
    if (option == nullptr) {
      continue;
    }
    DuplexChoices choices;
    choices.option = option->keyword;
    choices.oneSided = FirstChoice(option, {"None", "False", "Off"});
    choices.longEdge = FirstChoice(option, {"DuplexNoTumble", "LongEdge"});
    choices.shortEdge = FirstChoice(option, {"DuplexTumble", "ShortEdge"});
    if (choices.longEdge.empty() && choices.shortEdge.empty()) {
      const std::string on = FirstChoice(option, {"True", "On"});
      choices.longEdge = choices.shortEdge = on;
      choices.edgeByBinding = !on.empty();
    }
    if (choices.oneSided.empty() || (choices.longEdge.empty() && choices.shortEdge.empty())) {
      continue;
    }
    // The default: the option's own, the edge from the binding for a switch.
    const std::string on = option->defchoice;
    if (on != choices.oneSided) {
      bool short_edge = on == choices.shortEdge;
      if (choices.edgeByBinding) {
        ppd_option_t* binding = ppdFindOption(ppd, "Binding");
        short_edge = binding != nullptr && std::strcmp(binding->defchoice, "TopEdge") == 0;
      }
      model.defaultSides = short_edge ? "two-sided-short-edge" : "two-sided-long-edge";
    }
    model.duplexChoices = std::move(choices);
    model.duplex = true;
    return;
  }
}

}  // namespace

PpdFile OpenPpd(const std::string& path) {
  PpdFile ppd(ppdOpenFile(path.c_str()));
  if (ppd) {
    ppdMarkDefaults(ppd.get());
  }
  return ppd;
}

bool LoadPpdModel(const std::string& path, PpdModel& model, std::string& error) {
  // 1. Open the PPD.
  PpdFile ppd = OpenPpd(path);
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    error = "Unable to read the PPD \"" + path + "\": " + ppdErrorString(status) + " on line " +
            std::to_string(line) + ".";
    return false;
  }

  // 2. Name, speed, sizes and the options the driver maps.
  model = PpdModel{};
  model.path = path;
  model.makeAndModel = ppd->nickname ? ppd->nickname : (ppd->modelname ? ppd->modelname : "");
  if (ppd_attr_t* throughput = ppdFindAttr(ppd.get(), "Throughput", nullptr);
      throughput != nullptr && throughput->value != nullptr) {
    model.ppm = std::atoi(throughput->value);
  }
  ReadSizes(ppd.get(), model);
  ReadKeywordOption(ppd.get(), "InputSlot", kSourceNames, model.sources, model.defaultSource);
  ReadKeywordOption(ppd.get(), "OutputBin", kBinNames, model.bins, model.defaultBin);
  ReadKeywordOption(ppd.get(), "MediaType", kTypeNames, model.types, model.defaultType);
  ReadDuplex(ppd.get(), model);
  for (const char* name : {"Collate", "QVCollate"}) {
    ppd_option_t* option = ppdFindOption(ppd.get(), name);
    if (option != nullptr && ppdFindChoice(option, "True") != nullptr &&
        ppdFindChoice(option, "False") != nullptr) {
      model.collateOption = name;
      break;
    }
  }
  ReadFinishings(ppd.get(), model);

  if (model.sizes.empty()) {
    error = "The PPD \"" + path + "\" offers no page size.";
    return false;
  }
  return true;
}

const PaperSize* FindPaperSize(const PpdModel& model, const std::string& pwgName) {
  for (const PaperSize& size : model.sizes) {
    if (size.pwgName == pwgName) {
      return &size;
    }
  }
  return nullptr;
}

const KeywordChoice* FindKeyword(const std::vector<KeywordChoice>& list,
                                 const std::string& keyword) {
  for (const KeywordChoice& entry : list) {
    if (entry.ippKeyword == keyword) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace qv
