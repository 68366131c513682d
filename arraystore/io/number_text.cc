#include "arraystore/io/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kov::number_text {
namespace {

// A magnitude rounded to `count` significant digits: d1.d2d3... times ten to
// the power `exp10`.
struct Rounded {
  char digits[kMaxFieldDigits + 2];
  int count;
  int exp10;
};

// The exponent of a to_chars scientific text "d[.ddd]e+XX".
int exponent_of(const char* first, const char* last) {
  const char* e = static_cast<const char*>(std::memchr(first, 'e', static_cast<std::size_t>(last - first)));
  bool negative = e[1] == '-';
  int v = 0;
  std::from_chars(e + 2, last, v);
  return negative ? -v : v;
}

void round_to(double magnitude, int count, Rounded& r) {
  char buf[kNumberTextBytes];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, count - 1);
  r.count = 0;
  for (const char* p = buf; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') r.digits[r.count++] = *p;
  }
  r.exp10 = exponent_of(buf, res.ptr);
}

// The power of ten of the leading digit of the shortest text that reads back
// as `magnitude` (not zero): the value as it was typed or computed, before
// any rounding to shown digits.
int shortest_exp10(double magnitude) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  return exponent_of(buf, res.ptr);
}

std::size_t non_finite_text(char* buf, double value) {
  const char* t = std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
  std::size_t n = std::strlen(t);
  std::memcpy(buf, t, n);
  return n;
}

char* put_digits(char* p, unsigned v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p + width;
}

}  // namespace

void pad_field(std::string& out, std::string_view text, int width, bool stars) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (text.size() > w) {
    if (stars) {
      out.append(w, '*');
    } else {
      out.append(text);
    }
    return;
  }
  out.append(w - text.size(), ' ');
  out.append(text);
}

std::size_t integer_text(char* buf, std::int32_t value, int min_digits) {
  char digits[16];
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  auto res = std::to_chars(digits, digits + sizeof digits, magnitude);
  std::size_t n = static_cast<std::size_t>(res.ptr - digits);
  char* p = buf;
  if (value < 0) *p++ = '-';
  for (std::size_t i = n; i < static_cast<std::size_t>(min_digits); ++i) *p++ = '0';
  std::memcpy(p, digits, n);
  return static_cast<std::size_t>(p + n - buf);
}

std::size_t exponent_text(char* buf, double value, int d, int k) {
  if (!std::isfinite(value)) return non_finite_text(buf, value);
  // k > 0: k digits before the point and d - k + 1 after; k <= 0: the point,
  // -k zeros and d + k digits.
  int significant = k > 0 ? d + 1 : d + k;
  if ((k > 0 && k > d + 1) || significant < 1 || significant > kMaxFieldDigits + 1) return 0;
  double magnitude = std::fabs(value);
  Rounded r;
  round_to(magnitude, significant, r);
  int e = magnitude == 0 ? 0 : r.exp10 + 1;  // the value is 0.d1d2... times 10**e
  int shown_exp = magnitude == 0 ? 0 : e - k;
  int exp_magnitude = shown_exp < 0 ? -shown_exp : shown_exp;
  if (exp_magnitude > 999) return 0;

  char* p = buf;
  if (value < 0) *p++ = '-';
  if (k > 0) {
    std::memcpy(p, r.digits, static_cast<std::size_t>(k));
    p += k;
    *p++ = '.';
    std::memcpy(p, r.digits + k, static_cast<std::size_t>(significant - k));
    p += significant - k;
  } else {
    *p++ = '.';
    for (int i = 0; i < -k; ++i) *p++ = '0';
    std::memcpy(p, r.digits, static_cast<std::size_t>(significant));
    p += significant;
  }
  if (exp_magnitude <= 99) {
    *p++ = 'E';
    *p++ = shown_exp < 0 ? '-' : '+';
    p = put_digits(p, static_cast<unsigned>(exp_magnitude), 2);
  } else {
    *p++ = shown_exp < 0 ? '-' : '+';
    p = put_digits(p, static_cast<unsigned>(exp_magnitude), 3);
  }
  return static_cast<std::size_t>(p - buf);
}

std::size_t mixed_text(char* buf, double value, int d, int k) {
  if (!std::isfinite(value)) return non_finite_text(buf, value);
  double magnitude = std::fabs(value);
  int e = magnitude == 0 ? 0 : shortest_exp10(magnitude) + 1;
  if (e < 0 || e > d) return exponent_text(buf, value, d, k);

  // Fixed form with d - e digits after the point; a carry of the rounding
  // gives one more digit before it.
  char* p = buf;
  if (value < 0) *p++ = '-';
  auto res = std::to_chars(p, buf + kNumberTextBytes - 8, magnitude, std::chars_format::fixed, d - e);
  char* end = res.ptr;
  if (!std::memchr(p, '.', static_cast<std::size_t>(end - p))) *end++ = '.';
  if (p[0] == '0' && p[1] == '.') {  // no digit before the point
    std::memmove(p, p + 1, static_cast<std::size_t>(end - p - 1));
    --end;
  }
  std::memcpy(end, "    ", 4);
  return static_cast<std::size_t>(end + 4 - buf);
}

std::size_t list_real_text(char* buf, double value) {
  if (!std::isfinite(value)) return non_finite_text(buf, value);
  if (value == 0) {  // also a negative zero: no sign
    static constexpr char kZero[] = "0.000000000000000E+000";
    std::memcpy(buf, kZero, sizeof kZero - 1);
    return sizeof kZero - 1;
  }
  const double magnitude = std::fabs(value);
  // 16 significant digits, correctly rounded: "d.ddddddddddddddde+XX".
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 15).ptr;
  int exp10 = 0;  // sci[17] is "e", sci[18] the sign, then the digits
  for (const char* q = sci + 19; q < end; ++q) exp10 = exp10 * 10 + (*q - '0');
  if (sci[18] == '-') exp10 = -exp10;

  char* p = buf;
  if (value < 0) *p++ = '-';
  // 1 <= e <= 7 for the unrounded value: both bounds are exact doubles.
  if (magnitude >= 1.0 && magnitude < 1e7) {
    // Fixed form: 15 digits after the point, zeros beyond the 16th digit.
    char digits[16];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 15);
    const int before = exp10 + 1;  // e, or e + 1 when the rounding carried
    std::memcpy(p, digits, static_cast<std::size_t>(before));
    p += before;
    *p++ = '.';
    std::memcpy(p, digits + before, static_cast<std::size_t>(16 - before));
    p += 16 - before;
    for (int i = 0; i < before - 1; ++i) *p++ = '0';
  } else {
    std::memcpy(p, sci, 17);  // d.ddddddddddddddd
    p += 17;
    *p++ = 'E';
    *p++ = exp10 < 0 ? '-' : '+';
    p = put_digits(p, static_cast<unsigned>(exp10 < 0 ? -exp10 : exp10), 3);
  }
  return static_cast<std::size_t>(p - buf);
}

std::size_t list_complex_text(char* buf, double re, double im) {
  char* p = buf;
  *p++ = '(';
  p += list_real_text(p, re);
  *p++ = ',';
  p += list_real_text(p, im);
  *p++ = ')';
  return static_cast<std::size_t>(p - buf);
}

}  // namespace kov::number_text
