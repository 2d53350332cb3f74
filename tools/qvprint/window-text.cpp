#include "tools/qvprint/window-text.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "pdeframework/host/message-catalog.h"
#include "pdeframework/host/platform-process.h"

namespace qv::qvprint {
namespace {

// The folder of the running program, empty when it cannot be told.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

// The catalogs of the preferred languages that exist, most preferred first;
// read once. A missing or damaged catalog is passed over: English stays.
const std::vector<qv::MessageCatalog>& Catalogs() {
  static const std::vector<qv::MessageCatalog> catalogs = [] {
    std::vector<qv::MessageCatalog> found;
    const std::filesystem::path folder = ProgramFolder() / QV_QVPRINT_LOCALE_DIR;
    for (const std::string& language : qv::LanguagesFromEnvironment()) {
      std::string error;
      const std::string file = (folder / language / "LC_MESSAGES" / "qvprint.mo").string();
      if (access(file.c_str(), R_OK) != 0) {
        continue;
      }
      if (std::optional<qv::MessageCatalog> catalog = qv::MessageCatalog::read(file, &error)) {
        found.push_back(std::move(*catalog));
      }
    }
    return found;
  }();
  return catalogs;
}

}  // namespace

const char* Text(const char* english) {
  for (const qv::MessageCatalog& catalog : Catalogs()) {
    if (const std::string* translation = catalog.find(english)) {
      return translation->c_str();
    }
  }
  return english;
}

std::string Text(const char* english, std::initializer_list<std::string> values) {
  const std::string format = Text(english);
  std::string text;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "{}") == 0 && value != values.end()) {
      text += *value++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace qv::qvprint
