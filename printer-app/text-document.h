// Plain text documents as PostScript pages in a fixed-width font, so text
// sent to the printer prints as a terminal or an editor shows it.
#pragma once

#include <cstdio>
#include <string>

namespace qv {

// Where the text goes: the page and its imageable area, in points.
struct TextPage {
  double pageWidth = 0;
  double pageLength = 0;
  double areaX = 0;
  double areaY = 0;
  double areaWidth = 0;
  double areaHeight = 0;
};

// Writes the UTF-8 text read from `in` to `out` as one structured PostScript
// document with `featureCode` in its setup: 10-point Courier, lines wrapped at
// the area's width, a form feed starting a new page, tabs every eight columns.
// Characters Latin-1 lacks print as "?". `canceled` is polled between lines;
// a true answer ends the document early. Returns the number of pages written,
// or -1 when stopped (cancelled or a read error).
int WriteTextDocument(FILE* in, FILE* out, const TextPage& page, const std::string& title,
                      const std::string& featureCode, bool (*canceled)(void*), void* data);

}  // namespace qv
