#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "arraystore/io/textio.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

class FormattedTest : public StoreTest {};

// The text of `codes` applied to one item, followed by a "|" that shows
// where the field ends.
std::string field(const char* codes, const OutItem& item) {
  Layout layout(std::string("(") + codes + ", \"|\")");
  std::string var(80, '?');
  build_text(CharArg(var), layout, {item});
  std::size_t bar = var.find('|');
  EXPECT_EQ(var.find_first_not_of(' ', bar + 1), std::string::npos) << "not blank-filled: " << var;
  return var.substr(0, bar + 1);
}

TEST_F(FormattedTest, EditCodes) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* codes;
    OutItem item;
    const char* expected;
  } cases[] = {
      // Ew.d with 1P: one digit before the point, exponent e - 1.
      {"1P, E14.5", 1234.5, "   1.23450E+03|"},
      {"1P, E14.5", -0.00123, "  -1.23000E-03|"},
      {"1P, E14.5", 0.0, "   0.00000E+00|"},
      {"1P, E14.5", -0.0, "   0.00000E+00|"},
      {"1PE14.5", 1.0, "   1.00000E+00|"},
      {"1P, E14.5", 9.999996, "   1.00000E+01|"},  // the rounding carries into the exponent
      // Ew.d without a scale factor: no digit before the point.
      {"E11.4", 12346.0, "  .1235E+05|"},
      {"E11.4", -0.5, " -.5000E+00|"},
      {"E11.4", 0.0, "  .0000E+00|"},
      // Other scale factors: k digits before the point, or -k zeros after it.
      {"2P, E12.4", 1234.5, "  12.345E+02|"},
      {"-1P, E12.4", 1234.5, "   .0123E+05|"},
      {"0P, E11.4", 12346.0, "  .1235E+05|"},
      {"-1P, E12.4", 0.0, "   .0000E+00|"},  // zero keeps the exponent 0
      // Exponents beyond 99: sign and three digits, no "E".
      {"1P, E12.4", 1.0e150, "  1.0000+150|"},
      {"1P, E12.4", 2.5e-200, "  2.5000-200|"},
      {"E11.4", 1.0e-100, "  .1000E-99|"},
      {"E11.4", 1.0e-101, "  .1000-100|"},
      // Too wide: asterisks; a scale factor that leaves no digit: asterisks.
      {"E8.4", 12346.0, "********|"},
      {"1P, E9.4", -1234.5, "*********|"},
      {"-4P, E10.4", 1.0, "**********|"},
      // Not finite.
      {"E11.4", inf, "        Inf|"},
      {"1P, E11.4", -inf, "       -Inf|"},
      {"E11.4", std::nan(""), "        NaN|"},
      {"E2.1", inf, "**|"},
      // Gw.d: fixed form in w - 4 columns and 4 blanks for 0 <= e <= d.
      {"G11.4", 0.5, "  .5000    |"},
      {"G11.4", 123.4567, "  123.5    |"},
      {"G11.4", -2.0, " -2.000    |"},
      {"G11.4", 0.0, "  .0000    |"},
      {"G11.4", 1234.4, "  1234.    |"},
      {"G11.4", 9999.96, " 10000.    |"},
      {"G11.4", 0.99996, " 1.0000    |"},
      // otherwise the exponent form.
      {"G11.4", 12346.0, "  .1235E+05|"},
      {"G11.4", 0.05, "  .5000E-01|"},
      {"G11.4", -0.099996, " -.1000E+00|"},
      {"G6.4", -2.0, "******|"},
      {"G11.4", -inf, "       -Inf|"},
      // Iw and Iw.m.
      {"I2.2", 0, "00|"},
      {"I2.2", 7, "07|"},
      {"I2.2", 100, "**|"},
      {"I2.2", -1, "**|"},
      {"I3.2", -1, "-01|"},
      {"I3", 5, "  5|"},
      {"I3", 0, "  0|"},
      {"I11", std::numeric_limits<std::int32_t>::min(), "-2147483648|"},
      {"I10", std::numeric_limits<std::int32_t>::min(), "**********|"},
      {"I5", -7, "   -7|"},
      // A and Aw: never asterisks.
      {"A5", "INT ", " INT |"},
      {"A2", "ABCD", "AB|"},
      {"A", "AB  ", "AB  |"},
      {"A", "", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    EXPECT_EQ(field(c.codes, c.item), c.expected);
  }
}

