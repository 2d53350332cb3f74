// Property-list files read with the platform's parser.

#include "pdeframework/context/plist-loading.h"

#include "pdeframework/host/property-list.h"

// Reads a property-list file.
qv::Value MyPListCreateFromPathString(const std::string* path, int mutability) {
  if (path == nullptr || path->empty()) {
    return qv::Value();
  }
  return qv::ReadPropertyListFile(*path, mutability != 0);
}

// Reads a property-list file with immutable containers.
qv::Value MyPListCreateDictionaryFromPath(const std::string* path) {
  return MyPListCreateFromPathString(path, 0);
}
