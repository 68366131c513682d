#include "arraystore/routines/listing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/testing/expected_listing.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::expected_listing;
using testing::ListedDatabase;
using testing::ListedEntry;
using testing::StoreTest;

TEST(Dttext, TwelveHourTextWithMonthNames) {
  struct Row {
    int line;
    DateTime t;
    std::string text;  // without the blanks that fill the 31 characters
  } rows[] = {
      {__LINE__, {2026, 1, 2, 0, 30, 5}, "00:30:05 AM, JANUARY  2, 2026"},
      {__LINE__, {1999, 2, 28, 11, 59, 59}, "11:59:59 AM, FEBRUARY 28, 1999"},
      {__LINE__, {2026, 9, 30, 12, 0, 0}, "12:00:00 PM, SEPTEMBER 30, 2026"},
      {__LINE__, {2026, 5, 7, 19, 5, 9}, "07:05:09 PM, MAY  7, 2026"},
      {__LINE__, {2026, 3, 4, 13, 5, 9}, "01:05:09 PM, MARCH  4, 2026"},
      {__LINE__, {2026, 12, 31, 23, 0, 1}, "11:00:01 PM, DECEMBER 31, 2026"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    Chars<31> text;
    DTTEXT(r.t, text);
    std::string want = r.text;
    want.resize(31, ' ');
    EXPECT_EQ(std::string(text.view()), want);
  }
}

// Midnight: the hour 0 shows as "00" with " AM".
TEST(Dttext, MidnightShowsZeroHour) {
  Chars<31> text;
  DTTEXT({2026, 1, 2, 0, 0, 0}, text);
  EXPECT_EQ(std::string(text.view()).substr(0, 11), "00:00:00 AM");
}

class ListingTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
  }
  void open(std::int32_t idb, std::string name) {
    std::string status = "NEW";
    DBOPEN(idb, CharArg(name), CharArg(status));
  }
  std::int32_t define(std::int32_t idb, std::string name, std::int32_t nvmax, std::int32_t nt,
                      std::int32_t nr, std::int32_t nc, std::int32_t ms) {
    std::int32_t loc;
    DEFINE(idb, CharArg(name), nvmax, nt, nr, nc, ms, loc);
    return loc;
  }

  static inline const std::string kNow = "01:05:09 PM, DECEMBER 21, 2026 ";
};

TEST_F(ListingTest, NothingBeforeTheMasterIsOpenOrAfterItIsClosed) {
  DIRLST(0);
  EXPECT_EQ(console.out, "");
  open(1, "L.DAT");
  Chars save("SAVE");
  DBCLOS(1, save);
  DIRLST(6);
  EXPECT_EQ(console.out, "");
}

TEST_F(ListingTest, EmptyDirectory) {
  open(1, "L.DAT");
  DIRLST(0);
  EXPECT_EQ(console.out, expected_listing(kNow, {{1, "L.DAT", kNow, 0}}, {}, 30000, 0, 30000));
}

TEST_F(ListingTest, EntryLine) {
  open(1, "DB1.DAT");
  define(1, "MATA", 0, 1, 3, 3, 0);
  define(1, "BCDE", 6, 0, 5, 5, 1);
  Chars mata("MATA");
  DELETE(1, mata);  // BCDE moves down to word 1
  std::int32_t loc = define(1, "PAD", 0, 0, 18, 1, 0);
  ASSERT_EQ(loc, 16);
  DIRLST(6);
  std::string want = expected_listing(kNow, {{1, "DB1.DAT", kNow, 32}},
                                      {{1, "PAD ", "INT ", 18, 1, "GEN.", 0, 0, 16, 0, 0, 18},
                                       {1, "BCDE", "INT ", 5, 5, "SYMM", 6, 0, 1, 2, 1, 15}},
                                      30000, 33, 30000 - 33 - 32);
  EXPECT_EQ(console.out, want);
  // The line as the screen shows it, column by column.
  EXPECT_NE(console.out.find("\r\n 1 BCDE INT     5    5 SYMM     6     0     1     2      1    15  NO\r\n"),
            std::string::npos);
}

