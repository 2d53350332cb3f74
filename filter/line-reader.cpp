// Reading the job line by line without converting line endings.

#include "filter/line-reader.h"

char* psgets(char* buffer, std::size_t* length, QVInputStream& input) {
  const std::size_t room = *length - 1;
  std::size_t stored = 0;
  bool met_end = false;

  while (stored < room) {
    const int byte = input.get();
    if (byte < 0) {
      met_end = true;
      break;
    }
    if (byte == '\n') {
      buffer[stored++] = '\n';
      break;
    }
    if (byte == '\r') {
      // A carriage return ends the line; a line feed right after it belongs to
      // it when there is room, else it begins the next line.
      buffer[stored++] = '\r';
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
    buffer[stored++] = static_cast<char>(byte);
  }

  buffer[stored] = '\0';
  *length = stored;
  if (met_end && stored == 0) {
    return nullptr;
  }
  return buffer;
}
