// The copy loop line by line, the reference the fast loop is checked against.

#include "tests/support/line-by-line-copy.h"

#include <cstring>

#include "filter/line-reader.h"
#include "filter/pjl.h"

namespace qvtest {

std::string LineByLineCopy(qv::InputStream& input, qv::BorderState border) {
  std::string out;
  bool seen_eof_comment = false;
  char line[qv::kLineBufferSize];
  std::size_t length = qv::kLineBufferSize;
  while (psgets(line, &length, input) != nullptr) {
    qv::BorderAdjustLine(border, line, &length);
    if (std::strcmp(line, "%%EOF\n") == 0) {
      seen_eof_comment = true;
    } else if (seen_eof_comment && line[0] == '\x04' && line[1] == '\0') {
      length = qv::kLineBufferSize;
      continue;
    }
    out.append(line, length);
    length = qv::kLineBufferSize;
  }
  return out;
}

}  // namespace qvtest
