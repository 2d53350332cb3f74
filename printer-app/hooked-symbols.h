// Finding the originals of the functions the application defines in place of
// a library's, so that it can refuse to start when a library lacks one.
#pragma once

#include <span>
#include <string>

namespace qv {

// One function the executable defines in place of a library's: its name and
// where to keep the library's own definition.
struct HookedSymbol {
  const char* name;
  void** original;
};

// Finds, for each symbol, the next definition after the calling executable's
// own and stores it. Returns the empty string, or the names not found
// (comma-separated); their slots are left null.
std::string ResolveHookedSymbols(std::span<HookedSymbol> symbols);

}  // namespace qv
