#include "arraystore/io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kov {
namespace {

// The lines of `input`: split at each LF, one CR before it (or before the
// end) dropped, a last line without its LF kept when it holds anything.
std::vector<std::string> lines_of(const std::string& input) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < input.size()) {
    std::size_t lf = input.find('\n', from);
    std::string line = input.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return lines;
}

// Reads `input` with a buffer of `capacity` bytes and reads of at most
// `chunk` bytes, by views, by copies, or by both in turn.
std::vector<std::string> read_lines(const std::string& input, std::size_t capacity, std::size_t chunk,
                                    int mode) {
  std::vector<char> buffer(capacity);
  LineReader reader;
  reader.attach(buffer.data(), buffer.size());
  std::size_t at = 0;
  auto read = [&](char* buf, std::size_t n) -> ssize_t {
    std::size_t k = std::min({n, chunk, input.size() - at});
    input.copy(buf, k, at);
    at += k;
    return static_cast<ssize_t>(k);
  };
  std::vector<std::string> lines;
  for (int i = 0;; ++i) {
    bool by_view = mode == 0 || (mode == 2 && i % 2 == 0);
    if (by_view) {
      std::string_view line;
      if (!reader.next_view(line, read, [] { ADD_FAILURE() << "no line here is too long"; })) break;
      lines.emplace_back(line);
    } else {
      std::string line;
      if (!reader.next(line, read, [] { ADD_FAILURE() << "no line here is too long"; })) break;
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(LineReader, ViewsAndCopiesSplitAlike) {
  const std::string inputs[] = {
      "",
      "\n",
      "\r",
      "\r\n",
      "a",
      "a\nb",
      "a\r\nb\r\n",
      "a\r\r\nb\r",
      "\n\n\nlast",
      "a line longer than the buffer\r\nshort\nanother line longer than the buffer",
      "x\ry\n\r\n  12.5\r\n$$$$\r\n",
  };
  for (const std::string& input : inputs) {
    for (std::size_t capacity : {1u, 2u, 3u, 7u, 64u}) {
      for (std::size_t chunk : {1u, 2u, 5u, 1000u}) {
        for (int mode : {0, 1, 2}) {
          SCOPED_TRACE("\"" + input + "\" capacity " + std::to_string(capacity) + " chunk " +
                       std::to_string(chunk) + " mode " + std::to_string(mode));
          EXPECT_EQ(read_lines(input, capacity, chunk, mode), lines_of(input));
        }
      }
    }
  }
}

// A line reader with a limit of 8 bytes and a buffer of `capacity`: each
// line read by copy or by view, and the calls of too_long counted.
struct LimitedRead {
  std::vector<std::string> lines;
  int refusals = 0;
};
LimitedRead read_limited(const std::string& input, std::size_t capacity, bool by_view) {
  std::vector<char> buffer(capacity);
  LineReader reader;
  reader.attach(buffer.data(), buffer.size(), 8);
  std::size_t at = 0;
  auto read = [&](char* buf, std::size_t n) -> ssize_t {
    std::size_t k = std::min({n, std::size_t{3}, input.size() - at});
    input.copy(buf, k, at);
    at += k;
    return static_cast<ssize_t>(k);
  };
  LimitedRead result;
  auto too_long = [&] { ++result.refusals; };
  for (;;) {
    if (by_view) {
      std::string_view line;
      if (!reader.next_view(line, read, too_long)) break;
      result.lines.emplace_back(line);
    } else {
      std::string line;
      if (!reader.next(line, read, too_long)) break;
      result.lines.push_back(line);
    }
  }
  return result;
}

// The limit counts the bytes before the line end (LF, or CR LF): a line of
// the limit reads, one byte more calls too_long once; when that returns,
// the line comes cut at the limit and the next line reads as usual.
TEST(LineReader, ALineLongerThanTheLimitIsRefused) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    int refusals;
  } cases[] = {
      {"12345678\nx", {"12345678", "x"}, 0},
      {"12345678\r\nx", {"12345678", "x"}, 0},
      {"12345678\r", {"12345678"}, 0},
      {"123456789\nx", {"12345678", "x"}, 1},
      {"1234567\r9\nx", {"1234567\r", "x"}, 1},
      {"12345678\r\r\nx", {"12345678", "x"}, 1},
      {"123456789", {"12345678"}, 1},
      {"12345678" + std::string(100, 'z') + "\nx\n", {"12345678", "x"}, 1},
      {"a\n123456789\n123456789\nb", {"a", "12345678", "12345678", "b"}, 2},
  };
  for (const Case& c : cases) {
    for (std::size_t capacity : {1u, 2u, 4u, 8u}) {
      for (bool by_view : {false, true}) {
        SCOPED_TRACE("\"" + c.input + "\" capacity " + std::to_string(capacity) +
                     (by_view ? " by view" : " by copy"));
        LimitedRead r = read_limited(c.input, capacity, by_view);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.refusals, c.refusals);
      }
    }
  }
}

// A line that fits the buffer is never refused: the limit is raised to the
// buffer's capacity. A view never checks the limit on such a line, so the
// copy is what shows the raised limit.
TEST(LineReader, TheLimitIsAtLeastTheBuffer) {
  for (bool by_view : {false, true}) {
    SCOPED_TRACE(by_view ? "by view" : "by copy");
    LimitedRead r = read_limited("1234567890ab\nx", 16, by_view);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"1234567890ab", "x"}));
    EXPECT_EQ(r.refusals, 0);
  }
}

}  // namespace
}  // namespace kov
