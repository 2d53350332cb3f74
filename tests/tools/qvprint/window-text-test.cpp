// qvprint's own texts follow the environment's language as the panels' do:
// the test runs once per environment (QV_EXPECTED_LANGUAGE names the language
// the catalogs must give, "en" for none) and reads the catalogs the build
// made beside the program folder, as an installed qvprint reads its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tools/qvprint/window-text.h"

namespace {

std::string Expected() {
  const char* language = std::getenv("QV_EXPECTED_LANGUAGE");
  return language != nullptr ? language : "en";
}

struct Case {
  const char* english;
  std::map<std::string, std::string> shown;  // by language
};

const Case kCases[] = {
    {"P_rint", {{"en", "P_rint"}, {"de", "D_rucken"}, {"ja", "印刷(_R)"}}},
    {"_Printer:", {{"en", "_Printer:"}, {"de", "Drucker (_P):"}, {"ja", "プリンター(_P):"}}},
    {"Close", {{"en", "Close"}, {"de", "Schließen"}, {"ja", "閉じる"}}},
    // A text no catalog has stays English.
    {"No such text in any catalog", {{"en", ""}, {"de", ""}, {"ja", ""}}},
};

TEST(WindowText, ShowsTheEnvironmentsLanguage) {
  for (const Case& entry : kCases) {
    const std::string want = entry.shown.at(Expected());
    EXPECT_EQ(qv::qvprint::Text(entry.english), want.empty() ? entry.english : want)
        << entry.english;
  }
}

TEST(WindowText, FillsPlaceholdersInOrder) {
  const std::map<std::string, std::string> want = {
      {"en", "The scheduler /run/cups.sock has no printer office."},
      {"de", "Der Druckdienst /run/cups.sock hat keinen Drucker office."},
      {"ja", "スケジューラー /run/cups.sock にはプリンター office がありません。"}};
  EXPECT_EQ(qv::qvprint::Text("The scheduler {} has no printer {}.", {"/run/cups.sock", "office"}),
            want.at(Expected()));
  // Fewer values than placeholders leave the rest as they are; braces in a
  // value are not placeholders.
  EXPECT_EQ(qv::qvprint::Text("Job {}", {"{}"}), Expected() == "en"   ? "Job {}"
                                                 : Expected() == "de" ? "Auftrag {}"
                                                                      : "ジョブ {}");
  EXPECT_NE(qv::qvprint::Text("The scheduler {} has no printer {}.", {"x"}).find("{}"),
            std::string::npos);
}

}  // namespace
