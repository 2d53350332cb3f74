// Whether a document is what its job says it is, from its first bytes.
#pragma once

#include <cstddef>

namespace qv {

// The document formats the driver reads itself.
enum class DocumentKind { kPostScript, kPdf, kJpeg, kPng, kText };

// True when the first `length` bytes of a document (up to 1024) begin a
// document of `kind`: PostScript starts with "%!" (after an optional
// end-of-transmission byte) or with PJL; PDF has "%PDF-" in its first 1024
// bytes; JPEG starts with a start-of-image marker; PNG with its signature;
// plain text has no zero byte.
bool DocumentIs(DocumentKind kind, const unsigned char* head, std::size_t length);

// The format's name for messages ("a PDF document").
const char* DocumentKindName(DocumentKind kind);

}  // namespace qv
