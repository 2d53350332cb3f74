// Loading property-list files for the framework.
#pragma once

#include <string>

#include "pdeframework/host/value.h"

// The property list in the file at `path`, of whatever type, with mutable
// containers when `mutability` is 1 and immutable ones when it is 0. None when
// the path is missing, the file cannot be read or does not parse. The caller
// owns the result.
qv::Value MyPListCreateFromPathString(const std::string* path, int mutability);

// MyPListCreateFromPathString with immutable containers; the caller checks the type.
qv::Value MyPListCreateDictionaryFromPath(const std::string* path);
