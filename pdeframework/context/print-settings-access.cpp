// Print-settings and page-format accessors.

#include "pdeframework/context/print-settings-access.h"

// Whether a value is stored under a key.
bool QVIsPrintSettingsItem(PMPrintSettings settings, std::string_view key) {
  qv::Value value;
  return PMPrintSettingsGetValue(settings, key, &value) == noErr && !value.isNone();
}

// The value under a key.
OSStatus QVPrintSettingsGetCFDictionary(PMPrintSettings settings, std::string_view key,
                                        qv::Value* value) {
  return PMPrintSettingsGetValue(settings, key, value);
}

// Stores a value.
OSStatus QVPrintSettingsSetItem(PMPrintSettings settings, std::string_view key,
                                const qv::Value& value, bool locked) {
  return PMPrintSettingsSetValue(settings, key, value, locked);
}

// The number under a key.
OSStatus QVPrintSettingsGetCFNumber(PMPrintSettings settings, std::string_view key,
                                    qv::Value* value) {
  qv::Value stored;
  const OSStatus status = PMPrintSettingsGetValue(settings, key, &stored);
  if (status != noErr) {
    return status;
  }
  if (stored.kind() != qv::ValueKind::Number) {
    return paramErr;
  }
  *value = std::move(stored);
  return noErr;
}

// The orientation.
OSStatus QVPageFormatGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation) {
  return PMGetOrientation(pageFormat, orientation);
}

// The page format's paper name.
OSStatus QVPageFormatGetPaperName(PMPageFormat pageFormat, std::optional<std::string>* name) {
  if (name == nullptr) {
    return paramErr;
  }
  PMPaper paper = nullptr;
  OSStatus status = PMGetPageFormatPaper(pageFormat, &paper);
  if (status != noErr) {
    return status;
  }
  std::string paperName;
  status = PMPaperGetName(paper, &paperName);
  if (status == noErr) {
    *name = std::move(paperName);
  }
  return status;
}

// The paper name the print settings carry, read through a page format made
// from their data, as the printing system does.
OSStatus QVPrintSettingsGetPaperName(PMPrintSettings settings, std::optional<std::string>* name) {
  if (settings == nullptr || name == nullptr) {
    return paramErr;
  }
  // 1. No name until every step succeeds.
  name->reset();

  // 2. The data representation, and a page format made from it.
  qv::Data data;
  if (PMPrintSettingsCreateDataRepresentation(settings, &data, kPMDataFormatXMLDefault) != noErr) {
    return noErr;
  }
  std::unique_ptr<qv::PageFormat> pageFormat;
  if (PMPageFormatCreateWithDataRepresentation(data, &pageFormat) != noErr || !pageFormat) {
    return noErr;
  }

  // 3. Its paper's name.
  std::optional<std::string> paperName;
  if (QVPageFormatGetPaperName(pageFormat.get(), &paperName) == noErr) {
    *name = std::move(paperName);
  }
  return noErr;
}

// The document's paper rectangle.
OSStatus QVGetDocumentPaperRect(PDESession* session, PMRect* rect) {
  if (session == nullptr) {
    return -1;
  }
  PMPageFormat pageFormat = nullptr;
  QVGetPageFormat(session, &pageFormat);
  return PMGetUnadjustedPaperRect(pageFormat, rect);
}
