// Splitting a byte stream into lines for the text statements: a line ends
// with LF, and a CR right before the LF (or before the end of the input) is
// dropped, so files with LF or CR LF line ends read alike. The last line may
// lack its line end.
//
// A line costs bounded memory: one of more than the reader's limit (its line
// end not counted) is refused. The reader then calls `too_long()`, which the
// text statements make an input failure; if it returns, the line is given
// cut at the limit and the rest of it is skipped.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "arraystore/base/inlining.h"

namespace kov {

// The most bytes of one line that a text statement holds: 4 MiB. Lines of a
// few megabytes (2 MB of blanks before a value) still read.
inline constexpr std::size_t kLineLimitBytes = std::size_t{4} << 20;

class LineReader {
 public:
  // A line that fits the buffer is never refused: the limit is at least
  // the buffer's capacity.
  void attach(char* buffer, std::size_t capacity, std::size_t line_limit = kLineLimitBytes) {
    buf_ = buffer;
    cap_ = capacity;
    limit_ = line_limit < capacity ? capacity : line_limit;
    reset();
  }
  void reset() {
    pos_ = len_ = 0;
    eof_ = false;
  }

  // `read(buf, n)` fills at most n bytes and returns the count, 0 at the end
  // of the input; it handles its own errors. False when no line is left.
  // `too_long()` is called for a line longer than the limit.
  template <typename Read, typename TooLong>
  bool next(std::string& line, Read&& read, TooLong&& too_long) {
    line.clear();
    bool got_any = false;
    bool cut = false;  // the line was cut at the limit: the rest is skipped
    for (;;) {
      if (pos_ == len_) {
        if (eof_) return finish(line, got_any, cut, too_long);
        ssize_t r = read(buf_, cap_);
        if (r <= 0) {
          eof_ = true;
          return finish(line, got_any, cut, too_long);
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(r);
      }
      const char* start = buf_ + pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
      const std::size_t n = nl ? static_cast<std::size_t>(nl - start) : len_ - pos_;
      // One byte past the limit is held for a CR that the line end drops.
      if (!cut && n > limit_ + 1 - line.size()) {
        line.append(start, limit_ + 1 - line.size());
        cut = true;
        too_long();
      } else if (!cut) {
        line.append(start, n);
      }
      if (nl) {
        pos_ = static_cast<std::size_t>(nl + 1 - buf_);
        return finish(line, true, cut, too_long);
      }
      got_any = true;
      pos_ = len_;
    }
  }

  // As `next`, but the line is left where it stands in the buffer: `line`
  // views it until the next call. A line longer than the buffer is gathered
  // in a string of the reader's own.
  template <typename Read, typename TooLong>
  bool next_view(std::string_view& line, Read&& read, TooLong&& too_long) {
    const char* start = buf_ + pos_;
    if (const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_))) {
      pos_ = static_cast<std::size_t>(nl + 1 - buf_);
      line = without_cr(std::string_view(start, static_cast<std::size_t>(nl - start)));
      return true;
    }
    return next_view_refilled(line, read, too_long);
  }

 private:
  // next_view once the buffer holds no whole line: out of the way of the
  // common case.
  template <typename Read, typename TooLong>
  KOV_NOINLINE bool next_view_refilled(std::string_view& line, Read&& read, TooLong&& too_long) {
    for (;;) {
      const char* start = buf_ + pos_;
      const std::size_t left = len_ - pos_;
      if (const char* nl = static_cast<const char*>(std::memchr(start, '\n', left))) {
        pos_ = static_cast<std::size_t>(nl + 1 - buf_);
        line = without_cr(std::string_view(start, static_cast<std::size_t>(nl - start)));
        return true;
      }
      if (eof_) {
        if (left == 0) return false;
        pos_ = len_;
        line = without_cr(std::string_view(start, left));
        return true;
      }
      if (left == cap_) {  // the buffer holds part of one line only
        if (!next(long_line_, read, too_long)) return false;
        line = long_line_;
        return true;
      }
      std::memmove(buf_, start, left);  // the line's beginning to the front
      pos_ = 0;
      len_ = left;
      ssize_t r = read(buf_ + len_, cap_ - len_);
      if (r <= 0) {
        eof_ = true;
      } else {
        len_ += static_cast<std::size_t>(r);
      }
    }
  }

  static std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // The end of a line: its CR dropped, and one that is longer than the
  // limit refused (then cut at the limit when `too_long` returns).
  template <typename TooLong>
  bool finish(std::string& line, bool got_any, bool cut, TooLong&& too_long) {
    if (!got_any) return false;
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > limit_) {
      if (!cut) too_long();
      line.resize(limit_);
    }
    return true;
  }

  char* buf_ = nullptr;
  std::size_t cap_ = 0;
  std::size_t limit_ = kLineLimitBytes;
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  std::string long_line_;
};

}  // namespace kov
