// Which device URIs the application prints to.
#pragma once

#include <string>

namespace qv {

// Whether a printer may use the device `uri`. Every scheme is allowed but
// `file:`, which writes wherever the application may write: a `file:` URI
// is allowed only when `fileFolder` is not empty and the URI names that
// folder or a path inside it. Returns false with the reason in `why`.
bool DeviceUriAllowed(const std::string& fileFolder, const char* uri, std::string& why);

}  // namespace qv
