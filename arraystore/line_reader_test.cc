#include "arraystore/line_reader.h"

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
      if (!reader.next_view(line, read)) break;
      lines.emplace_back(line);
    } else {
      std::string line;
      if (!reader.next(line, read)) break;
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

}  // namespace
}  // namespace kov
