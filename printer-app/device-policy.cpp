// Refusing `file:` devices outside the folder the administrator named.

#include "printer-app/device-policy.h"

#include <cups/cups.h>
#include <strings.h>

#include <cstring>

namespace qv {

namespace {

// Whether the absolute `path` has a "." or ".." component.
bool HasDotComponent(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    const std::string part = path.substr(start, end - start);
    if (part == "." || part == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

bool DeviceUriAllowed(const std::string& fileFolder, const char* uri, std::string& why) {
  if (uri == nullptr || *uri == '\0') {
    why = "no device URI";
    return false;
  }
  if (strncasecmp(uri, "file:", 5) != 0) {
    return true;
  }

  // 1. The administrator allows no file devices, or the URI is not one.
  if (fileFolder.empty()) {
    why = std::string("file devices are not allowed (") + uri +
          "); the server option file-device-folder names a folder for them";
    return false;
  }
  char scheme[32], userpass[256], host[256], resource[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof(scheme), userpass, sizeof(userpass),
                      host, sizeof(host), &port, resource, sizeof(resource)) < HTTP_URI_STATUS_OK ||
      (host[0] != '\0' && strcasecmp(host, "localhost") != 0) || resource[0] != '/') {
    why = std::string("malformed file device URI ") + uri;
    return false;
  }

  // 2. Only the folder itself or a path inside it, with no way out of it.
  std::string path = resource;
  path = path.substr(0, path.find('?'));
  std::string folder = fileFolder;
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  const bool inside = path == folder || path.rfind(folder == "/" ? "/" : folder + "/", 0) == 0;
  if (!inside || HasDotComponent(path) || path.find("//") != std::string::npos) {
    why = std::string("the file device ") + uri + " is outside the allowed folder " + folder;
    return false;
  }
  return true;
}

}  // namespace qv
