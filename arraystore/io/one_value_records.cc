// The direct path of one-value records on the text file: each element line
// is made in a fixed buffer, the number right-justified in place, and handed
// to the text unit whole; each element line read is parsed where it stands
// in the unit's buffer when it holds a plain number. The general writer and
// reader take every other case (other units, values that are not finite
// numbers, lines that are not plain numbers).
#include "arraystore/io/one_value_records.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "arraystore/io/list_directed.h"
#include "arraystore/io/number_text.h"
#include "arraystore/io/plain_number.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_file.h"
#include "arraystore/io/text_items.h"

namespace kov {
namespace {

using number_text::kListComplexWidth;
using number_text::kListIntegerWidth;
using number_text::kListRealWidth;

// Bytes of the element lines: a blank and the field.
constexpr std::size_t kIntegerLine = 1 + kListIntegerWidth;
constexpr std::size_t kRealLine = 1 + kListRealWidth;
constexpr std::size_t kComplexLine = 1 + kListComplexWidth;

// The list-directed text of a finite real (16 significant digits; fixed
// form with 15 digits after the point for magnitudes from 1 up to below
// 10 000 000, else d.ddddddddddddddd and a three-digit exponent)
// right-justified in the 24 columns at `field`, blanks before it. Returns
// the text's length.
std::size_t put_real_field(char* field, double v) {
  static constexpr char kZero[] = "0.000000000000000E+000";  // also a negative zero
  std::memset(field, ' ', kListRealWidth);
  if (v == 0) {
    std::memcpy(field + kListRealWidth - (sizeof kZero - 1), kZero, sizeof kZero - 1);
    return sizeof kZero - 1;
  }
  const bool negative = v < 0;
  const double magnitude = std::fabs(v);
  // "d.ddddddddddddddde+XX", correctly rounded; the exponent after byte 18.
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 15).ptr;
  int exp10 = (sci[19] - '0') * 10 + (sci[20] - '0');
  if (end - sci == 22) exp10 = exp10 * 10 + (sci[21] - '0');  // three digits
  if (sci[18] == '-') exp10 = -exp10;

  if (magnitude >= 1.0 && magnitude < 1e7) {
    // before digits, the point in column 8, then 15 digits: the rest of the
    // 16 and zeros. before is 1 to 7, so a sign still fits: the rounding to
    // 16 digits never carries up to 10 000 000, since no double lies within
    // half a unit of the 16th digit below a power of ten (2^53 < 10^16).
    const int before = exp10 + 1;
    char digits[32];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 15);
    std::memset(digits + 16, '0', 16);
    std::memcpy(field + 8 - before, digits, 8);  // the 8 bytes up to the point and beyond
    field[8] = '.';
    std::memcpy(field + 9, digits + before, 15);
    if (negative) field[7 - before] = '-';
    return static_cast<std::size_t>(16 + before + (negative ? 1 : 0));
  }
  // d.ddddddddddddddd, "E", the exponent's sign and three digits.
  std::memcpy(field + 2, sci, 17);
  field[19] = 'E';
  field[20] = exp10 < 0 ? '-' : '+';
  const unsigned e = static_cast<unsigned>(exp10 < 0 ? -exp10 : exp10);
  field[21] = static_cast<char>('0' + e / 100);
  field[22] = static_cast<char>('0' + e / 10 % 10);
  field[23] = static_cast<char>('0' + e % 10);
  if (negative) field[1] = '-';
  return 22 + (negative ? 1 : 0);
}

// The finished line as the text unit's record.
void put_line(int unit, const char* line, std::size_t length) {
  text_units::text_write_record("WRITE", unit, {line, length});
}

}  // namespace

void write_one_integer(int unit, std::int32_t value) {
  if (unit != kTextUnit) {
    write_list(unit, {value});
    return;
  }
  // The text after 16 blanks; the line is the 12 bytes that end with it.
  char text[16 + number_text::kNumberTextBytes];
  std::memset(text, ' ', 16);
  const std::size_t n = number_text::integer_text(text + 16, value, 1);
  put_line(unit, text + 16 + n - kIntegerLine, kIntegerLine);
}

void write_one_real(int unit, double value) {
  if (unit == kTextUnit && std::isfinite(value)) {
    char line[kRealLine];
    line[0] = ' ';
    put_real_field(line + 1, value);
    put_line(unit, line, kRealLine);
    return;
  }
  write_list(unit, {value});
}

void write_one_complex(int unit, double re, double im) {
  // Each part right-justified in a field of its own, then "(", the real
  // part, ",", the imaginary part and ")" right-justified in 51 columns: the
  // imaginary part's field copied to end where ")" begins, the real part's
  // to end where "," stands, each over the blanks of the one before.
  if (unit == kTextUnit && std::isfinite(re) && std::isfinite(im)) {
    char real_part[kListRealWidth], imaginary_part[kListRealWidth];
    const std::size_t lr = put_real_field(real_part, re);
    const std::size_t li = put_real_field(imaginary_part, im);
    char line[kComplexLine];
    char* field = line + 1;
    std::memset(line, ' ', kComplexLine);
    const std::size_t close = kListComplexWidth - 1;
    field[close] = ')';
    std::memcpy(field + close - kListRealWidth, imaginary_part, kListRealWidth);
    const std::size_t comma = close - li - 1;
    field[comma] = ',';
    std::memcpy(field + comma - kListRealWidth, real_part, kListRealWidth);
    field[comma - lr - 1] = '(';
    put_line(unit, line, kComplexLine);
    return;
  }
  write_list(unit, {OutItem::complex(re, im)});
}

void read_one_value(int unit, const InItem& item) {
  if (unit != kTextUnit) {
    read_list(unit, {item});
    return;
  }
  std::string_view first;
  if (!text_units::text_read_line_view("READ", unit, first)) io_failure("READ", unit, "end of input");
  // Any other line: the general reader, from the line as it stands.
  if (!list_directed::parse_plain_number(first, item)) read_list_from(unit, first, {item});
}

}  // namespace kov
