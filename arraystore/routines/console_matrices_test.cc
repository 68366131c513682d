/*
 * Drives MATINP and MATOUT through a simulated console: the tests queue typed answers in
 * console.input, call the routine, and compare console.out byte for byte or look into the working
 * memory. The fixture opens a new database file as database 1, and its define helper returns the
 * place of a new array, from which the tests compute where each element must lie. Integers take
 * one word, reals two and complex numbers four. Error cases expect either a report naming the
 * routine in force or a stop with exit code 1.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::message_line;
using testing::report_bytes;
using testing::StoreTest;

// Width 5 with leading blanks, as the I5 fields of the layouts print: i5(3) gives four blanks and
// a 3.
std::string i5(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%5d", v);
  return b;
}
// The text of one prompt without the blank that the layout puts in front: prompt("A", 1, 2) is "1
// A(    1,    2)=". Callers add that blank where it is visible.
std::string prompt(std::string name, int i, int j) { return "1 " + name + "(" + i5(i) + "," + i5(j) + ")="; }

class ConsoleMatricesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
    Chars name("M.DAT");
    Chars status("NEW");
    DBOPEN(1, name, status);
  }
  std::int32_t define(std::string name, std::int32_t nvmax, std::int32_t nt, std::int32_t nr,
                      std::int32_t nc, std::int32_t ms) {
    // DEFINE fills loc with the index in IW of the first word of the array.
    std::int32_t loc;
    DEFINE(1, CharArg(name), nvmax, nt, nr, nc, ms, loc);
    return loc;
  }
};

TEST_F(ConsoleMatricesTest, PromptsInStorageOrder) {
  struct Row {
    int line;
    std::int32_t nr, nc, ms;
    std::string heading;
    std::vector<std::pair<int, int>> order;
  } rows[] = {
      {__LINE__, 3, 3, 1, "Enter 1 A, (    3 by     3) Integer Symmetric Matrix",
       {{1, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {__LINE__, 3, 3, 2, "Enter 1 A, (    3 by     3) Integer Diagonal Matrix", {{1, 1}, {2, 2}, {3, 3}}},
      {__LINE__, 2, 2, 0, "Enter 1 A, (    2 by     2) Integer General Matrix",
       {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {__LINE__, 3, 1, 0, "Enter 1 A, (    3 by     1) Integer General Matrix", {{1, 1}, {2, 1}, {3, 1}}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    restart("M.DAT");
    std::int32_t loc = define("A", 0, 0, r.nr, r.nc, r.ms);
    // The answers are 10, 20, 30 and so on in the order of the prompts, so the check of IW(loc +
    // k) below ties each prompt to its storage place.
    for (std::size_t k = 0; k < r.order.size(); ++k) console.input.push_back(std::to_string(10 * (k + 1)));
    Chars a("A");
    MATINP(1, a);
    std::string want = r.heading + "\r\n";
    for (std::size_t k = 0; k < r.order.size(); ++k) {
      // After the heading's line end the leading blank of the record does not show, but a prompt
      // that continues an open line keeps it, hence the blank for k > 0.
      want += (k ? " " : "") + prompt("A", r.order[k].first, r.order[k].second);
    }
    EXPECT_EQ(console.out, want);
    for (std::size_t k = 0; k < r.order.size(); ++k) EXPECT_EQ(IW(loc + k), 10 * (k + 1)) << k;
  }
}

TEST_F(ConsoleMatricesTest, DialogueInBothConsoleModes) {
  // Shared marks: the typed answers stay on the prompts' lines (the terminal
  // echoes them and their line ends), so the program writes no line break
  // between a prompt and the next record.
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    reset_text_state();
    console.out.clear();
    console.shared = shared;
    // A new name for each pass, v0 and then v1, because the store is not restarted between them.
    // define works on a copy, so it is MATINP that turns n into upper case.
    std::string n = "v" + std::to_string(shared);
    define(n, 0, 1, 2, 1, 0);
    console.input = {"1.5", "-2"};
    MATINP(1, CharArg(n));
    MATOUT(1, CharArg(n));
    std::string N = shared ? "V1" : "V0";
    // What stands between a prompt and the next record: nothing in shared mode, the record's own
    // leading blank otherwise.
    std::string sep = shared ? "" : " ";
    // Reals fill 14 columns: 1.50000E+00 has 11 characters and gets three blanks, -2.00000E+00 has
    // 12 and gets two. No line end closes the text, because the last line stays open until another
    // record follows.
    std::string want = "Enter 1 " + N + ", (    2 by     1) Real General Matrix\r\n" + prompt(N, 1, 1) +
                       sep + prompt(N, 2, 1) + sep + "Output of 1 " + N +
                       ", (    2 by     1) Real General Matrix\r\n" + prompt(N, 1, 1) +
                       "   1.50000E+00\r\n" + prompt(N, 2, 1) + "  -2.00000E+00";
    EXPECT_EQ(console.out, want);
  }
}

TEST_F(ConsoleMatricesTest, NameAtTheCallersLengthAndUpperCased) {
  define("A", 0, 1, 1, 1, 0);
  std::string var = "a   ";
  console.input = {"2"};
  MATINP(1, CharArg(var));
  // MATINP changes the caller's variable in place and keeps its length, so the heading and the
  // prompt show the three trailing blanks too.
  EXPECT_EQ(var, "A   ");
  EXPECT_EQ(console.out, "Enter 1 A   , (    1 by     1) Real General Matrix\r\n" + prompt("A   ", 1, 1));
}

TEST_F(ConsoleMatricesTest, ElementLines) {
  std::int32_t lk = define("K", 0, 0, 2, 1, 0);
  std::int32_t la = define("A", 0, 1, 3, 3, 1);
  std::int32_t lc = define("C", 0, 2, 1, 1, 0);
  IW(lk) = 3;
  IW(lk + 1) = -7;
  store_real(IW_ptr(la), 1.0);
  // A symmetric 3 by 3 matrix stores 6 elements of two words; element 0 was set above, and this
  // clears the other five.
  for (int k = 1; k < 6; ++k) store_real(IW_ptr(la + 2 * k), 0.0);
  store_real(IW_ptr(lc), 1.5);
  store_real(IW_ptr(lc + 2), -2.0);
  Chars k("K");
  Chars a("A");
  Chars c("C");
  MATOUT(1, k);
  MATOUT(1, a);
  MATOUT(1, c);
  std::string out = console.out;
  // The closing line end comes from the next MATOUT. The C line below is the last one printed, so
  // its pattern has none.
  EXPECT_NE(out.find("\r\n1 K(    2,    1)=      -7\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nOutput of 1 A, (    3 by     3) Real Symmetric Matrix\r\n1 A(    1,    1)=   1.00000E+00\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\r\n1 C(    1,    1)=   1.50000E+00+  -2.00000E+00I"), std::string::npos) << out;
  EXPECT_EQ(out.find("Output of 1 K, (    2 by     1) Integer General Matrix"), 0u);
}

TEST_F(ConsoleMatricesTest, ComplexInputAndNullValueKeepsTheElement) {
  std::int32_t lc = define("C", 0, 2, 2, 1, 0);
  // The second complex element starts four words after the first, with its imaginary part two
  // words further on.
  store_real(IW_ptr(lc + 4), 9.0);
  store_real(IW_ptr(lc + 6), -9.0);
  // The lone comma is a null value for the whole complex number, so both of its parts stay.
  console.input = {"(1.5,-2)", ","};
  Chars c("C");
  MATINP(1, c);
  EXPECT_EQ(load_real(IW_ptr(lc)), 1.5);
  EXPECT_EQ(load_real(IW_ptr(lc + 2)), -2.0);
  EXPECT_EQ(load_real(IW_ptr(lc + 4)), 9.0);
  EXPECT_EQ(load_real(IW_ptr(lc + 6)), -9.0);
}

TEST_F(ConsoleMatricesTest, ArraysOnlyInTheirFile) {
  std::int32_t loc = define("F", 2, 0, 2, 1, 0);
  IW(loc) = 5;
  IW(loc + 1) = 6;
  Chars f("F");
  SAVE(1, f, 1);
  // After SAVE and DELETE the array lives only in its file. MATOUT must then decline to print it,
  // while MATINP loads it.
  DELETE(1, f);
  MATOUT(1, f);
  EXPECT_EQ(console.out, "MATOUT: ARRAY NOT INCORE OR NOT EXISTS - 1 F");
  console.out.clear();
  console.input = {"/", "7"};
  MATINP(1, f);  // version 1 is read first
  std::int32_t nt, nr, nc, ms, l;
  LOCATE(1, f, nt, nr, nc, ms, l);
  ASSERT_GT(l, 0);
  EXPECT_EQ(IW(l), 5);  // the slash kept the element read from the file
  EXPECT_EQ(IW(l + 1), 7);
}

TEST_F(ConsoleMatricesTest, Errors) {
  expect_reports({
      {__LINE__, [] { std::string n = "nix"; MATINP(1, CharArg(n)); }, "MATINP", 1, message_line(8, "NIX")},
      {__LINE__, [] { std::string n = "nix"; MATINP(9, CharArg(n)); }, "LOCATE", 9, message_line(16, "nix")},
      {__LINE__, [] { std::string n = "nix"; MATOUT(0, CharArg(n)); }, "LOCATE", 0, message_line(16, "nix")},
      {__LINE__, [] { std::string n = "none"; MATINP(1, CharArg(n)); }, "GET", 1, message_line(10, "?", 1)},
  }, "M.DAT", [&] {
    // NONE has a version reserved but none written, and DELETE leaves it without a copy in memory.
    // LOCATE therefore finds it, and the failure is reported by GET as version 1 not written.
    define("NONE", 1, 0, 1, 1, 0);
    Chars none("NONE");
    DELETE(1, none);
  });
}

TEST_F(ConsoleMatricesTest, MissingArrayInMatoutIsOneLine) {
  std::string n = "gone";
  MATOUT(1, CharArg(n));
  EXPECT_EQ(console.out, "MATOUT: ARRAY NOT INCORE OR NOT EXISTS - 1 GONE");
}

TEST_F(ConsoleMatricesTest, InputThatIsNotANumberEndsWithExitCodeOne) {
  define("A", 0, 1, 1, 1, 0);
  console.input = {"abc"};
  Chars a("A");
  ::testing::internal::CaptureStderr();
  // Text that is not a number stops the run with code 1 and a message on standard error, not with
  // a numbered report on the console.
  EXPECT_EQ(expect_stop([&] { MATINP(1, a); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(err.empty());
  console.input.clear();
  EXPECT_EQ(expect_stop([&] { MATINP(1, a); }), 1);  // end of the input
}

}  // namespace
}  // namespace kov
