// List-directed records: writing items in their fixed fields within the
// record budget, and reading free-form values with separators, repeat
// counts, null values and the slash.
#include "arraystore/io/list_directed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "arraystore/io/number_text.h"
#include "arraystore/io/plain_number.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_items.h"
#include "arraystore/io/units.h"

namespace kov {
namespace {

// Columns of a record after its leading blank.
constexpr int kRecordBudget = 79;
// The longest real text read; longer ones are not numbers anyone typed.
constexpr std::size_t kMaxRealText = 512;

using list_directed::is_blank;
using list_directed::is_separator;
using list_directed::parse_plain_number;

// The most bytes of a value's text that a failure message quotes, so that
// a line of any length gives a message of a few dozen bytes.
constexpr std::size_t kQuotedTextBytes = 40;

// `what`, then the text in quotes: whole when it is short, else its first
// bytes, "..." and its length.
[[noreturn]] void bad_value(int unit, const char* what, std::string_view text) {
  std::string cause = what;
  cause += ": \"";
  cause += text.substr(0, kQuotedTextBytes);
  cause += '"';
  if (text.size() > kQuotedTextBytes) cause += "... (" + std::to_string(text.size()) + " bytes)";
  io_failure("READ", unit, cause);
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// An optionally signed integer: decimal digits, or r#digits in base r.
void parse_integer(int unit, std::string_view t, std::int32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  std::size_t hash = t.find('#', i);
  if (hash != std::string_view::npos) {
    if (hash == i || hash - i > 2) bad_value(unit, "not an integer", t);
    base = 0;
    for (; i < hash; ++i) {
      if (t[i] < '0' || t[i] > '9') bad_value(unit, "not an integer", t);
      base = base * 10 + (t[i] - '0');
    }
    if (base < 2 || base > 36) bad_value(unit, "not an integer", t);
    ++i;
  }
  if (i == t.size()) bad_value(unit, "not an integer", t);
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    int d = digit_value(t[i]);
    if (d >= base) bad_value(unit, "not an integer", t);
    v = v * base + d;
    if (v > std::int64_t{1} << 31) bad_value(unit, "integer out of range", t);
  }
  if (negative) v = -v;
  if (v > INT32_MAX) bad_value(unit, "integer out of range", t);
  out = static_cast<std::int32_t>(v);
}

// The largest 8-byte real written with the 16 significant digits of a
// list-directed record, 1.797693134862316E+308, lies above that real, so it
// would not read back. Text in std::from_chars form (`first` to `last`,
// already checked) whose value overflows but is not above that one is read as
// the largest real of its sign, so that every value written reads back.
bool largest_real_as_written(const char* first, const char* last, double& out) {
  const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
  std::int64_t exponent = 0;
  if (e != last) {
    const char* digits = e + 1 < last && e[1] == '+' ? e + 2 : e + 1;
    auto [end, ec] = std::from_chars(digits, last, exponent);
    if (ec != std::errc() || end != last) return false;
  }
  // A mantissa of at most kMaxRealText digits with an exponent this low
  // cannot overflow (it underflowed); the bound also keeps one less in range.
  if (exponent < -static_cast<std::int64_t>(kMaxRealText)) return false;
  // A tenth of the value, which is in range: its mantissa with the exponent
  // one less.
  char tenth[kMaxRealText + 16];
  const std::size_t mantissa = static_cast<std::size_t>(e - first);
  if (mantissa + 16 > sizeof tenth) return false;
  std::memcpy(tenth, first, mantissa);
  auto [end, ec] = std::to_chars(tenth + mantissa + 1, tenth + sizeof tenth, exponent - 1);
  if (ec != std::errc()) return false;
  tenth[mantissa] = 'e';
  double v;
  if (std::from_chars(tenth, end, v).ec != std::errc()) return false;
  constexpr double kLargestWrittenTenth = 1.797693134862316e307;
  if (std::fabs(v) > kLargestWrittenTenth) return false;
  out = std::copysign(std::numeric_limits<double>::max(), v);
  return true;
}

// An optionally signed real: digits with an optional point, then an optional
// exponent (E, e, D or d and a signed integer, or a sign and digits). Text
// that std::from_chars takes as it stands is read in place; other forms are
// rewritten into one it takes.
bool parse_real(std::string_view t, double& out, bool& out_of_range) {
  out_of_range = false;
  std::size_t i = 0, n = t.size();
  bool rewrite = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    rewrite = t[i] == '+';
    ++i;
  }
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  const std::size_t mantissa_end = i;
  std::size_t exponent = n;  // where the exponent's sign or digits begin
  if (i < n) {
    char c = t[i];
    if (c == 'E' || c == 'e') {
      ++i;
    } else if (c == 'D' || c == 'd') {
      rewrite = true;
      ++i;
    } else if (c == '+' || c == '-') {
      rewrite = true;
    } else {
      return false;
    }
    exponent = i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t first = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == first || i != n) return false;
  }
  const char* first = t.data();
  const char* last = t.data() + n;
  char form[kMaxRealText];
  if (rewrite) {
    if (n + 2 > sizeof form) return false;
    std::size_t k = 0;
    if (t[0] == '-') form[k++] = '-';
    for (std::size_t j = mantissa; j < mantissa_end; ++j) form[k++] = t[j];
    if (exponent < n) {
      form[k++] = 'e';
      for (std::size_t j = exponent; j < n; ++j) form[k++] = t[j];
    }
    first = form;
    last = form + k;
  }
  auto res = std::from_chars(first, last, out);
  if (res.ec == std::errc::result_out_of_range) {
    if (largest_real_as_written(first, last, out)) return true;
    out_of_range = true;
    return false;
  }
  return res.ec == std::errc() && res.ptr == last;
}

