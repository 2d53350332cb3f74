// The copy loop at pipe speed.
//
// The loop must behave as if every line were read with psgets and examined,
// but only a few lines can change anything: a line is rewritten or changes the
// border scale only if it holds "ESPrs" or "translate" (with the border
// adjustment on), sets the end-of-file flag only if it holds "%%EOF", and is
// dropped only if it holds the byte 0x04 (once the flag is set). So the loop
// looks for those words in everything read ahead, finds the lines that hold
// them the way psgets would cut them, examines only those, and passes the rest
// through in large runs straight from the input buffer.
//
// Where psgets cuts: a line ends after a line feed, after a carriage return
// (with the line feed that follows it when the line has room for it), or after
// 1023 bytes. Every line feed therefore ends a line, so the line that holds a
// word begins after the last line feed before the word, or is reached by
// cutting forward from there.

#include "filter/job-copy.h"

#include <algorithm>
#include <cstring>

#include "filter/line-reader.h"
#include "filter/pjl.h"

namespace qv {

namespace {

constexpr std::size_t kLineRoom = kLineBufferSize - 1;

// What the line rules did to one line.
enum class LineOutcome { Kept, Rewritten, Dropped };

// The rules the copy loop applies to every line, with their state.
struct LineRules {
  BorderState& border;
  bool seenEofComment = false;

  // Applies the rules to the line in `line` (`*length` bytes, zero-terminated
  // buffer of kLineBufferSize); a rewritten line is left in the buffer.
  LineOutcome Apply(char* line, std::size_t* length) {
    char original[kLineBufferSize];
    const std::size_t originalLength = *length;
    std::memcpy(original, line, originalLength);
    BorderAdjustLine(border, line, length);
    // Both tests look at the text up to the line's first zero byte.
    if (std::strcmp(line, "%%EOF\n") == 0) {
      seenEofComment = true;
    } else if (seenEofComment && line[0] == '\x04' && line[1] == '\0') {
      return LineOutcome::Dropped;
    }
    const bool same = *length == originalLength && std::memcmp(line, original, *length) == 0;
    return same ? LineOutcome::Kept : LineOutcome::Rewritten;
  }
};

// A word whose lines the rules must examine, found by a byte of it that is
// rare in PostScript (memchr is far faster than a general search) and then
// compared whole.
class WordScan {
 public:
  // `key` is the index in `word` of the byte looked for.
  WordScan(const char* word, std::size_t key)
      : word_(word), length_(std::strlen(word)), key_(key) {}

  // Forgets what was found, for new bytes.
  void Reset() { searched_ = false; }

  // The first occurrence starting in [from, end), or nullptr. Occurrences are
  // looked for again only once `from` has passed the last one found.
  const char* Next(const char* from, const char* end) {
    if (searched_ && (found_ == nullptr || found_ >= from)) {
      return found_;
    }
    searched_ = true;
    found_ = nullptr;
    const char* at = from + key_;
    while (at < end) {
      const auto* hit = static_cast<const char*>(std::memchr(at, word_[key_], end - at));
      if (hit == nullptr) {
        break;
      }
      const char* start = hit - key_;
      if (start + length_ <= end && std::memcmp(start, word_, length_) == 0) {
        found_ = start;
        break;
      }
      at = hit + 1;
    }
    return found_;
  }

