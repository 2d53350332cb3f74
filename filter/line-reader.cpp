// Reading the job line by line without converting line endings.

#include "filter/line-reader.h"

#include <algorithm>
#include <cstring>

char* psgets(char* buffer, std::size_t* length, qv::InputStream& input) {
  const std::size_t room = *length - 1;
  std::size_t stored = 0;
  bool met_end = false;

  // Copy runs of bytes up to the first line feed or carriage return, within
  // the room left in the buffer.
  while (stored < room) {
    std::size_t available = 0;
    const unsigned char* bytes = input.peek(&available);
    if (available == 0) {
      met_end = true;
      break;
    }
    const std::size_t window = std::min(available, room - stored);
    const auto* line_feed = static_cast<const unsigned char*>(std::memchr(bytes, '\n', window));
    const std::size_t before_feed =
        line_feed ? static_cast<std::size_t>(line_feed - bytes) : window;
    const auto* carriage_return =
        static_cast<const unsigned char*>(std::memchr(bytes, '\r', before_feed));

    if (carriage_return != nullptr) {
      // A carriage return ends the line; a line feed right after it belongs to
      // it when there is room, else it begins the next line.
      const std::size_t count = static_cast<std::size_t>(carriage_return - bytes) + 1;
      std::memcpy(buffer + stored, bytes, count);
      stored += count;
      input.advance(count);
      const int next = input.get();
      if (next == '\n') {
        if (stored < room) {
          buffer[stored++] = '\n';
        } else {
          input.unget();
        }
      } else if (next >= 0) {
        input.unget();
      }
      break;
    }
    const std::size_t count = line_feed ? before_feed + 1 : window;
    std::memcpy(buffer + stored, bytes, count);
    stored += count;
    input.advance(count);
    if (line_feed != nullptr) {
      break;
    }
  }

  buffer[stored] = '\0';
  *length = stored;
  if (met_end && stored == 0) {
    return nullptr;
  }
  return buffer;
}
