// Recognising documents by their first bytes.

#include "printer-app/document-format.h"

#include <cstring>
#include <string_view>

namespace qv {

bool DocumentIs(DocumentKind kind, const unsigned char* head, std::size_t length) {
  // The view carries the length, so a head shorter than a signature simply fails to match instead
  // of being read past its end.
  const std::string_view bytes(reinterpret_cast<const char*>(head), length);
  switch (kind) {
    case DocumentKind::kPostScript:
      return bytes.starts_with("%!") || bytes.starts_with("\004%!") ||
             bytes.starts_with("\033%-12345X");
    case DocumentKind::kPdf:
      // The marker may follow other bytes: a PDF with 200 bytes of preamble still matches. substr
      // copes with a head shorter than 1024.
      return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
    case DocumentKind::kJpeg:
      // The length is tested first so that the three reads stay inside the head.
      return length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    case DocumentKind::kPng:
      return bytes.starts_with("\211PNG\r\n\032\n");
    case DocumentKind::kText:
      return bytes.find('\0') == std::string_view::npos;
  }
  return false;
}

const char* DocumentKindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kPostScript:
      return "a PostScript document";
    case DocumentKind::kPdf:
      return "a PDF document";
    case DocumentKind::kJpeg:
      return "a JPEG picture";
    case DocumentKind::kPng:
      return "a PNG picture";
    case DocumentKind::kText:
      return "plain text";
  }
  return "a document";
}

}  // namespace qv
