// What the printer's PPD says about its media, trays, output bins, two-sided
// printing and finishing, in the terms an IPP printer advertises them.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {

// Closes a PPD handle with ppdClose.
struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PpdFile = std::unique_ptr<ppd_file_t, PpdCloser>;

// One page size of the PPD: its keyword, its PWG name and its paper and
// margins in hundredths of millimetres.
struct PaperSize {
  std::string ppdName;
  std::string pwgName;
  int width = 0;
  int length = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
};

// One choice of a PPD option and the IPP keyword that names it.
struct KeywordChoice {
  std::string ppdChoice;
  std::string ippKeyword;
};

// One IPP finishing the printer can do and the PPD choice that does it.
struct FinishingChoice {
  int ippEnum = 0;
  std::string option;
  std::string choice;
};

// How the PPD's two-sided option is named and which of its choices print one
// side, two sides bound on the long edge and two sides bound on the short
// edge. A PPD with a plain on/off switch ("True" and "False") leaves the edge
// to its "Binding" option: `longEdge` and `shortEdge` are then both the "on"
// choice and `edgeByBinding` is set.
struct DuplexChoices {
  std::string option;  // empty: the printer prints one side only
  std::string oneSided;
  std::string longEdge;
  std::string shortEdge;
  bool edgeByBinding = false;
};

// The driver's view of a PPD. Invariant: every list is in the PPD's order,
// the default indexes point into their lists (or are -1 when the PPD names no
// default), and every IPP keyword is unique within its list.
struct PpdModel {
  std::string path;
  std::string makeAndModel;
  std::vector<PaperSize> sizes;
  int defaultSize = -1;
  // Custom sizes from the smallest to the largest paper, in hundredths of
  // millimetres; all zero when the PPD offers none.
  int customMinWidth = 0;
  int customMinLength = 0;
  int customMaxWidth = 0;
  int customMaxLength = 0;
  std::vector<KeywordChoice> sources;  // "InputSlot" as "media-source"
  int defaultSource = -1;
  std::vector<KeywordChoice> bins;  // "OutputBin" as "output-bin"
  int defaultBin = -1;
  std::vector<KeywordChoice> types;  // "MediaType" as "media-type"
  int defaultType = -1;
  bool duplex = false;  // two-sided printing is offered ("Duplex" or "QVDuplex")
  DuplexChoices duplexChoices;
  std::string defaultSides = "one-sided";  // the PPD's default as an IPP "sides" keyword
  std::string collateOption;  // "Collate" or "QVCollate" with "True" and "False", or empty
  std::vector<FinishingChoice> finishings;  // "Staple", "Punch", "Fold"
  int ppm = 0;
};

// Reads the PPD at `path` into a model. Returns false with a message in
// `error` when the file cannot be opened or offers no page size.
bool LoadPpdModel(const std::string& path, PpdModel& model, std::string& error);

// Opens the PPD at `path` with its defaults marked; null when it cannot.
PpdFile OpenPpd(const std::string& path);

// The paper size whose PWG name is `pwgName`, or null.
const PaperSize* FindPaperSize(const PpdModel& model, const std::string& pwgName);

// The PPD choice behind the IPP keyword `keyword` in `list`, or null.
const KeywordChoice* FindKeyword(const std::vector<KeywordChoice>& list,
                                 const std::string& keyword);

}  // namespace qv
