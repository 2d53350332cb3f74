// Recognising documents that are not what their job says.

#include "printer-app/document-format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hands the first bytes of a document and a claimed kind to qv::DocumentIs and compares the yes or
// no with a table. Each row becomes a test of its own, named by its name field through the lambda
// at the end, so names must be unique and hold just letters, digits and underscores. Accepted
// heads stand beside near misses of the same kind.
struct FormatCase {
  const char* name;
  qv::DocumentKind kind;
  std::string head;
  bool is;
};

class DocumentFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DocumentFormat, Recognises) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(
      qv::DocumentIs(c.kind, reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()),
      c.is);
}

// Heads with a zero byte need an explicit length: without the 5, the string in the last row would
// end at its zero byte and pass as the text "ab".
const FormatCase kCases[] = {
    {"PostScript", qv::DocumentKind::kPostScript, "%!PS-Adobe-3.0\n", true},
    {"PostScriptAfterCtrlD", qv::DocumentKind::kPostScript, "\004%!PS\n", true},
    {"PostScriptWithPjl", qv::DocumentKind::kPostScript, "\033%-12345X@PJL\n", true},
    {"TextIsNotPostScript", qv::DocumentKind::kPostScript, "hello\n", false},
    {"Pdf", qv::DocumentKind::kPdf, "%PDF-1.7\n", true},
    {"PdfAfterJunk", qv::DocumentKind::kPdf, "junk\n%PDF-1.4\n", true},
    {"PostScriptIsNotPdf", qv::DocumentKind::kPdf, "%!PS\n", false},
    {"Jpeg", qv::DocumentKind::kJpeg, std::string("\xFF\xD8\xFF\xE0", 4), true},
    {"ShortJpeg", qv::DocumentKind::kJpeg, std::string("\xFF\xD8", 2), false},
    {"PngIsNotJpeg", qv::DocumentKind::kJpeg, "\x89PNG", false},
    {"Png", qv::DocumentKind::kPng, "\x89PNG\r\n\x1a\n", true},
    {"PngWithLineEndsChanged", qv::DocumentKind::kPng, "\x89PNG\n\x1a\n", false},
    {"Text", qv::DocumentKind::kText, "Dear all,\n\tthe report\f", true},
    {"BinaryIsNotText", qv::DocumentKind::kText, std::string("ab\0cd", 5), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DocumentFormat, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
