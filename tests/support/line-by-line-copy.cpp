// The copy loop line by line, the reference the fast loop is checked against.

#include "tests/support/line-by-line-copy.h"

#include <cstring>

#include "filter/line-reader.h"
#include "filter/pjl.h"

namespace qvtest {

std::string LineByLineCopy(QVInputStream& input, QVBorderState border) {
  std::string out;
  bool seen_eof_comment = false;
  char line[kQVLineBufferSize];
  std::size_t length = kQVLineBufferSize;
  while (psgets(line, &length, input) != nullptr) {
    QVBorderAdjustLine(border, line, &length);
    if (std::strcmp(line, "%%EOF\n") == 0) {
      seen_eof_comment = true;
    } else if (seen_eof_comment && line[0] == '\x04' && line[1] == '\0') {
      length = kQVLineBufferSize;
      continue;
    }
    out.append(line, length);
    length = kQVLineBufferSize;
  }
  return out;
}

}  // namespace qvtest