 private:
  const char* word_;
  std::size_t length_;
  std::size_t key_;
  bool searched_ = false;
  const char* found_ = nullptr;
};

// The end of the line that psgets would read from `start`, in bytes that end
// with a line feed at or after that line's end.
const char* LineEnd(const char* start, const char* end) {
  const std::size_t window = std::min<std::size_t>(end - start, kLineRoom);
  const auto* feed = static_cast<const char*>(std::memchr(start, '\n', window));
  const std::size_t beforeFeed = feed != nullptr ? static_cast<std::size_t>(feed - start) : window;
  const auto* carriageReturn = static_cast<const char*>(std::memchr(start, '\r', beforeFeed));
  if (carriageReturn != nullptr) {
    std::size_t stored = static_cast<std::size_t>(carriageReturn - start) + 1;
    if (stored < kLineRoom && start + stored < end && start[stored] == '\n') {
      ++stored;
    }
    return start + stored;
  }
  return feed != nullptr ? feed + 1 : start + window;
}

// Copies whole lines: [begin, end) ends with a line feed and begins a line.
void CopyWholeLines(const char* begin, const char* end, JobOutput& out, LineRules& rules,
                    WordScan* scans, std::size_t scanCount, WordScan& endMark) {
  const char* pending = begin;  // start of the bytes not yet queued
  const char* from = begin;     // a line start; everything before it is examined
  for (std::size_t i = 0; i < scanCount; ++i) {
    scans[i].Reset();
  }
  endMark.Reset();

  for (;;) {
    // 1. The next word that may matter.
    const char* word = nullptr;
    for (std::size_t i = 0; i < scanCount; ++i) {
      const char* found = scans[i].Next(from, end);
      if (found != nullptr && (word == nullptr || found < word)) {
        word = found;
      }
    }
    if (rules.seenEofComment) {
      const char* found = endMark.Next(from, end);
      if (found != nullptr && (word == nullptr || found < word)) {
        word = found;
      }
    }
    if (word == nullptr) {
      break;
    }

    // 2. The line that holds it.
    const auto* feed = static_cast<const char*>(memrchr(from, '\n', word - from));
    const char* lineStart = feed != nullptr ? feed + 1 : from;
    const char* lineEnd = LineEnd(lineStart, end);
    while (lineEnd <= word) {
      lineStart = lineEnd;
      lineEnd = LineEnd(lineStart, end);
    }

    // 3. The rules on that line; a changed line replaces the input's bytes.
    char line[kLineBufferSize];
    std::size_t length = static_cast<std::size_t>(lineEnd - lineStart);
    std::memcpy(line, lineStart, length);
    line[length] = '\0';
    const LineOutcome outcome = rules.Apply(line, &length);
    if (outcome != LineOutcome::Kept) {
      out.AddSpan(pending, static_cast<std::size_t>(lineStart - pending));
      if (outcome == LineOutcome::Rewritten) {
        out.AddLine(line, length);
      }
      pending = lineEnd;
    }
    from = lineEnd;
  }
  out.AddSpan(pending, static_cast<std::size_t>(end - pending));
}

}  // namespace

int CopyJob(InputStream& input, JobOutput& out, BorderState& border) {
  LineRules rules{border};
  // The words to look for, each by a byte that is rare in PostScript.
  WordScan wordScans[] = {{"%%EOF", 3}, {"ESPrs", 2}, {"translate", 5}};
  const std::size_t scanCount = border.enabled ? 3 : 1;
  WordScan endMark("\x04", 0);

  while (out.error() == 0) {
    std::size_t available = 0;
    const auto* bytes = reinterpret_cast<const char*>(input.peek(&available));
    if (available == 0) {
      break;
    }

    // 1. The whole lines read ahead, at once.
    const auto* lastFeed = static_cast<const char*>(memrchr(bytes, '\n', available));
    if (lastFeed != nullptr) {
      const char* end = lastFeed + 1;
      CopyWholeLines(bytes, end, out, rules, wordScans, scanCount, endMark);
      input.advance(static_cast<std::size_t>(end - bytes));
      // The next read ahead may reuse the buffer the queued spans are in.
      out.Flush();
      continue;
    }

    // 2. No line feed in what is read ahead: one line as psgets reads it,
    //    reading on as far as the line goes. The output keeps a copy, so the
    //    buffer may be refilled.
    char line[kLineBufferSize];
    std::size_t length = kLineBufferSize;
    if (psgets(line, &length, input) == nullptr) {
      break;
    }
    if (rules.Apply(line, &length) != LineOutcome::Dropped) {
      out.AddLine(line, length);
    }
  }
  out.Flush();
  return out.error();
}

}  // namespace qv
