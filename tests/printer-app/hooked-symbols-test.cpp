// Finding the originals of hooked functions: a function the libraries lack is
// named, so that the application can refuse to start with that message.

#include "printer-app/hooked-symbols.h"

#include <cups/ipp.h>
#include <gtest/gtest.h>

namespace {

TEST(HookedSymbolsTest, FindsTheLibrarysDefinitionAndNamesWhatIsMissing) {
  void* copy = nullptr;
  void* missing_one = reinterpret_cast<void*>(1);
  void* missing_two = reinterpret_cast<void*>(1);
  qv::HookedSymbol symbols[] = {
      {"ippCopyAttributes", &copy},
      {"_papplNoSuchFunction", &missing_one},
      {"avahi_no_such_function", &missing_two},
  };
  EXPECT_EQ(qv::ResolveHookedSymbols(symbols), "_papplNoSuchFunction, avahi_no_such_function");
  EXPECT_EQ(copy, reinterpret_cast<void*>(&ippCopyAttributes));
  EXPECT_EQ(missing_one, nullptr);
  EXPECT_EQ(missing_two, nullptr);
}

TEST(HookedSymbolsTest, NothingMissingIsAnEmptyAnswer) {
  void* copy = nullptr;
  qv::HookedSymbol symbols[] = {{"ippCopyAttributes", &copy}};
  EXPECT_EQ(qv::ResolveHookedSymbols(symbols), "");
  EXPECT_NE(copy, nullptr);
}

}  // namespace
