// The printing system's side of the print dialog: the print session with its
// current printer and session data, the print settings, the page format and
// its paper, and the printing-system calls the framework makes on them.
//
// The host owns all of these objects; the plug-ins reach them through the
// callback object and never free them. The PM types are borrowed pointers.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdeframework/host/pm-status.h"
#include "pdeframework/host/value.h"

// The session-data key of the session's PPD: a data block whose bytes hold a
// pointer to the host's ppd_file_t.
inline constexpr const char* kPMPPDReference = "kPMPPDReference";

// Print-settings and page-format keys of the paper name and the orientation
// (the host stores the destination's paper name in the print settings under
// kPMPaperNameKey).
inline constexpr const char* kPMPaperNameKey = "com.apple.print.PaperInfo.PMPaperName";
inline constexpr const char* kPMOrientationKey = "com.apple.print.PageFormat.PMOrientation";

enum PMOrientation : std::int32_t {
  kPMPortrait = 1,
  kPMLandscape = 2,
  kPMReversePortrait = 3,
  kPMReverseLandscape = 4,
};

enum PMDataFormat : std::int32_t {
  kPMDataFormatXMLDefault = 0,
};

// A rectangle in points: top, left, bottom, right.
struct PMRect {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

namespace qv {

// A destination: its print queue.
struct Printer {
  std::string queueId;
};

// A paper: its name (a PPD page-size keyword or the printing system's name).
struct Paper {
  std::string name;
};

// The dialog's print session: current printer and session data.
class PrintSession {
 public:
  // Sets or clears the current printer.
  void setCurrentPrinter(std::optional<Printer> printer) { printer_ = std::move(printer); }
  const Printer* currentPrinter() const { return printer_ ? &*printer_ : nullptr; }

  // Stores (None removes) a session-data value.
  void setSessionData(std::string_view key, Value value);
  Value sessionData(std::string_view key) const;

  // Sets the session's PPD (owned by the host; null clears it) under kPMPPDReference.
  void setPPD(ppd_file_t* ppd);

 private:
  std::optional<Printer> printer_;
  DictionaryRef data_ = Dictionary::create();
};

// The print settings: a dictionary of values by string key. Invariant: the
// dictionary is never null and stays the same object for the settings' life.
class PrintSettings {
 public:
  DictionaryRef dictionary() const { return values_; }

 private:
  DictionaryRef values_ = Dictionary::create();
};

// A page format: its paper, orientation and unadjusted paper rectangle.
class PageFormat {
 public:
  PageFormat() = default;
  PageFormat(std::optional<Paper> paper, PMOrientation orientation, PMRect paperRect)
      : paper_(std::move(paper)), orientation_(orientation), paperRect_(paperRect) {}

  const Paper* paper() const { return paper_ ? &*paper_ : nullptr; }
  PMOrientation orientation() const { return orientation_; }
  const PMRect& unadjustedPaperRect() const { return paperRect_; }

  void setPaper(std::optional<Paper> paper) { paper_ = std::move(paper); }
  void setOrientation(PMOrientation orientation) { orientation_ = orientation; }
  void setUnadjustedPaperRect(PMRect rect) { paperRect_ = rect; }

 private:
  std::optional<Paper> paper_;
  PMOrientation orientation_ = kPMPortrait;
  PMRect paperRect_;
};

// The ppd_file_t a kPMPPDReference data block points to; null when the value
// is not such a block.
ppd_file_t* PPDFileFromReferenceData(const Value& data);

}  // namespace qv

using PMPrintSession = qv::PrintSession*;
using PMPrinter = const qv::Printer*;
using PMPrintSettings = qv::PrintSettings*;
using PMPageFormat = qv::PageFormat*;
using PMPaper = const qv::Paper*;

// The session's current printer: paramErr without a session or out place,
// kPMNoDefaultPrinter when there is none.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);

// The printer's queue id; none without a printer.
std::optional<std::string> PMPrinterGetID(PMPrinter printer);

// A session-data value (for kPMPPDReference, the PPD's data block):
// kPMKeyNotFound with None when nothing is stored.
OSStatus PMSessionGetDataFromSession(PMPrintSession session, std::string_view key, qv::Value* data);

// One print-settings value by key. The value read shares containers with the
// settings: a dictionary read is the stored object. kPMKeyNotFound (value
// None) when nothing is stored.
OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, std::string_view key, qv::Value* value);

// Stores a value under a key; None removes the key. This host locks no key,
// so `locked` is accepted and has no effect.
OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, std::string_view key,
                                 const qv::Value& value, bool locked);

// The print settings as data (an XML property list). Entries under keys that
// are not strings, which a property list cannot carry, are left out.
OSStatus PMPrintSettingsCreateDataRepresentation(PMPrintSettings settings, qv::Data* data,
                                                 PMDataFormat format);

// A new page format from data made by PMPrintSettingsCreateDataRepresentation
// (or a page format's own data): its paper is named by kPMPaperNameKey, its
// orientation by kPMOrientationKey (portrait when absent). kPMInvalidPageFormat
// for data that is not a property-list dictionary.
OSStatus PMPageFormatCreateWithDataRepresentation(const qv::Data& data,
                                                  std::unique_ptr<qv::PageFormat>* pageFormat);

// The page format's orientation (1 to 4).
OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation);

// The page format's paper: kPMKeyNotFound when it has none.
OSStatus PMGetPageFormatPaper(PMPageFormat pageFormat, PMPaper* paper);

// The paper's name.
OSStatus PMPaperGetName(PMPaper paper, std::string* name);

// The page format's paper rectangle in points (top, left, bottom, right).
OSStatus PMGetUnadjustedPaperRect(PMPageFormat pageFormat, PMRect* rect);
