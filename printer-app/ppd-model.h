// What the printer's PPD says about its media, trays, output bins, two-sided
// printing and finishing, in the terms an IPP printer advertises them.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <vector>

// Closes a PPD handle with ppdClose.
struct QVPpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using QVPpdFile = std::unique_ptr<ppd_file_t, QVPpdCloser>;

// One page size of the PPD: its keyword, its PWG name and its paper and
// margins in hundredths of millimetres.
struct QVPaperSize {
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
struct QVKeywordChoice {
  std::string ppdChoice;
  std::string ippKeyword;
};

// One IPP finishing the printer can do and the PPD choice that does it.
struct QVFinishingChoice {
  int ippEnum = 0;
  std::string option;
  std::string choice;
};

// The driver's view of a PPD. Invariant: every list is in the PPD's order,
// the default indexes point into their lists (or are -1 when the PPD names no
// default), and every IPP keyword is unique within its list.
struct QVPpdModel {
  std::string path;
  std::string makeAndModel;
  std::vector<QVPaperSize> sizes;
  int defaultSize = -1;
  // Custom sizes from the smallest to the largest paper, in hundredths of
  // millimetres; all zero when the PPD offers none.
  int customMinWidth = 0;
  int customMinLength = 0;
  int customMaxWidth = 0;
  int customMaxLength = 0;
  std::vector<QVKeywordChoice> sources;  // "InputSlot" as "media-source"
  int defaultSource = -1;
  std::vector<QVKeywordChoice> bins;  // "OutputBin" as "output-bin"
  int defaultBin = -1;
  std::vector<QVKeywordChoice> types;  // "MediaType" as "media-type"
  int defaultType = -1;
  bool duplex = false;                        // "Duplex" is offered
  std::vector<QVFinishingChoice> finishings;  // "Staple", "Punch", "Fold"
  int ppm = 0;
};

// Reads the PPD at `path` into a model. Returns false with a message in
// `error` when the file cannot be opened or offers no page size.
bool QVLoadPpdModel(const std::string& path, QVPpdModel& model, std::string& error);

// Opens the PPD at `path` with its defaults marked; null when it cannot.
QVPpdFile QVOpenPpd(const std::string& path);

// The paper size whose PWG name is `pwgName`, or null.
const QVPaperSize* QVFindPaperSize(const QVPpdModel& model, const std::string& pwgName);

// The PPD choice behind the IPP keyword `keyword` in `list`, or null.
const QVKeywordChoice* QVFindKeyword(const std::vector<QVKeywordChoice>& list,
                                     const std::string& keyword);
