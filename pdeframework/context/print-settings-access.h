// Small read and write accessors for print settings and page formats: single
// values by key, the paper name of a page format or of the print settings,
// the orientation and the document's paper rectangle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pdeframework/context/pde-session.h"
#include "pdeframework/host/print-session.h"

// Whether the print settings hold a value under `key`.
bool QVIsPrintSettingsItem(PMPrintSettings settings, std::string_view key);

// The value under `key`, whatever its type (borrowed: a dictionary read is the
// stored object). The platform status.
OSStatus QVPrintSettingsGetCFDictionary(PMPrintSettings settings, std::string_view key,
                                        qv::Value* value);

// Stores a value under `key`. The platform status.
OSStatus QVPrintSettingsSetItem(PMPrintSettings settings, std::string_view key,
                                const qv::Value& value, bool locked);

// The number under `key`: the platform status, or -50 when the value stored
// there is not a number.
OSStatus QVPrintSettingsGetCFNumber(PMPrintSettings settings, std::string_view key,
                                    qv::Value* value);

// The page format's orientation (1 to 4). The platform status.
OSStatus QVPageFormatGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation);

// The name of the page format's paper. The status of finding the paper on
// failure, else of reading its name.
OSStatus QVPageFormatGetPaperName(PMPageFormat pageFormat, std::optional<std::string>* name);

// The paper name of a page format rebuilt from the print settings' data.
// -50 when either argument is missing; else 0, with `name` none when any step
// fails.
OSStatus QVPrintSettingsGetPaperName(PMPrintSettings settings, std::optional<std::string>* name);

// The paper rectangle of the callback object's current page format: -1
// without a PDESession, else the platform status.
OSStatus QVGetDocumentPaperRect(PDESession* session, PMRect* rect);
