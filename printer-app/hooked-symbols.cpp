// Finding the originals of hooked functions with the dynamic linker.

#include "printer-app/hooked-symbols.h"

#include <dlfcn.h>

namespace qv {

std::string ResolveHookedSymbols(std::span<HookedSymbol> symbols) {
  std::string missing;
  for (HookedSymbol& symbol : symbols) {
    *symbol.original = dlsym(RTLD_NEXT, symbol.name);
    if (*symbol.original == nullptr) {
      missing += (missing.empty() ? "" : ", ") + std::string(symbol.name);
    }
  }
  return missing;
}

}  // namespace qv