void read_real(int unit, std::string_view t, double& out) {
  bool out_of_range;
  if (!parse_real(t, out, out_of_range)) {
    bad_value(unit, out_of_range ? "real value out of range" : "not a real number", t);
  }
}

[[noreturn]] void end_of_input(int unit) { io_failure("READ", unit, "end of input"); }

// Reads the list-directed values of one read statement from its lines.
class ListScanner {
 public:
  ListScanner(int unit, std::string& line) : unit_(unit), line_(line) {}

  void run(std::initializer_list<InItem> items) {
    next_line();
    if (items.size() == 1 && parse_plain_number(line_, *items.begin())) return;
    scan(items);
  }

  // As run, with `first` as the statement's first line, already read.
  void run_from(std::string_view first, std::initializer_list<InItem> items) {
    line_.assign(first);
    pos_ = 0;
    scan(items);
  }

 private:
  void scan(std::initializer_list<InItem> items) {
    const InItem* item = items.begin();
    const InItem* const last = items.end();
    bool at_start = true;
    bool comma_before = false;  // the last separator was a comma, no value since
    while (item != last) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ == line_.size()) {  // the end of a line separates like a blank
        next_line();
        continue;
      }
      char c = line_[pos_];
      if (c == ',') {
        if (comma_before || at_start) ++item;  // a null value
        comma_before = true;
        at_start = false;
        ++pos_;
        continue;
      }
      if (c == '/') return;  // the remaining items keep their values
      at_start = false;
      comma_before = false;

      long repeat = 1;
      std::size_t q = pos_;
      while (q < line_.size() && line_[q] >= '0' && line_[q] <= '9') ++q;
      if (q > pos_ && q < line_.size() && line_[q] == '*') {
        repeat = 0;
        for (std::size_t i = pos_; i < q; ++i) {
          repeat = repeat * 10 + (line_[i] - '0');
          if (repeat > INT32_MAX) break;
        }
        if (repeat < 1 || repeat > INT32_MAX) bad_value(unit_, "bad repeat count", token_at(pos_));
        pos_ = q + 1;
        if (pos_ == line_.size() || is_separator(line_[pos_])) {  // r null values
          for (long r = 0; r < repeat && item != last; ++r) ++item;
          continue;
        }
      }
      std::size_t end = pos_;
      for (long r = 0; r < repeat && item != last; ++r, ++item) end = read_value(*item, pos_);
      pos_ = end;
    }
  }

  void next_line() {
    if (!text_units::get_line("READ", unit_, line_)) end_of_input(unit_);
    pos_ = 0;
  }

  // The characters from `from` up to the next separator or the end of the line.
  std::string_view token_at(std::size_t from) const {
    std::size_t to = from;
    while (to < line_.size() && !is_separator(line_[to])) ++to;
    return std::string_view(line_).substr(from, to - from);
  }

  // Reads one value into `item` from `from` on; returns where it ends.
  std::size_t read_value(const InItem& item, std::size_t from) {
    switch (item.kind) {
      case InItem::Kind::Integer: {
        std::string_view t = token_at(from);
        parse_integer(unit_, t, *item.i);
        return from + t.size();
      }
      case InItem::Kind::Real: {
        std::string_view t = token_at(from);
        read_real(unit_, t, *item.re);
        return from + t.size();
      }
      case InItem::Kind::Complex:
        return read_complex(item, from);
      case InItem::Kind::Text:
        return read_text(item, from);
    }
    return from;
  }

  // "(" real part "," imaginary part ")", blanks around the parts.
  std::size_t read_complex(const InItem& item, std::size_t from) {
    const std::string& s = line_;
    std::size_t close = s.find(')', from);
    std::string_view whole = std::string_view(s).substr(
        from, close == std::string::npos ? std::string::npos : close + 1 - from);
    std::size_t i = from;
    auto skip = [&] {
      while (i < s.size() && is_blank(s[i])) ++i;
    };
    auto part = [&](double& v) {
      skip();
      std::size_t start = i;
      while (i < s.size() && !is_blank(s[i]) && s[i] != ',' && s[i] != ')') ++i;
      bool out_of_range;
      if (!parse_real(std::string_view(s).substr(start, i - start), v, out_of_range)) {
        bad_value(unit_, out_of_range ? "real value out of range" : "not a complex number", whole);
      }
      skip();
    };
    if (s[i] != '(') bad_value(unit_, "not a complex number", token_at(from));
    ++i;
    double re, im;
    part(re);
    if (i >= s.size() || s[i] != ',') bad_value(unit_, "not a complex number", whole);
    ++i;
    part(im);
    if (i >= s.size() || s[i] != ')') bad_value(unit_, "not a complex number", whole);
    ++i;
    if (i < s.size() && !is_separator(s[i])) bad_value(unit_, "not a complex number", whole);
    *item.re = re;
    *item.im = im;
    return i;
  }

  // A character value: in quotes (a doubled quote stands for one) or up to
  // the next separator; blank padded or cut to the item's length.
  std::size_t read_text(const InItem& item, std::size_t from) {
    const std::string& s = line_;
    std::size_t n = 0;
    auto put = [&](char c) {
      if (n < item.text_size) item.text[n] = c;
      ++n;
    };
    std::size_t i = from;
    char quote = s[i];
    if (quote == '\'' || quote == '"') {
      for (++i;; ++i) {
        if (i >= s.size()) bad_value(unit_, "unterminated character value", std::string_view(s).substr(from));
        if (s[i] == quote) {
          if (i + 1 < s.size() && s[i + 1] == quote) {
            put(quote);
            ++i;
            continue;
          }
          ++i;
          break;
        }
        put(s[i]);
      }
    } else {
      for (; i < s.size() && !is_separator(s[i]); ++i) put(s[i]);
    }
    for (; n < item.text_size; ++n) item.text[n] = ' ';
    return i;
  }

  int unit_;
  std::string& line_;
  std::size_t pos_ = 0;
};

