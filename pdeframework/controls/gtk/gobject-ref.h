// Ownership of GObjects in our types: a GObjectRef holds one reference and
// drops it when it goes.
#pragma once

#include <glib-object.h>

#include <memory>

namespace qv {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) {
      g_object_unref(object);
    }
  }
};

template <class T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `object` (sinking a floating one).
template <class T>
GObjectRef<T> RefObject(T* object) {
  return GObjectRef<T>(object != nullptr ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

// Adopts a reference the caller already owns.
template <class T>
GObjectRef<T> AdoptObject(T* object) {
  return GObjectRef<T>(object);
}

}  // namespace qv
