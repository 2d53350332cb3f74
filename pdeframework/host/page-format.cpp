// The page-format calls: paper, orientation, rectangle, and a page format
// rebuilt from data.

#include "pdeframework/host/print-session.h"
#include "pdeframework/host/property-list.h"

// A page format from a property-list dictionary.
OSStatus PMPageFormatCreateWithDataRepresentation(const qv::Data& data,
                                                  std::unique_ptr<qv::PageFormat>* pageFormat) {
  if (pageFormat == nullptr) {
    return paramErr;
  }
  // Emptying the output first destroys any format the caller still held there, so a failed parse
  // leaves null rather than the old object, and PMPageFormat or PMPaper pointers into it become
  // invalid.
  pageFormat->reset();
  const qv::Value parsed = qv::ParsePropertyList(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), false);
  const qv::DictionaryRef values = parsed.asDictionary();
  if (!values) {
    return kPMInvalidPageFormat;
  }

  // Only the paper name and orientation are read from the data; the rectangle keeps its default of
  // four zeros until setUnadjustedPaperRect is called.
  auto format = std::make_unique<qv::PageFormat>();
  if (std::optional<std::string> name = values->get(kPMPaperNameKey).stringValue()) {
    format->setPaper(qv::Paper{std::move(*name)});
  }
  const std::optional<std::int32_t> orientation = values->get(kPMOrientationKey).int32Value();
  // The range check comes before the cast, so only the four named orientations get through. A
  // stored 4 gives reverse landscape, while 0 or 5 is ignored without an error and leaves
  // portrait.
  if (orientation && *orientation >= kPMPortrait && *orientation <= kPMReverseLandscape) {
    format->setOrientation(static_cast<PMOrientation>(*orientation));
  }
  *pageFormat = std::move(format);
  return noErr;
}

// The orientation.
OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation) {
  if (pageFormat == nullptr || orientation == nullptr) {
    return paramErr;
  }
  *orientation = pageFormat->orientation();
  return noErr;
}

// The paper.
OSStatus PMGetPageFormatPaper(PMPageFormat pageFormat, PMPaper* paper) {
  if (pageFormat == nullptr || paper == nullptr) {
    return paramErr;
  }
  *paper = pageFormat->paper();
  // The result points into the page format, so setPaper or destroying the format ends its use.
  // Without a paper, the output is set to null.
  return *paper != nullptr ? noErr : kPMKeyNotFound;
}

// The paper's name.
OSStatus PMPaperGetName(PMPaper paper, std::string* name) {
  if (paper == nullptr || name == nullptr) {
    return paramErr;
  }
  *name = paper->name;
  return noErr;
}

// The unadjusted paper rectangle.
OSStatus PMGetUnadjustedPaperRect(PMPageFormat pageFormat, PMRect* rect) {
  if (pageFormat == nullptr || rect == nullptr) {
    return paramErr;
  }
  *rect = pageFormat->unadjustedPaperRect();
  return noErr;
}
