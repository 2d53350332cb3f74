// The platform version number.

#include "pdeframework/context/system-version.h"

#include <sys/utsname.h>

// Asks the kernel who it is; a Linux system counts as a new system.
std::int32_t GetSystemVersion() {
  struct utsname name {};
  if (uname(&name) != 0) {
    return 0;
  }
  return kQVLinuxSystemVersion;
}