TEST_F(FormattedTest, ScaleFactorHoldsForTheWriteOnly) {
  static const Layout both(R"((1P, E10.3, E10.3))");
  static const Layout plain(R"((E10.3))");
  std::string var(20, '?');
  build_text(CharArg(var), both, {1.5, 2.5});
  EXPECT_EQ(var, " 1.500E+00 2.500E+00");
  std::string one(10, '?');
  build_text(CharArg(one), plain, {1.5});
  EXPECT_EQ(one, "  .150E+01");
}

TEST_F(FormattedTest, ComplexItemFillsTwoRealCodes) {
  static const Layout line(R"((1P, E14.5, "+", 1P, E14.5, "I"))");
  std::string var(30, '?');
  build_text(CharArg(var), line, {OutItem::complex(1.0, -2.0)});
  EXPECT_EQ(var, "   1.00000E+00+  -2.00000E+00I");
}

TEST_F(FormattedTest, RecordsOfALayoutOnATextFile) {
  const char* layouts[] = {
      R"((A4, 6(1X, I10)))",                  // items run out at the first I10: its blank dropped
      R"((A4, 6(1X, I10)))",                  // a full header line of 70 characters
      R"((" A", 3X))",                        // blanks at the end of the record dropped
      R"((" A", 3X, "B"))",                   // blanks before something kept
      R"((/, " A"))",                         // begins with an empty record
      R"((" A", /))",                         // ends with an empty record
      R"((I3))",                              // items remain: the layout starts again
      R"((" TOTAL OF ", I5, " ARRAYS."))",    // literals after the last item still written
      R"((" X", \))",                         // no effect on a file
      R"(())",                                // an empty record
  };
  const char* files[] = {
      "$$$$\r\n",
      "AXYZ         10          0        100          1          0         10\r\n",
      " A\r\n",
      " A   B\r\n",
      "\r\n A\r\n",
      " A\r\n\r\n",
      "  1\r\n  2\r\n  3\r\n",
      " TOTAL OF     9 ARRAYS.\r\n",
      " X\r\n",
      "\r\n",
  };
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(layouts[i]);
    Layout layout(layouts[i]);
    open_text_output(kTextUnit, "OUT.ASC");
    switch (i) {
      case 0: write_formatted(kTextUnit, layout, {"$$$$"}); break;
      case 1: write_formatted(kTextUnit, layout, {"AXYZ", 10, 0, 100, 1, 0, 10}); break;
      case 6: write_formatted(kTextUnit, layout, {1, 2, 3}); break;
      case 7: write_formatted(kTextUnit, layout, {9}); break;
      default: write_formatted(kTextUnit, layout, {}); break;
    }
    close_text(kTextUnit);
    EXPECT_EQ(file_bytes("OUT.ASC"), files[i]);
  }
}

TEST_F(FormattedTest, DirectoryBannerOnTheConsole) {
  static const Layout banner(
      R"((A, /, " KOV - VELDRA VERSION ", I2.2, /, " DIRECTORY LISTING DATE/TIME - ", A, /))");
  std::string now = "01:05:09 PM, DECEMBER 21, 2026";
  now.resize(31, ' ');
  write_formatted(6, banner, {"1", 2, now});
  EXPECT_EQ(console.out,
            "\r\n\f\b \r"                                  // "1": a new page
            "\r\nKOV - VELDRA VERSION 02"
            "\r\nDIRECTORY LISTING DATE/TIME - " + now +
            "\r\n");                                       // the empty record
}

TEST_F(FormattedTest, BuildTextFillsTheVariable) {
  static const Layout date(R"((I2.2, ":", I2.2, ":", I2.2, A, ", ", A, I2, ", ", I4))");
  std::string var(31, '?');
  build_text(CharArg(var), date, {7, 5, 9, " PM", std::string_view("MAY       ", 4), 7, 2026});
  EXPECT_EQ(var, "07:05:09 PM, MAY  7, 2026      ");
  std::string full(31, '?');
  build_text(CharArg(full), date, {12, 0, 0, " PM", std::string_view("SEPTEMBER ", 10), 30, 2026});
  EXPECT_EQ(full, "12:00:00 PM, SEPTEMBER 30, 2026");
}