// The line of the list-directed read under way.
std::string& scanned_line() {
  static std::string line;
  return line;
}

}  // namespace

void write_list(int unit, std::initializer_list<OutItem> items) {
  const StoreCall store_call;
  static std::string rec;
  char buf[number_text::kNumberTextBytes];
  rec.assign(1, ' ');
  bool open = true;        // a record is begun (with its leading blank)
  int budget = kRecordBudget;
  bool first_number = true, after_text = false;
  auto end_record = [&] {
    text_units::put_record("WRITE", unit, rec, false);
    open = false;
  };
  auto begin_record = [&] {
    rec.assign(1, ' ');
    budget = kRecordBudget;
    open = true;
  };
  for (const OutItem& item : items) {
    if (item.kind == OutItem::Kind::Text) {
      std::string_view t = item.text;
      for (;;) {
        if (!open) begin_record();
        if (t.size() < static_cast<std::size_t>(budget)) {
          rec += t;
          budget -= static_cast<int>(t.size());
          break;
        }
        // The part that fills the budget ends the record; the rest goes on.
        rec += t.substr(0, static_cast<std::size_t>(budget));
        t.remove_prefix(static_cast<std::size_t>(budget));
        end_record();
        if (t.empty()) break;
      }
      after_text = true;
      continue;
    }
    std::size_t n;
    int width;
    switch (item.kind) {
      case OutItem::Kind::Integer:
        n = number_text::integer_text(buf, item.i, 1);
        width = number_text::kListIntegerWidth;
        break;
      case OutItem::Kind::Real:
        n = number_text::list_real_text(buf, item.re);
        width = number_text::kListRealWidth;
        break;
      default:
        n = number_text::list_complex_text(buf, item.re, item.im);
        width = number_text::kListComplexWidth;
        break;
    }
    int columns = n > static_cast<std::size_t>(width) ? static_cast<int>(n) : width;
    int separator = first_number || after_text ? 0 : 1;
    if (open && separator + columns >= budget) end_record();
    if (!open) {
      begin_record();
      separator = 0;  // the new record's leading blank separates
    }
    rec.append(static_cast<std::size_t>(separator), ' ');
    number_text::pad_field(rec, {buf, n}, width, false);
    budget -= separator + columns;
    first_number = false;
    after_text = false;
  }
  if (open) end_record();
}

void read_list(int unit, std::initializer_list<InItem> items) {
  const StoreCall store_call;
  ListScanner(unit, scanned_line()).run(items);
}

void read_list_from(int unit, std::string_view first, std::initializer_list<InItem> items) {
  const StoreCall store_call;
  ListScanner(unit, scanned_line()).run_from(first, items);
}

}  // namespace kov
