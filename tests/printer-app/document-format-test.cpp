// Recognising documents that are not what their job says.

#include "printer-app/document-format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
  const char* name;
  QVDocumentKind kind;
  std::string head;
  bool is;
};

class DocumentFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DocumentFormat, Recognises) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(
      QVDocumentIs(c.kind, reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()),
      c.is);
}

const FormatCase kCases[] = {
    {"PostScript", QVDocumentKind::kPostScript, "%!PS-Adobe-3.0\n", true},
    {"PostScriptAfterCtrlD", QVDocumentKind::kPostScript, "\004%!PS\n", true},
    {"PostScriptWithPjl", QVDocumentKind::kPostScript, "\033%-12345X@PJL\n", true},
    {"TextIsNotPostScript", QVDocumentKind::kPostScript, "hello\n", false},
    {"Pdf", QVDocumentKind::kPdf, "%PDF-1.7\n", true},
    {"PdfAfterJunk", QVDocumentKind::kPdf, "junk\n%PDF-1.4\n", true},
    {"PostScriptIsNotPdf", QVDocumentKind::kPdf, "%!PS\n", false},
    {"Jpeg", QVDocumentKind::kJpeg, std::string("\xFF\xD8\xFF\xE0", 4), true},
    {"ShortJpeg", QVDocumentKind::kJpeg, std::string("\xFF\xD8", 2), false},
    {"PngIsNotJpeg", QVDocumentKind::kJpeg, "\x89PNG", false},
    {"Png", QVDocumentKind::kPng, "\x89PNG\r\n\x1a\n", true},
    {"PngWithLineEndsChanged", QVDocumentKind::kPng, "\x89PNG\n\x1a\n", false},
    {"Text", QVDocumentKind::kText, "Dear all,\n\tthe report\f", true},
    {"BinaryIsNotText", QVDocumentKind::kText, std::string("ab\0cd", 5), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DocumentFormat, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