TEST_F(ListingTest, TheBcdeExampleLine) {
  open(1, "DB1.DAT");
  define(1, "FILL", 0, 0, 18, 1, 0);
  define(1, "BCDE", 6, 0, 5, 5, 1);
  DIRLST(0);
  EXPECT_NE(console.out.find("\r\n 1 BCDE INT     5    5 SYMM     6     0    19     2      1    15  NO\r\n"),
            std::string::npos)
      << console.out;
}

TEST_F(ListingTest, PagesOfFiftyLines) {
  open(1, "L.DAT");
  for (int i = 51; i >= 1; --i) define(1, "E" + std::to_string(100 + i).substr(1), 0, 0, 1, 1, 0);
  DIRLST(0);
  std::vector<ListedEntry> entries;
  for (int i = 1; i <= 51; ++i) {
    entries.push_back({1, "E" + std::to_string(100 + i).substr(1) + " ", "INT ", 1, 1, "GEN.", 0, 0, 52 - i, 0, 0, 1});
  }
  EXPECT_EQ(console.out, expected_listing(kNow, {{1, "L.DAT", kNow, 51 * 16}}, entries, 30000, 51,
                                          30000 - 51 - 51 * 16));
  // Entries 1 to 49 on the first page, then the banner again before entry 50.
  std::size_t second_banner = console.out.find('\f', console.out.find('\f') + 1);
  ASSERT_NE(second_banner, std::string::npos);
  EXPECT_NE(console.out.rfind(" 1 E49 ", second_banner), std::string::npos);
  EXPECT_EQ(console.out.find(" 1 E50 "), console.out.find(" 1 E50 ", second_banner));
}

TEST_F(ListingTest, TwoOpenDatabases) {
  open(1, "ONE.DAT");
  open(2, "A-VERY-LONG-FILE-NAME.DAT");
  define(2, "X", 1, 2, 1, 1, 0);
  define(1, "Y", 0, 1, 1, 1, 2);
  DIRLST(0);
  std::string want = expected_listing(
      kNow, {{1, "ONE.DAT", kNow, 16}, {2, "A-VERY-LONG-FILE-NAME.DAT", kNow, 16}},
      {{1, "Y   ", "REAL", 1, 1, "DIAG", 0, 0, 5, 0, 0, 2}, {2, "X   ", "CMPX", 1, 1, "GEN.", 1, 0, 1, 2, 1, 4}},
      30000, 6, 30000 - 6 - 32);
  EXPECT_EQ(console.out, want);
  EXPECT_NE(want.find("\r\nDATABASE  2: A-VERY-LONG-FILE-NAM    CREATED - "), std::string::npos);
  EXPECT_NE(want.find("\r\n                            2    16 WORDS."), std::string::npos);
}

TEST_F(ListingTest, NumbersTooWideShowAsAsterisks) {
  open(1, "L.DAT");
  Chars p("P");
  SETOOC(p);
  define(1, "WIDE", 2, 0, 100000, 1, 0);  // stays in its file: LOC 0
  Chars wide("WIDE");
  REMOVE(1, wide);
  DIRLST(0);
  EXPECT_NE(console.out.find("\r\n 1 WIDE INT *****    1 GEN.     2     0     0     2      1100000 YES\r\n"),
            std::string::npos)
      << console.out;
}

TEST_F(ListingTest, Numstr) {
  EXPECT_EQ(NUMSTR(0).view(), "00");
  EXPECT_EQ(NUMSTR(7).view(), "07");
  EXPECT_EQ(NUMSTR(99).view(), "99");
  for (std::int32_t n : {-1, 100}) {
    SCOPED_TRACE(n);
    console.out.clear();
    reset_text_state();
    EXPECT_EQ(expect_stop([&] { NUMSTR(n); }), 0);
    EXPECT_EQ(console.out, "NUMSTR ERROR\r\n");
  }
}

}  // namespace
}  // namespace kov
