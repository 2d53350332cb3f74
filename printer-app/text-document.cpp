// Plain text documents as PostScript pages.

#include "printer-app/text-document.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr double kFontSize = 10;
constexpr double kCharWidth = 6;  // Courier's advance at 10 points
constexpr double kLineHeight = 12;
constexpr int kTabWidth = 8;

// Reads UTF-8 characters and turns them into Latin-1 bytes, "?" for the rest
// and for malformed sequences. Returns -1 at the end of the input.
int NextCharacter(FILE* in) {
  const int first = std::getc(in);
  if (first < 0x80) {
    return first;
  }
  int length = 0;
  unsigned code = 0;
  if ((first & 0xE0) == 0xC0) {
    length = 1;
    code = static_cast<unsigned>(first & 0x1F);
  } else if ((first & 0xF0) == 0xE0) {
    length = 2;
    code = static_cast<unsigned>(first & 0x0F);
  } else if ((first & 0xF8) == 0xF0) {
    length = 3;
    code = static_cast<unsigned>(first & 0x07);
  } else {
    return '?';
  }
  for (int i = 0; i < length; ++i) {
    const int next = std::getc(in);
    if (next < 0 || (next & 0xC0) != 0x80) {
      if (next >= 0) {
        std::ungetc(next, in);
      }
      return '?';
    }
    code = (code << 6) | static_cast<unsigned>(next & 0x3F);
  }
  return code >= 0xA0 && code <= 0xFF ? static_cast<int>(code) : '?';
}

// Writes one line of Latin-1 text as a PostScript string shown at `y`.
void ShowLine(FILE* out, const std::vector<unsigned char>& line, double x, double y) {
  std::fprintf(out, "%.2f %.2f moveto (", x, y);
  for (unsigned char c : line) {
    if (c == '(' || c == ')' || c == '\\') {
      std::fputc('\\', out);
      std::fputc(c, out);
    } else if (c < 0x20 || c >= 0x7F) {
      std::fprintf(out, "\\%03o", c);
    } else {
      std::fputc(c, out);
    }
  }
  std::fputs(") show\n", out);
}

}  // namespace

int WriteTextDocument(FILE* in, FILE* out, const TextPage& page, const std::string& title,
                      const std::string& featureCode, bool (*canceled)(void*), void* data) {
  // 1. The page's grid of characters.
  const int columns = std::max(1, static_cast<int>(page.areaWidth / kCharWidth));
  const int rows = std::max(1, static_cast<int>(page.areaHeight / kLineHeight));
  const double top = page.areaY + page.areaHeight - kFontSize;

  // 2. Header, the font in Latin-1, and the setup with the feature code.
  std::string safe_title;
  for (char c : title) {
    safe_title += (static_cast<unsigned char>(c) < 0x20 || c == '(' || c == ')') ? '_' : c;
  }
  std::fprintf(out,
               "%%!PS-Adobe-3.0\n%%%%Title: (%s)\n%%%%Creator: talverin-printer-app\n"
               "%%%%LanguageLevel: 2\n%%%%Pages: (atend)\n%%%%EndComments\n%%%%BeginProlog\n"
               "/QVTextFont /Courier findfont dup length dict begin\n"
               "  {1 index /FID ne {def} {pop pop} ifelse} forall\n"
               "  /Encoding ISOLatin1Encoding def currentdict end definefont pop\n"
               "%%%%EndProlog\n%%%%BeginSetup\n",
               safe_title.c_str());
  std::fwrite(featureCode.data(), 1, featureCode.size(), out);
  std::fputs("%%EndSetup\n", out);

  // 3. Lines into pages.
  int pages = 0;
  int row = rows;  // no page open
  std::vector<unsigned char> line;
  bool stopped = false;
  auto emit = [&](bool formFeed) {
    if (row >= rows) {
      if (pages > 0) {
        std::fputs("showpage\n", out);
      }
      ++pages;
      std::fprintf(out,
                   "%%%%Page: %d %d\n%%%%PageBoundingBox: 0 0 %d %d\n/QVTextFont %g selectfont\n",
                   pages, pages, static_cast<int>(page.pageWidth + 0.5),
                   static_cast<int>(page.pageLength + 0.5), kFontSize);
      row = 0;
    }
    if (!line.empty()) {
      ShowLine(out, line, page.areaX, top - row * kLineHeight);
    }
    line.clear();
    row = formFeed ? rows : row + 1;
  };
  int previous = -1;
  bool pending = false;  // characters or a line end seen since the last line
  for (int count = 0;; ++count) {
    if (count % 4096 == 0 && canceled != nullptr && canceled(data)) {
      stopped = true;
      break;
    }
    const int c = NextCharacter(in);
    if (c < 0) {
      break;
    }
    if (c == '\n' && previous == '\r') {
      previous = c;
      continue;
    }
    previous = c;
    if (c == '\n' || c == '\r') {
      emit(false);
      pending = false;
    } else if (c == '\f') {
      if (row >= rows) {
        emit(false);  // a form feed on a fresh page still gives that page
      }
      emit(true);
      pending = false;
    } else {
      if (c == '\t') {
        const std::size_t stop = (line.size() / kTabWidth + 1) * kTabWidth;
        line.resize(std::min<std::size_t>(stop, static_cast<std::size_t>(columns)), ' ');
      } else {
        line.push_back(static_cast<unsigned char>(c));
      }
      pending = true;
      if (line.size() >= static_cast<std::size_t>(columns)) {
        emit(false);
        pending = false;
      }
    }
  }
  if (stopped || std::ferror(in)) {
    return -1;
  }
  if (pending || pages == 0) {
    emit(false);
  }
  std::fputs("showpage\n", out);
  std::fprintf(out, "%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", pages);
  return pages;
}

}  // namespace qv
