// Finding the originals of hooked functions with the dynamic linker.

#include "printer-app/hooked-symbols.h"

#include <dlfcn.h>

std::string QVResolveHookedSymbols(std::span<QVHookedSymbol> symbols) {
  std::string missing;
  for (QVHookedSymbol& symbol : symbols) {
    *symbol.original = dlsym(RTLD_NEXT, symbol.name);
    if (*symbol.original == nullptr) {
      missing += (missing.empty() ? "" : ", ") + std::string(symbol.name);
    }
  }
  return missing;
}
