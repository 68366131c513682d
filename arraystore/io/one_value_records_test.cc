// The direct path of the text file's element lines against the general
// list-directed writer and reader: the same bytes for every value written
// and the same bits and lines consumed for every line read.
#include "arraystore/io/one_value_records.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "arraystore/io/textio.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double from_bits(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Values at the edges of the two forms, of rounding and of the range, each
// also negated.
std::vector<double> hard_reals() {
  using limits = std::numeric_limits<double>;
  const double positive[] = {
      0.0,
      limits::denorm_min(),
      2 * limits::denorm_min(),
      2.2250738585072009e-308,  // the largest subnormal
      limits::min(),
      limits::max(),
      std::nextafter(limits::max(), 0.0),
      1.0,
      std::nextafter(1.0, 0.0),  // rounds up to 1 in its 16th digit
      std::nextafter(1.0, 2.0),
      0.99,
      0.5,
      1.9999999999999998,  // carries through every digit
      2.0 / 3.0,
      5.0 / 3.0,
      0.1 + 0.2,
      1.0 + 1.0 / 65536,  // an exact tie in the 17th digit
      123456.789,
      999999.9999999999,
      1234567.8901234567,
      9999999.0,
      9999999.5,
      std::nextafter(1e7, 0.0),
      1e7,
      std::nextafter(1e7, 1e8),
      12345678.0,
      4503599627370497.0,  // 2^52 + 1
      1e15,
      1e16,
      1e-5,
      1e-99,
      9.999999999999999e-100,
      1e-100,
      1e99,
      9.999999999999999e99,
      1e100,
      1e-300,
      1e300,
      limits::infinity(),
      limits::quiet_NaN(),
  };
  std::vector<double> v;
  for (double x : positive) {
    v.push_back(x);
    v.push_back(-x);
  }
  return v;
}

// Half of them any bit pattern at all, half with magnitudes from about
// 1e-3 to 1e15, around the bounds of the fixed form.
std::vector<double> random_reals(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<double> v(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t b = random();
    if (i % 2 == 1) {
      const std::uint64_t exponent = 1013 + b % 38;  // 2^-10 to 2^27 and 2^50
      b = (b & 0x800FFFFFFFFFFFFFu) | (exponent << 52);
    }
    v[i] = from_bits(b);
  }
  return v;
}

std::vector<double> all_reals() {
  std::vector<double> v = hard_reals();
  const std::vector<double> r = random_reals(200000, 14);
  v.insert(v.end(), r.begin(), r.end());
  return v;
}

std::vector<std::int32_t> all_integers() {
  using limits = std::numeric_limits<std::int32_t>;
  std::vector<std::int32_t> v = {0, 1, -1, 9, 10, -10, 99999999, 999999999, -999999999, 1000000000,
                                 -1000000000, limits::max(), limits::min(), limits::min() + 1};
  std::mt19937 random(14);
  for (int i = 0; i < 100000; ++i) v.push_back(static_cast<std::int32_t>(random()));
  return v;
}

std::vector<std::pair<double, double>> all_complex() {
  const std::vector<double> hard = hard_reals();
  std::vector<std::pair<double, double>> v;
  for (double re : hard) {
    for (double im : hard) v.emplace_back(re, im);
  }
  const std::vector<double> r = random_reals(100000, 41);
  for (std::size_t i = 0; i + 1 < r.size(); i += 2) v.emplace_back(r[i], r[i + 1]);
  return v;
}

class OneValueRecordsTest : public StoreTest {
 protected:
  // The bytes that `write` leaves in a text file.
  std::string written(const std::function<void()>& write) {
    open_text_output(kTextUnit, "LINES.ASC");
    write();
    close_text(kTextUnit);
    return file_bytes("LINES.ASC");
  }

  // Compares two files of element lines, naming the first line that differs.
  static void expect_same_lines(const std::string& direct, const std::string& general,
                                const std::function<std::string(std::size_t)>& what) {
    if (direct == general) return;
    std::size_t at = 0;
    while (at < direct.size() && at < general.size() && direct[at] == general[at]) ++at;
    std::size_t line = 0;
    for (std::size_t i = 0; i < at; ++i) line += general[i] == '\n';
    const std::size_t start = general.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    ADD_FAILURE() << "element " << line << " (" << what(line) << "): direct \""
                  << direct.substr(from, direct.find('\n', from) - from) << "\", general \""
                  << general.substr(from, general.find('\n', from) - from) << "\"";
  }
};

// Runs `f`; the exit code when it ends the program, else -1.
int exit_code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const kov::testing::ProgramExit& e) {
    return e.code;
  }
  return -1;
}

