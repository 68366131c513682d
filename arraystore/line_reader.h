// Splitting a byte stream into lines for the text statements: a line ends
// with LF, and a CR right before the LF (or before the end of the input) is
// dropped, so files with LF or CR LF line ends read alike. The last line may
// lack its line end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "arraystore/inlining.h"

namespace kov {

class LineReader {
 public:
  void attach(char* buffer, std::size_t capacity) {
    buf_ = buffer;
    cap_ = capacity;
    reset();
  }
  void reset() {
    pos_ = len_ = 0;
    eof_ = false;
  }

  // `read(buf, n)` fills at most n bytes and returns the count, 0 at the end
  // of the input; it handles its own errors. False when no line is left.
  template <typename Read>
  bool next(std::string& line, Read&& read) {
    line.clear();
    bool got_any = false;
    for (;;) {
      if (pos_ == len_) {
        if (eof_) return finish(line, got_any);
        ssize_t r = read(buf_, cap_);
        if (r <= 0) {
          eof_ = true;
          return finish(line, got_any);
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(r);
      }
      const char* start = buf_ + pos_;
      const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
      if (nl) {
        line.append(start, static_cast<std::size_t>(nl - start));
        pos_ = static_cast<std::size_t>(nl + 1 - buf_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line.append(start, len_ - pos_);
      got_any = true;
      pos_ = len_;
    }
  }

  // As `next`, but the line is left where it stands in the buffer: `line`
  // views it until the next call. A line longer than the buffer is gathered
  // in a string of the reader's own.
  template <typename Read>
  bool next_view(std::string_view& line, Read&& read) {
    const char* start = buf_ + pos_;
    if (const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_))) {
      pos_ = static_cast<std::size_t>(nl + 1 - buf_);
      line = without_cr(std::string_view(start, static_cast<std::size_t>(nl - start)));
      return true;
    }
    return next_view_refilled(line, read);
  }

 private:
  // next_view once the buffer holds no whole line: out of the way of the
  // common case.
  template <typename Read>
  KOV_NOINLINE bool next_view_refilled(std::string_view& line, Read&& read) {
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
        if (!next(long_line_, read)) return false;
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
  static bool finish(std::string& line, bool got_any) {
    if (!got_any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  char* buf_ = nullptr;
  std::size_t cap_ = 0;
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  std::string long_line_;
};

}  // namespace kov
