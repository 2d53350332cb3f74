// System log output of the cipher.

#include "valuecodec/cipher-log.h"

#include <syslog.h>

#include <cstdio>

namespace qv {

void CipherLog(const std::string& message) {
  syslog(LOG_USER | LOG_ERR, "%s", message.c_str());
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace qv
