// Recognising documents by their first bytes.

#include "printer-app/document-format.h"

#include <cstring>
#include <string_view>

bool QVDocumentIs(QVDocumentKind kind, const unsigned char* head, std::size_t length) {
  const std::string_view bytes(reinterpret_cast<const char*>(head), length);
  switch (kind) {
    case QVDocumentKind::kPostScript:
      return bytes.starts_with("%!") || bytes.starts_with("\004%!") ||
             bytes.starts_with("\033%-12345X");
    case QVDocumentKind::kPdf:
      return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
    case QVDocumentKind::kJpeg:
      return length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    case QVDocumentKind::kPng:
      return bytes.starts_with("\211PNG\r\n\032\n");
    case QVDocumentKind::kText:
      return bytes.find('\0') == std::string_view::npos;
  }
  return false;
}

const char* QVDocumentKindName(QVDocumentKind kind) {
  switch (kind) {
    case QVDocumentKind::kPostScript:
      return "a PostScript document";
    case QVDocumentKind::kPdf:
      return "a PDF document";
    case QVDocumentKind::kJpeg:
      return "a JPEG picture";
    case QVDocumentKind::kPng:
      return "a PNG picture";
    case QVDocumentKind::kText:
      return "plain text";
  }
  return "a document";
}