TEST_F(FormattedTest, BuildTextFailures) {
  static const Layout two(R"((I2.2))");
  static const Layout records(R"((A, /, A))");
  std::string var(2, '?');
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { build_text(CharArg(var), records, {"A", "B"}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: WRITE on a character variable failed: the text needs more than one record\n");
  std::string one(1, '?');
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { build_text(CharArg(one), two, {7}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: WRITE on a character variable failed: a text of 2 characters is longer than its "
            "variable of 1\n");
}

TEST_F(FormattedTest, ItemOfTheWrongKindFails) {
  static const Layout integer(R"((" N=", I5))");
  static const Layout line(R"((" A"))");
  write_formatted(0, line, {});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { write_formatted(0, integer, {1.5}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: WRITE on unit 0 failed: the edit code I needs an integer item\n");
  // Nothing of the failed record is shown; the end of the program ends the open line.
  EXPECT_EQ(console.out, "A\r\n");
}

class FormattedReadTest : public StoreTest {};

TEST_F(FormattedReadTest, HeaderLines) {
  static const Layout header(R"((A4, 6(1X, I10)))");
  struct Case {
    const char* line;
    const char* name;
    std::int32_t values[6];
  } cases[] = {
      {"$$$$", "$$$$", {0, 0, 0, 0, 0, 0}},  // a short line reads as blanks
      {"AXYZ         10          0        100          1          0         10", "AXYZ",
       {10, 0, 100, 1, 0, 10}},
      {"B        1 0       -1        +5                0   1  2", "B   ", {10, -1, 5, 0, 12, 0}},  // blanks inside a field ignored
      {"AB", "AB  ", {0, 0, 0, 0, 0, 0}},
      {"NEGA -999999999 2147483647", "NEGA", {-999999999, 2147483647, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.input = {c.line};
    Chars<4> name("????");
    std::int32_t v[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(read_formatted(0, header,
                               {InItem::chars(name), InItem::integer(v[0]), InItem::integer(v[1]),
                                InItem::integer(v[2]), InItem::integer(v[3]), InItem::integer(v[4]),
                                InItem::integer(v[5])}));
    EXPECT_EQ(name.view(), c.name);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], c.values[i]) << "field " << i + 1;
  }
}

TEST_F(FormattedReadTest, OneCharacterAnswerAndTheRestOfTheLine) {
  static const Layout answer(R"((A))");
  console.input = {"yes", "N"};
  Chars<1> c("?");
  read_formatted(kDefaultUnit, answer, {InItem::chars(c)});
  EXPECT_EQ(c.view(), "y");
  read_formatted(kDefaultUnit, answer, {InItem::chars(c)});  // the next read takes the next line
  EXPECT_EQ(c.view(), "N");
}

TEST_F(FormattedReadTest, EndOfInput) {
  static const Layout header(R"((A4, 6(1X, I10)))");
  Chars<4> name("????");
  EXPECT_FALSE(read_formatted(0, header, {InItem::chars(name)}, true));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { read_formatted(0, header, {InItem::chars(name)}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: READ on unit 0 failed: end of input\n");
}

TEST_F(FormattedReadTest, BadIntegerFieldsFail) {
  static const Layout five(R"((I5))");
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"  1x3", "KOV: READ on unit 0 failed: not an integer: \"  1x3\"\n"},
      {" 1.5", "KOV: READ on unit 0 failed: not an integer: \" 1.5 \"\n"},
      {"  1-2", "KOV: READ on unit 0 failed: not an integer: \"  1-2\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.input = {c.line};
    std::int32_t v = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { read_formatted(0, five, {InItem::integer(v)}); }), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  }
  static const Layout wide(R"((I12))");
  console.input = {" 2147483648"};
  std::int32_t v = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { read_formatted(0, wide, {InItem::integer(v)}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: READ on unit 0 failed: integer out of range: \" 2147483648 \"\n");
}

}  // namespace
}  // namespace kov
