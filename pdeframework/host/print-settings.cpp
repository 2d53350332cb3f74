// The print-settings calls: values by key and the data representation.

#include "pdeframework/host/print-session.h"
#include "pdeframework/host/property-list.h"
#include "pdeframework/host/system-log.h"

// One value by key.
OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, std::string_view key, qv::Value* value) {
  if (settings == nullptr || value == nullptr || key.empty()) {
    return paramErr;
  }
  *value = settings->dictionary()->get(qv::Value(key));
  // The output is overwritten even when nothing is found, so a caller's default placed there
  // beforehand is lost.
  return value->isNone() ? kPMKeyNotFound : noErr;
}

// Stores or removes a value.
OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, std::string_view key,
                                 const qv::Value& value, bool /*locked*/) {
  if (settings == nullptr || key.empty()) {
    return paramErr;
  }
  // The change goes into the one dictionary the settings keep, so whoever already holds it through
  // dictionary() sees it at once. A refused set is reported as paramErr.
  return settings->dictionary()->set(qv::Value(key), value) ? noErr : paramErr;
}

// The settings as an XML property list.
OSStatus PMPrintSettingsCreateDataRepresentation(PMPrintSettings settings, qv::Data* data,
                                                 PMDataFormat format) {
  if (settings == nullptr || data == nullptr || format != kPMDataFormatXMLDefault) {
    return paramErr;
  }
  std::string bytes;
  std::size_t skipped = 0;
  // Serializing into a local string keeps the caller's data unchanged if this fails.
  if (!qv::SerializePropertyList(settings->dictionary(), qv::PropertyListFormat::Xml, &bytes,
                                 &skipped)) {
    return kPMGeneralError;
  }
  // Skipped entries do not fail the call: the result is still noErr, and the log line is the only
  // sign that the data is incomplete.
  if (skipped > 0) {
    NSLog("print settings data: %zu entries under keys that are not strings left out", skipped);
  }
  data->assign(bytes.begin(), bytes.end());
  return noErr;
}
