#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "arraystore/io/textio.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

class ListWriteTest : public StoreTest {
 protected:
  // The record of one list-directed write on the text unit, line end included.
  std::string record_of(std::initializer_list<OutItem> items) {
    open_text_output(kTextUnit, "LIST.ASC");
    write_list(kTextUnit, items);
    close_text(kTextUnit);
    return file_bytes("LIST.ASC");
  }
};

TEST_F(ListWriteTest, Reals) {
  struct Case {
    double value;
    const char* field;  // 24 columns
  } cases[] = {
      {1.0, "       1.000000000000000"},
      {-2.5, "      -2.500000000000000"},
      {9999999.0, " 9999999.000000000000000"},
      {-9999999.0, "-9999999.000000000000000"},
      {123456.789, "  123456.789000000000000"},
      {0.99, "  9.900000000000000E-001"},
      {0.1, "  1.000000000000000E-001"},
      {12345678.0, "  1.234567800000000E+007"},
      {9999999.5, " 9999999.500000000000000"},
      {10000000.0, "  1.000000000000000E+007"},
      {0.0, "  0.000000000000000E+000"},
      {-0.0, "  0.000000000000000E+000"},
      {-1.0e-5, " -1.000000000000000E-005"},
      {1.0e300, "  1.000000000000000E+300"},
      {1.0 / 3.0, "  3.333333333333333E-001"},
      {5.0 / 3.0, "       1.666666666666667"},  // rounded up in the 16th digit
      {std::numeric_limits<double>::infinity(), "                     Inf"},
      {-std::numeric_limits<double>::infinity(), "                    -Inf"},
      {std::nan(""), "                     NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(record_of({c.value}), std::string(" ") + c.field + "\r\n");
  }
}

TEST_F(ListWriteTest, IntegersAndComplex) {
  EXPECT_EQ(record_of({std::numeric_limits<std::int32_t>::min()}), " -2147483648\r\n");
  EXPECT_EQ(record_of({0}), "           0\r\n");
  EXPECT_EQ(record_of({5}), "           5\r\n");
  EXPECT_EQ(record_of({OutItem::complex(1, -2)}),
            "              (1.000000000000000,-2.000000000000000)\r\n");
  EXPECT_EQ(record_of({OutItem::complex(1, -2)}).size(), 54u);  // 52 characters and CR LF
}

TEST_F(ListWriteTest, SeparatorsAndCharacterItems) {
  struct Case {
    const char* name;
    std::string got;
    const char* expected;
  } cases[] = {
      {"two numbers", record_of({1, 2}), "           1           2\r\n"},
      {"number after text", record_of({"N=", 5}), " N=          5\r\n"},
      {"text after number", record_of({5, "X"}), "           5X\r\n"},
      {"texts unchanged", record_of({"AB  ", "C"}), " AB  C\r\n"},
      {"nothing", record_of({}), " \r\n"},
      {"real after integer", record_of({1, 1.0}), "           1        1.000000000000000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST_F(ListWriteTest, RecordBudget) {
  // Six integers fill 72 columns; the seventh (12 more) does not fit the 79.
  std::string six;
  for (int i = 1; i <= 6; ++i) six += (i == 1 ? "" : " ") + std::string(10, ' ') + std::to_string(i);
  EXPECT_EQ(record_of({1, 2, 3, 4, 5, 6, 7}), " " + six + "\r\n" + std::string(11, ' ') + "7\r\n");
  // Three reals: 24 + 25 = 49 columns, the third needs 25 more of the 30 left.
  std::string three = record_of({1.0, 2.0, 3.0});
  EXPECT_EQ(three.find("\r\n"), three.size() - 2) << three;
  // A long text fills the record to 80 characters and goes on after the next leading blank.
  std::string text(100, 'x');
  EXPECT_EQ(record_of({std::string_view(text)}),
            " " + std::string(79, 'x') + "\r\n " + std::string(21, 'x') + "\r\n");
  // A number that follows a text which filled its record starts the next one.
  EXPECT_EQ(record_of({std::string_view(text.data(), 79), 5}),
            " " + std::string(79, 'x') + "\r\n" + std::string(11, ' ') + "5\r\n");
}

TEST_F(ListWriteTest, FirstRecordOnTheConsoleShowsNoLeadingBlank) {
  write_list(kDefaultUnit, {1.0});
  write_list(kDefaultUnit, {"THE SOLUTION"});
  EXPECT_EQ(console.out, "       1.000000000000000\r\nTHE SOLUTION");
}

class ListReadTest : public StoreTest {};

TEST_F(ListReadTest, Integers) {
  struct Case {
    std::deque<std::string> lines;
    std::int32_t expected[3];  // 99 stands for an item left unchanged
  } cases[] = {
      {{"5 6 7"}, {5, 6, 7}},
      {{"  -12,+3 ,4  "}, {-12, 3, 4}},
      {{"3*7"}, {7, 7, 7}},
      {{"2*1 4"}, {1, 1, 4}},
      {{"1,,3"}, {1, 99, 3}},
      {{",5,6"}, {99, 5, 6}},
      {{"1,  ,3"}, {1, 99, 3}},
      {{"2*,5"}, {99, 99, 5}},
      {{"2* 5"}, {99, 99, 5}},
      {{"1 / 9"}, {1, 99, 99}},
      {{"/"}, {99, 99, 99}},
      {{"1,2/"}, {1, 2, 99}},
      {{"16#FF 2#101 -8#17"}, {255, 5, -15}},
      {{"36#z", "", "0 1"}, {35, 0, 1}},  // values go on over later lines
      {{"", "   ", "4", "5\t6"}, {4, 5, 6}},  // empty lines skipped, tab separates
      {{"1,", "2,", "3"}, {1, 2, 3}},      // a comma before the end of a line is no null value
      {{"-2147483648 2147483647 0"}, {-2147483648, 2147483647, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    console.input = c.lines;
    std::int32_t v[3] = {99, 99, 99};
    read_list(0, {InItem::integer(v[0]), InItem::integer(v[1]), InItem::integer(v[2])});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.expected[i]) << "item " << i + 1;
  }
}

TEST_F(ListReadTest, Reals) {
  struct Case {
    const char* line;
    double expected;
  } cases[] = {
      {"1.5", 1.5},         {"-2", -2.0},        {"7", 7.0},          {"+.5", 0.5},
      {"5.", 5.0},          {"1.5D2", 150.0},    {"1.5d-2", 0.015},   {"2.5e+1", 25.0},
      {"1E3", 1000.0},      {"1.5-3", 0.0015},   {"1.5+3", 1500.0},   {"-.25E1", -2.5},
      {"3.5 7", 3.5},       {"0.1", 0.1},        {"1.000000000000000E-001", 0.1},
      {"  9999999.500000000000000", 9999999.5},
      // The largest real as a record shows it, 16 digits rounded up past it,
      // reads back as that real.
      {"1.797693134862316E+308", std::numeric_limits<double>::max()},
      {"-1.797693134862316E+308", -std::numeric_limits<double>::max()},
      {"1.797693134862316d308", std::numeric_limits<double>::max()},
      {"17976931348623160000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000", std::numeric_limits<double>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.input = {c.line};
    double x = -99;
    read_list(0, {InItem::real(x)});
    EXPECT_EQ(x, c.expected);
  }
}

// One value per read, as the element lines are read: every form gives the
// same value as in a longer list.
TEST_F(ListReadTest, SingleValues) {
  struct Case {
    const char* line;
    std::int32_t integer;  // 99: left unchanged
    double real;           // -99: left unchanged
  } cases[] = {
      {"5", 5, 5.0},          {"  -12", -12, -12.0},  {"+3", 3, 3.0},        {"3*7", 7, 7.0},
      {"16#FF", 255, -1},     {",", 99, -99},         {"/", 99, -99},        {"7 8", 7, 7.0},
      {"  42,", 42, 42.0},    {"2147483647", 2147483647, 2147483647.0},     {"4/", 4, 4.0},
      {"2*,", 99, -99},
      // Leading blanks and tabs, fewer and more than eight of them.
      {"           5", 5, 5.0},  {"                  6", 6, 6.0},  {"        \t  -7", -7, -7.0},
      {"\t\t9", 9, 9.0},        {"   \t   8", 8, 8.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.input = {c.line};
    std::int32_t i = 99;
    read_list(0, {InItem::integer(i)});
    EXPECT_EQ(i, c.integer);
    if (c.real == -1) continue;  // not a real
    console.input = {c.line};
    double x = -99;
    read_list(0, {InItem::real(x)});
    EXPECT_EQ(x, c.real);
  }
}

// Blanks are passed eight at a time, so the first character that is not a
// blank may stand at any of the eight places of a word, with blanks or more
// digits after it in the same word: every count of leading blanks, with and
// without a tab among them, before numbers of 1 to 11 characters, each
// followed by no blanks and by more than a word of them.
TEST_F(ListReadTest, NumberAfterAnyCountOfBlanks) {
  struct Number {
    const char* text;
    std::int32_t value;
  } numbers[] = {{"5", 5},         {"-7", -7},           {"1234", 1234},
                 {"-4321", -4321}, {"123456", 123456}, {"123456789", 123456789},
                 {"-2147483647", -2147483647}};
  for (const Number& n : numbers) {
    for (int lead = 0; lead <= 17; ++lead) {
      for (int tab = -1; tab < lead; tab += 5) {
        for (int trail : {0, 9}) {
          std::string line(lead, ' ');
          if (tab >= 0) line[tab] = '\t';
          line += n.text;
          line += std::string(trail, ' ');
          SCOPED_TRACE("\"" + line + "\"");
          console.input = {line};
          std::int32_t i = 99;
          read_list(0, {InItem::integer(i)});
          EXPECT_EQ(i, n.value);
          console.input = {line};
          double x = -99;
          read_list(0, {InItem::real(x)});
          EXPECT_EQ(x, static_cast<double>(n.value));
        }
      }
    }
  }
}

TEST_F(ListReadTest, EachReadBeginsWithANewLine) {
  console.input = {"3.5 7", "", "8"};
  double a = 0, b = 0;
  read_list(0, {InItem::real(a)});
  read_list(0, {InItem::real(b)});
  EXPECT_EQ(a, 3.5);
  EXPECT_EQ(b, 8.0);  // 7 was skipped with the rest of its line, the empty line too
}

TEST_F(ListReadTest, ComplexAndText) {
  struct Case {
    const char* line;
    double re, im;
  } cases[] = {
      {"(1.5,-2)", 1.5, -2.0},
      {"( 1.5 , -2 )", 1.5, -2.0},
      {"  (3,4) 9", 3.0, 4.0},
      {"(1D1,2.5-1)", 10.0, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.input = {c.line};
    double re = 0, im = 0;
    read_list(0, {InItem::complex(re, im)});
    EXPECT_EQ(re, c.re);
    EXPECT_EQ(im, c.im);
  }
  console.input = {"2*(1,2) 5"};
  double r1 = 0, i1 = 0, r2 = 0, i2 = 0;
  std::int32_t k = 0;
  read_list(0, {InItem::complex(r1, i1), InItem::complex(r2, i2), InItem::integer(k)});
  EXPECT_EQ(r2, 1.0);
  EXPECT_EQ(i2, 2.0);
  EXPECT_EQ(k, 5);

  console.input = {"'it''s', Yes"};
  Chars<6> a("??????");
  Chars<2> b("??");
  read_list(0, {InItem::chars(a), InItem::chars(b)});
  EXPECT_EQ(a.view(), "it's  ");
  EXPECT_EQ(b.view(), "Ye");
}

TEST_F(ListReadTest, Failures) {
  enum Kind { Integer, Real, Complex };
  struct Case {
    std::deque<std::string> lines;
    Kind kind;
    const char* message;
  } cases[] = {
      {{"2.5"}, Integer, "not an integer: \"2.5\""},
      {{"abc"}, Integer, "not an integer: \"abc\""},
      {{"12a"}, Integer, "not an integer: \"12a\""},
      {{"-"}, Integer, "not an integer: \"-\""},
      {{"2147483648"}, Integer, "integer out of range: \"2147483648\""},
      {{"-2147483649"}, Integer, "integer out of range: \"-2147483649\""},
      {{"37#1"}, Integer, "not an integer: \"37#1\""},
      {{"8#9"}, Integer, "not an integer: \"8#9\""},
      {{"0*5"}, Integer, "bad repeat count: \"0*5\""},
      {{}, Integer, "end of input"},
      {{"", "  "}, Integer, "end of input"},
      {{"1.5x"}, Real, "not a real number: \"1.5x\""},
      {{"."}, Real, "not a real number: \".\""},
      {{"1E"}, Real, "not a real number: \"1E\""},
      {{"Inf"}, Real, "not a real number: \"Inf\""},
      {{"1e999"}, Real, "real value out of range: \"1e999\""},
      {{"1.797693134862317E+308"}, Real, "real value out of range: \"1.797693134862317E+308\""},
      {{"-1.8E308"}, Real, "real value out of range: \"-1.8E308\""},
      {{"1E-2147483648"}, Real, "real value out of range: \"1E-2147483648\""},
      {{"1D-9223372036854775808"}, Real, "real value out of range: \"1D-9223372036854775808\""},
      {{"1E99999999999999999999"}, Real, "real value out of range: \"1E99999999999999999999\""},
      {{"(1,2"}, Complex, "not a complex number: \"(1,2\""},
      {{"1.5"}, Complex, "not a complex number: \"1.5\""},
      {{"(1;2)"}, Complex, "not a complex number: \"(1;2)\""},
      {{"(1,2)x"}, Complex, "not a complex number: \"(1,2)\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    console.input = c.lines;
    std::int32_t i = 0;
    double re = 0, im = 0;
    ::testing::internal::CaptureStderr();
    int code = expect_stop([&] {
      switch (c.kind) {
        case Integer: read_list(0, {InItem::integer(i)}); break;
        case Real: read_list(0, {InItem::real(re)}); break;
        case Complex: read_list(0, {InItem::complex(re, im)}); break;
      }
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("KOV: READ on unit 0 failed: ") + c.message + "\n");
  }
}

// A message quotes at most the first 40 bytes of a value's text, and then
// the text's length: a line of any length gives a short message.
TEST_F(ListReadTest, AFailureQuotesALongValueInPart) {
  enum Kind { Integer, Real, Complex };
  const std::string forty_digits = "1" + std::string(39, '0');
  const std::string huge = "1" + std::string(199999, '0');  // 200 000 bytes
  struct Case {
    int line;
    std::string input;
    Kind kind;
    std::string message;
  } cases[] = {
      {__LINE__, forty_digits, Integer, "integer out of range: \"" + forty_digits + "\""},
      {__LINE__, forty_digits + "0", Integer,
       "integer out of range: \"" + forty_digits + "\"... (41 bytes)"},
      {__LINE__, huge, Integer, "integer out of range: \"" + forty_digits + "\"... (200000 bytes)"},
      {__LINE__, "  " + huge + " 5", Real,
       "real value out of range: \"" + forty_digits + "\"... (200000 bytes)"},
      {__LINE__, huge + "x", Real, "not a real number: \"" + forty_digits + "\"... (200001 bytes)"},
      {__LINE__, "(" + huge + ",1)", Complex,
       "real value out of range: \"(" + std::string(forty_digits, 0, 39) + "\"... (200004 bytes)"},
      {__LINE__, "1*" + huge, Integer, "integer out of range: \"" + forty_digits + "\"... (200000 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console.input = {c.input};
    std::int32_t i = 0;
    double re = 0, im = 0;
    ::testing::internal::CaptureStderr();
    int code = expect_stop([&] {
      switch (c.kind) {
        case Integer: read_list(0, {InItem::integer(i)}); break;
        case Real: read_list(0, {InItem::real(re)}); break;
        case Complex: read_list(0, {InItem::complex(re, im)}); break;
      }
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: READ on unit 0 failed: " + c.message + "\n");
  }
}

TEST_F(ListReadTest, EndOfInputBeforeTheLastItem) {
  console.input = {"1 2"};
  std::int32_t v[3] = {};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] {
              read_list(0, {InItem::integer(v[0]), InItem::integer(v[1]), InItem::integer(v[2])});
            }),
            1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: READ on unit 0 failed: end of input\n");
}

}  // namespace
}  // namespace kov