std::string hex_bits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "bits %016llx", static_cast<unsigned long long>(bits_of(v)));
  return text;
}

TEST_F(OneValueRecordsTest, RealLinesAreThoseOfTheGeneralWriter) {
  const std::vector<double> values = all_reals();
  const std::string direct = written([&] {
    for (double v : values) write_one_real(kTextUnit, v);
  });
  const std::string general = written([&] {
    for (double v : values) write_list(kTextUnit, {v});
  });
  EXPECT_EQ(general.size(), values.size() * 27);
  expect_same_lines(direct, general, [&](std::size_t i) { return hex_bits(values[i]); });
}

TEST_F(OneValueRecordsTest, IntegerLinesAreThoseOfTheGeneralWriter) {
  const std::vector<std::int32_t> values = all_integers();
  const std::string direct = written([&] {
    for (std::int32_t v : values) write_one_integer(kTextUnit, v);
  });
  const std::string general = written([&] {
    for (std::int32_t v : values) write_list(kTextUnit, {v});
  });
  EXPECT_EQ(general.size(), values.size() * 14);
  expect_same_lines(direct, general, [&](std::size_t i) { return std::to_string(values[i]); });
}

TEST_F(OneValueRecordsTest, ComplexLinesAreThoseOfTheGeneralWriter) {
  const std::vector<std::pair<double, double>> values = all_complex();
  const std::string direct = written([&] {
    for (auto [re, im] : values) write_one_complex(kTextUnit, re, im);
  });
  const std::string general = written([&] {
    for (auto [re, im] : values) write_list(kTextUnit, {OutItem::complex(re, im)});
  });
  EXPECT_EQ(general.size(), values.size() * 54);
  expect_same_lines(direct, general, [&](std::size_t i) {
    return hex_bits(values[i].first) + ", " + hex_bits(values[i].second);
  });
}

TEST_F(OneValueRecordsTest, ConsoleUnitsGetTheGeneralRecords) {
  write_one_integer(0, -7);
  write_one_real(6, 2.5);
  write_one_complex(kDefaultUnit, 1, -2);
  const std::string direct = console.out;
  reset_text_state();
  console.out.clear();
  write_list(0, {-7});
  write_list(6, {2.5});
  write_list(kDefaultUnit, {OutItem::complex(1, -2)});
  EXPECT_EQ(direct, console.out);
}

