// Counting request bodies against the document size limit.

#include "printer-app/upload-limit.h"

#include <cups/http.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

#include "printer-app/printer-app.h"

namespace {

using Read = decltype(&httpRead2);
using ReadRequest = decltype(&httpReadRequest);

// Set once at start-up, before PAPPL starts any client thread.
const qv::PrinterApp* g_app = nullptr;
Read g_read = nullptr;
ReadRequest g_read_request = nullptr;

// The connection whose request this thread is reading, and the body bytes
// read for that request so far.
thread_local http_t* t_http = nullptr;
thread_local unsigned long long t_bytes = 0;

}  // namespace

namespace qv {

bool InstallUploadLimit(const PrinterApp* app) {
  g_read = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "httpRead2"));
  g_read_request = reinterpret_cast<ReadRequest>(dlsym(RTLD_NEXT, "httpReadRequest"));
  if (g_read == nullptr || g_read_request == nullptr) {
    std::fprintf(stderr,
                 "talverin-printer-app: libcups' httpRead2 or httpReadRequest is missing; "
                 "the document size limit cannot be applied.\n");
    return false;
  }
  g_app = app;
  return true;
}

}  // namespace qv

// The replacements keep the names and C linkage of libcups' functions: the
// dynamic linker binds PAPPL's calls to them by symbol name.
extern "C" {

// A new request on `http`: its body starts from nothing.
http_state_t httpReadRequest(http_t* http, char* resource, size_t resourcelen) {
  t_http = http;
  t_bytes = 0;
  return g_read_request(http, resource, resourcelen);
}

// Reads body bytes of the current request, failing once they pass the limit.
ssize_t httpRead2(http_t* http, char* buffer, size_t length) {
  const bool counted = g_app != nullptr && http == t_http;
  if (counted && t_bytes > g_app->maxDocumentBytes) {
    errno = EFBIG;
    return -1;
  }
  const ssize_t bytes = g_read(http, buffer, length);
  if (counted && bytes > 0) {
    t_bytes += static_cast<unsigned long long>(bytes);
    if (t_bytes > g_app->maxDocumentBytes) {
      errno = EFBIG;
      return -1;
    }
  }
  return bytes;
}

}  // extern "C"
