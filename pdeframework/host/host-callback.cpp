// The dialog host's callback object.

#include "pdeframework/host/host-callback.h"

namespace qv {

// Sets the destination's PPD for the callback and the session.
void HostCallback::setPPD(ppd_file_t* ppd) {
  ppd_ = ppd;
  session_.setPPD(ppd);
}

}  // namespace qv
