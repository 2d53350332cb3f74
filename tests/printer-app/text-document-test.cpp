// Plain text as PostScript pages: lines, tabs, form feeds, wrapping, Latin-1
// and what PostScript strings must escape.

#include "printer-app/text-document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs strings through qv::WriteTextDocument on memory streams, with one fixed A4 page and setup
// code, and checks the page count and the PostScript. A row's shows are searched one after another
// from the end of the last match, so their order counts while text between them is ignored.
// Cancelling is tested apart, since it gives a count of -1 instead of pages.
struct TextCase {
  const char* name;
  std::string text;
  int pages;
  std::vector<std::string> shows;  // in this order in the output
};

class TextDocument : public testing::TestWithParam<TextCase> {};

// An A4 page with 0.25-inch margins: 91 columns of 68 lines.
const qv::TextPage kA4{595, 842, 18, 18, 559, 806};

std::string Write(const std::string& text, int* pages, bool (*canceled)(void*) = nullptr) {
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  char* out_text = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&out_text, &size);
  *pages = qv::WriteTextDocument(in, out, kA4, "notes", "CODE\n", canceled, nullptr);
  std::fclose(in);
  std::fclose(out);
  std::string ps(out_text, size);
  std::free(out_text);
  return ps;
}

TEST_P(TextDocument, Lays) {
  const TextCase& c = GetParam();
  int pages = 0;
  const std::string ps = Write(c.text, &pages);
  EXPECT_EQ(pages, c.pages);
  EXPECT_NE(ps.find("%%BeginSetup\nCODE\n%%EndSetup\n"), std::string::npos);
  EXPECT_NE(ps.find("%%Pages: " + std::to_string(c.pages) + "\n%%EOF\n"), std::string::npos);
  std::size_t at = 0;
  for (const std::string& show : c.shows) {
    const std::size_t found = ps.find(show, at);
    ASSERT_NE(found, std::string::npos) << show << " in\n" << ps;
    at = found + show.size();
  }
}

// CR LF counts as one line end and so does a lone CR, with baselines 12 points apart (814, 802). A
// tab after "a" moves to column 8, hence seven spaces. The accented e comes out as octal 351,
// while a character outside Latin-1 and an invalid byte become question marks. A form feed at the
// end adds no page, and empty input still gives one.
const TextCase kCases[] = {
    {"Lines",
     "one\r\ntwo\rthree\n",
     1,
     {"18.00 814.00 moveto (one) show", "18.00 802.00 moveto (two) show", "(three) show"}},
    {"Escapes", "f(x) = \\y\n", 1, {"(f\\(x\\) = \\\\y) show"}},
    {"Latin1AndOthers", "caf\xC3\xA9 \xE2\x82\xAC \xFF\n", 1, {"(caf\\351 ? ?) show"}},
    {"Tabs", "a\tb\n", 1, {"(a       b) show"}},
    {"FormFeeds",
     "first\fsecond\n\f",
     2,
     {"%%Page: 1 1", "(first) show", "showpage", "%%Page: 2 2", "(second) show"}},
    {"Wrapping",
     std::string(100, 'x') + "\n",
     1,
     {"(" + std::string(93, 'x') + ") show", "(" + std::string(7, 'x') + ") show"}},
    {"ManyLinesMakePages", std::string(150, '\n'), 3, {"%%Page: 3 3"}},
    {"Empty", "", 1, {"%%Page: 1 1", "showpage"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextDocument, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextDocumentCancel, StopsEarly) {
  int pages = 0;
  // The returned text is ignored: after a cancel just the count matters.
  Write(std::string(100000, 'a'), &pages, [](void*) { return true; });
  EXPECT_EQ(pages, -1);
}

}  // namespace
