// The blanks and separators of list-directed lines, and the plain number: a
// line that holds one integer or real and nothing else that counts (as the
// text file's element lines do), read where the line stands. The general
// list-directed reader and the direct path of one-value records both try it
// first.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arraystore/base/inlining.h"
#include "arraystore/io/text_items.h"

namespace kov::list_directed {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_separator(char c) { return is_blank(c) || c == ',' || c == '/'; }

// The first character from `p` on that is not a blank or a tab. The blanks
// that right-justify a number are passed eight at a time.
inline const char* skip_blanks(const char* p, const char* last) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
  while (last - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (const std::uint64_t differ = word ^ kEightBlanks) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
      p += bit / 8;
      break;
    }
    p += 8;
  }
  while (p < last && is_blank(*p)) ++p;
  return p;
}

// Reads `line` into `item` when the item is an integer or a real and the
// line holds a plain number for it: blanks, an optional "-", digits (with a
// point for a real, and an exponent), then the end of the line or a
// separator. False, with nothing changed, for anything else; the general
// reader then takes the line.
KOV_ALWAYS_INLINE bool parse_plain_number(std::string_view line, const InItem& item) {
  const char* last = line.data() + line.size();
  const char* first = skip_blanks(line.data(), last);
  if (first == last) return false;
  char c = *first == '-' && first + 1 < last ? first[1] : *first;
  if (!((c >= '0' && c <= '9') || c == '.')) return false;  // no "+", "inf", "nan"
  std::from_chars_result res;
  std::int32_t i = 0;
  double v = 0;
  if (item.kind == InItem::Kind::Integer) {
    // Takes no point: ".5" and "-.5" fail here.
    res = std::from_chars(first, last, i);
  } else if (item.kind == InItem::Kind::Real) {
    res = std::from_chars(first, last, v, std::chars_format::general);
  } else {
    return false;
  }
  if (res.ec != std::errc() || (res.ptr != last && !is_separator(*res.ptr))) return false;
  if (item.kind == InItem::Kind::Integer) {
    *item.i = i;
  } else {
    *item.re = v;
  }
  return true;
}

}  // namespace kov::list_directed