// Where the direct path does not apply, its writers and reader end as the
// general ones do: the same failure on a unit that is no text unit or not
// connected the right way, and the same values from the console and at the
// end of the text file.
TEST_F(OneValueRecordsTest, OtherUnitsAndTheEndOfInputAsTheGeneralPath) {
  write_file("EMPTY.ASC", "");
  struct Case {
    int line;
    int unit;
    const char* text_file;  // opened for input first, or null
    std::vector<std::string> console_lines;
    std::function<void()> direct, general;
  };
  std::int32_t i = 0;
  double re = 0, im = 0;
  const Case cases[] = {
      {__LINE__, 7, nullptr, {}, [] { write_one_integer(7, 5); }, [] { write_list(7, {5}); }},
      {__LINE__, 7, nullptr, {}, [] { write_one_real(7, 2.5); }, [] { write_list(7, {2.5}); }},
      {__LINE__, kTextUnit, nullptr, {}, [] { write_one_complex(kTextUnit, 1, 2); },
       [] { write_list(kTextUnit, {OutItem::complex(1, 2)}); }},
      {__LINE__, kTextUnit, "EMPTY.ASC", {}, [] { write_one_real(kTextUnit, 2.5); },
       [] { write_list(kTextUnit, {2.5}); }},
      {__LINE__, 7, nullptr, {}, [&] { read_one_value(7, InItem::real(re)); },
       [&] { read_list(7, {InItem::real(re)}); }},
      {__LINE__, kTextUnit, nullptr, {}, [&] { read_one_value(kTextUnit, InItem::integer(i)); },
       [&] { read_list(kTextUnit, {InItem::integer(i)}); }},
      {__LINE__, kTextUnit, "EMPTY.ASC", {}, [&] { read_one_value(kTextUnit, InItem::real(re)); },
       [&] { read_list(kTextUnit, {InItem::real(re)}); }},
      {__LINE__, 5, nullptr, {"   -12"}, [&] { read_one_value(5, InItem::integer(i)); },
       [&] { read_list(5, {InItem::integer(i)}); }},
      {__LINE__, 5, nullptr, {"", "2*7.5"}, [&] { read_one_value(5, InItem::real(re)); },
       [&] { read_list(5, {InItem::real(re)}); }},
      {__LINE__, kDefaultUnit, nullptr, {" (1.5, -2)"},
       [&] { read_one_value(kDefaultUnit, InItem::complex(re, im)); },
       [&] { read_list(kDefaultUnit, {InItem::complex(re, im)}); }},
      {__LINE__, 0, nullptr, {}, [&] { read_one_value(0, InItem::real(re)); },
       [&] { read_list(0, {InItem::real(re)}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    struct Outcome {
      int exit_code;
      std::string error, console_out;
      std::int32_t i;
      std::uint64_t re, im;
    };
    auto run = [&](const std::function<void()>& f) {
      reset_text_state();
      console.out.clear();
      console.input.assign(c.console_lines.begin(), c.console_lines.end());
      i = -99;
      re = im = from_bits(0x7FF8DEADBEEF0001u);
      if (c.text_file != nullptr) {
        EXPECT_TRUE(open_text_input(kTextUnit, c.text_file));
      }
      ::testing::internal::CaptureStderr();
      Outcome o;
      o.exit_code = exit_code_of(f);
      o.error = ::testing::internal::GetCapturedStderr();
      o.console_out = console.out;
      o.i = i;
      o.re = bits_of(re);
      o.im = bits_of(im);
      return o;
    };
    const Outcome direct = run(c.direct), general = run(c.general);
    EXPECT_EQ(direct.exit_code, general.exit_code);
    EXPECT_EQ(direct.error, general.error);
    EXPECT_EQ(direct.console_out, general.console_out);
    EXPECT_EQ(direct.i, general.i);
    EXPECT_EQ(direct.re, general.re);
    EXPECT_EQ(direct.im, general.im);
    // Each case either fails or reads a value from the console.
    EXPECT_TRUE(direct.exit_code == 1 || !c.console_lines.empty());
  }
  reset_text_state();
}

// Reads every element line of a file written by the direct path both ways:
// the same bits.
TEST_F(OneValueRecordsTest, ReadsTheWrittenLinesToTheSameBits) {
  const std::vector<double> values = all_reals();
  written([&] {
    for (double v : values) write_one_real(kTextUnit, v);
  });
  auto read_all = [&](bool direct) {
    std::vector<std::uint64_t> bits;
    EXPECT_TRUE(open_text_input(kTextUnit, "LINES.ASC"));
    for (std::size_t i = 0; i < values.size(); ++i) {
      double v = 0;
      // Infinities, not-a-number and the reals whose 16 digits lie beyond
      // the largest real have no text that reads back.
      if (std::fabs(values[i]) <= 1.797693134862315e308) {
        if (direct) {
          read_one_value(kTextUnit, InItem::real(v));
        } else {
          read_list(kTextUnit, {InItem::real(v)});
        }
      } else {
        static const Layout skip_line("(1X)");
        read_formatted(kTextUnit, skip_line, {});
      }
      bits.push_back(bits_of(v));
    }
    close_text(kTextUnit);
    return bits;
  };
  const std::vector<std::uint64_t> direct = read_all(true), general = read_all(false);
  ASSERT_EQ(direct.size(), general.size());
  std::size_t differ = 0;
  while (differ < direct.size() && direct[differ] == general[differ]) ++differ;
  EXPECT_EQ(differ, direct.size()) << "first at element " << differ << ": " << hex_bits(values[differ]);
  // Each value read back is the written one rounded to 16 digits (a zero
  // is written without a sign).
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!(std::fabs(values[i]) <= 1.797693134862315e308)) continue;
    char text[40];
    std::snprintf(text, sizeof text, "%.15e", values[i] == 0 ? 0.0 : values[i]);
    if (bits_of(std::strtod(text, nullptr)) != direct[i] && wrong++ == 0) {
      ADD_FAILURE() << "element " << i << ": " << hex_bits(values[i]) << " read back as " << direct[i];
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// One case of the reader: the lines of the file, the item's kind, and
// whether the read ends the program. Each case reads one value and then the
// integer of the line after it, so the lines consumed are compared too.
struct ReadCase {
  int line;
  std::string text;
  InItem::Kind kind;
};

TEST_F(OneValueRecordsTest, ReadsEveryFormAsTheGeneralReader) {
  using Kind = InItem::Kind;
  const ReadCase cases[] = {
      {__LINE__, "       1.000000000000000", Kind::Real},
      {__LINE__, "  1.5 7", Kind::Real},
      {__LINE__, "\t2.5", Kind::Real},
      {__LINE__, " \t 2.5", Kind::Real},
      {__LINE__, "2.5,", Kind::Real},
      {__LINE__, "2.5/", Kind::Real},
      {__LINE__, "-0.0", Kind::Real},
      {__LINE__, ".5", Kind::Real},
      {__LINE__, "-.5", Kind::Real},
      {__LINE__, "5.", Kind::Real},
      {__LINE__, "+1.5", Kind::Real},
      {__LINE__, "1.5D3", Kind::Real},
      {__LINE__, "1.5d-3", Kind::Real},
      {__LINE__, "1.5+3", Kind::Real},
      {__LINE__, "1.5E", Kind::Real},
      {__LINE__, "7", Kind::Real},
      {__LINE__, "3*1.5", Kind::Real},
      {__LINE__, "3*", Kind::Real},
      {__LINE__, ",", Kind::Real},
      {__LINE__, "/", Kind::Real},
      {__LINE__, "", Kind::Real},
      {__LINE__, "   \n\n  4.25", Kind::Real},
      {__LINE__, "4.9406564584124654E-324", Kind::Real},
      {__LINE__, "2.4703282292062328e-324", Kind::Real},
      {__LINE__, "1.0e-400", Kind::Real},
      {__LINE__, "1.0e400", Kind::Real},
      {__LINE__, "1.7976931348623157E+308", Kind::Real},
      {__LINE__, "  1.797693134862316E+308", Kind::Real},
      {__LINE__, "abc", Kind::Real},
      {__LINE__, "1.5x", Kind::Real},
      {__LINE__, "inf", Kind::Real},
      {__LINE__, "-", Kind::Real},
      {__LINE__, std::string(200000, '7'), Kind::Real},
      {__LINE__, "           5", Kind::Integer},
      {__LINE__, "-2147483648", Kind::Integer},
      {__LINE__, "2147483647", Kind::Integer},
      {__LINE__, "2147483648", Kind::Integer},
      {__LINE__, "-2147483649", Kind::Integer},
      {__LINE__, "12 34", Kind::Integer},
      {__LINE__, "+12", Kind::Integer},
      {__LINE__, "16#FF", Kind::Integer},
      {__LINE__, "1.5", Kind::Integer},
      {__LINE__, ".5", Kind::Integer},
      {__LINE__, "2*9", Kind::Integer},
      {__LINE__, std::string(200000, '7'), Kind::Integer},
      {__LINE__, " (1.000000000000000,-2.000000000000000)", Kind::Complex},
      {__LINE__, " ( 1.5 , -2 ) ", Kind::Complex},
      {__LINE__, "(1.5,-2) 9", Kind::Complex},
      {__LINE__, "(1.5,", Kind::Complex},
      {__LINE__, "1.5", Kind::Complex},
      {__LINE__, ",", Kind::Complex},
  };
  // A value no line holds, to show which items a read leaves as they were.
  const std::uint64_t kUntouched = 0x7FF8DEADBEEF0001u;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.line);
    write_file("CASE.ASC", c.text + "\n777\n");
    struct Outcome {
      int exit_code = -1;  // -1: the program went on
      std::string error;
      std::uint64_t re = 0, im = 0;
      std::int32_t i = 0, next = 0;
    };
    auto read_case = [&](bool direct) {
      Outcome o;
      double re = from_bits(kUntouched), im = from_bits(kUntouched);
      std::int32_t i = -99;
      const InItem item = c.kind == Kind::Integer ? InItem::integer(i)
                          : c.kind == Kind::Real  ? InItem::real(re)
                                                  : InItem::complex(re, im);
      EXPECT_TRUE(open_text_input(kTextUnit, "CASE.ASC"));
      ::testing::internal::CaptureStderr();
      o.exit_code = exit_code_of([&] {
        if (direct) {
          read_one_value(kTextUnit, item);
        } else {
          read_list(kTextUnit, {item});
        }
        read_list(kTextUnit, {InItem::integer(o.next)});
      });
      o.error = ::testing::internal::GetCapturedStderr();
      reset_text_state();
      o.re = bits_of(re);
      o.im = bits_of(im);
      o.i = i;
      return o;
    };
    const Outcome direct = read_case(true), general = read_case(false);
    EXPECT_EQ(direct.exit_code, general.exit_code);
    EXPECT_EQ(direct.error, general.error);
    EXPECT_EQ(direct.re, general.re);
    EXPECT_EQ(direct.im, general.im);
    EXPECT_EQ(direct.i, general.i);
    EXPECT_EQ(direct.next, general.next);
  }
}

}  // namespace
}  // namespace kov
