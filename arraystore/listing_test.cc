/*
 * Checks the directory listing of DIRLST character for character, the date-time text of DTTEXT and
 * the two digits of NUMSTR. The listing tests open databases and define arrays through the store's
 * public routines, run DIRLST and compare what `console.out` has gathered with a text pieced
 * together by the fixture's helpers. That text follows the listing's order: banner, a line for
 * each open database, column heads, entries, array total and memory figures. A change of layout in
 * the listing needs the same change in the matching helper.
 */
#include "arraystore/listing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "arraystore/arraystore.h"
#include "arraystore/database_file.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::StoreTest;

// The hours lie around the turns of the clock: 0 and 11 give AM, 12 stays 12 with PM, and 13, 19
// and 23 lose 12, so 19 shows as 07. A day below 10 keeps two columns, hence the two blanks in
// "MAY  7".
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
    // The SEPTEMBER row already has 31 characters and gets no fill; the shorter rows must be blank
    // up to the end.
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

// The helpers `column_header`, `database_line` and `total` open with CR LF and leave their last
// line unended, so whatever piece follows ends it. `banner` and `memory` finish with a CR LF of
// their own.
class ListingTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The memory figures expected below count from 30000 words, the least that MEMINI lets stand.
    MAXMEM = 30000;
  }
  // The texts come by value because a CharArg is a writable view: it needs characters of its own
  // to point at, not a literal.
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

  // The listing's lines as the screen shows them, built from the layouts.
  static std::string banner() {
    return "\r\n\f\b \r\r\nKOV - VELDRA VERSION 02\r\nDIRECTORY LISTING DATE/TIME - " + kNow + "\r\n";
  }
  static std::string column_header() {
    return "\r\n\r\nDB NAME TYPE ROWS COLS MODE NVMAX  NVW   LOC.  REC. OFFSET  SIZE DEL"
           "\r\n-- ---- ---- ---- ---- ---- ----- ----- ----- ----- ------ ----- ---";
  }
  static std::string database_line(int d, std::string file) {
    // `resize` cuts as well as pads: "L.DAT" gains 15 blanks, while a name of 25 characters loses
    // its last 5.
    file.resize(20, ' ');
    char b[16];
    std::snprintf(b, sizeof b, "%3d", d);
    return std::string("\r\nDATABASE") + b + ": " + file + "    CREATED - " + kNow;
  }
  // Database 1 has its directory words on the heading line; `others` holds pairs of database
  // number and words for the lines beneath it.
  static std::string memory(int total, int arrays, int dir1, std::vector<std::pair<int, int>> others,
                            int available) {
    char b[200];
    std::snprintf(b, sizeof b,
                  "\r\n\r\nTOTAL MEMORY IN KOV          %6d WORDS.\r\nMEMORY USED BY ARRAYS        %6d WORDS."
                  "\r\nMEMORY USED BY DIRECTORIES  1%6d WORDS.",
                  total, arrays, dir1);
    std::string s = b;
    for (auto [d, w] : others) {
      std::snprintf(b, sizeof b, "\r\n                           %2d%6d WORDS.", d, w);
      s += b;
    }
    std::snprintf(b, sizeof b, "\r\n\r\nMEMORY AVAILABLE IN KOV      %6d WORDS.\r\n", available);
    return s + b;
  }
  static std::string total(int n) {
    char b[64];
    std::snprintf(b, sizeof b, "\r\n\r\nTOTAL OF %5d ARRAYS.", n);
    return b;
  }
  // The blank at the end belongs to the text: it fills the 30 characters up to 31.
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

// Without entries the column heads and the array total are left out, and the memory figures follow
// the database line directly.
TEST_F(ListingTest, EmptyDirectory) {
  open(1, "L.DAT");
  DIRLST(0);
  EXPECT_EQ(console.out, banner() + database_line(1, "L.DAT") + memory(30000, 0, 0, {}, 30000));
}

TEST_F(ListingTest, EntryLine) {
  open(1, "DB1.DAT");
  define(1, "MATA", 0, 1, 3, 3, 0);
  define(1, "BCDE", 6, 0, 5, 5, 1);
  Chars mata("MATA");
  DELETE(1, mata);  // BCDE moves down to word 1
  // BCDE takes 15 words, the triangle of a 5 by 5 matrix (5 * 6 / 2), so after its move it fills
  // words 1 to 15 and PAD starts at 16.
  std::int32_t loc = define(1, "PAD", 0, 0, 18, 1, 0);
  ASSERT_EQ(loc, 16);
  DIRLST(6);
  // PAD comes first although defined last: the directory grows downward and is listed from its
  // lowest entry. The arrays use 18 + 15 = 33 words, the two entries 2 * 16 = 32.
  std::string want = banner() + database_line(1, "DB1.DAT") + column_header() +
                     "\r\n 1 PAD  INT    18    1 GEN.     0     0    16     0      0    18  NO" +
                     "\r\n 1 BCDE INT     5    5 SYMM     6     0     1     2      1    15  NO" + total(2) +
                     memory(30000, 33, 32, {}, 30000 - 33 - 32);
  EXPECT_EQ(console.out, want);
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
  // Defining from E51 down to E01 leaves E01 lowest in the directory, so the names are listed in
  // ascending order without a sort. Adding 100 and dropping the first digit keeps the leading
  // zero: 101 gives "01".
  for (int i = 51; i >= 1; --i) define(1, "E" + std::to_string(100 + i).substr(1), 0, 0, 1, 1, 0);
  DIRLST(0);
  std::string want = banner() + database_line(1, "L.DAT") + column_header();
  for (int i = 1; i <= 51; ++i) {
    // The first page ends after 49 entries; the next one repeats the banner and column heads but
    // not the database line.
    if (i == 50) want += banner() + column_header();
    char b[128];
    // Places run against the names: E51 was defined first and has word 1, E01 came last and has
    // word 51, hence 52 - i.
    std::snprintf(b, sizeof b, "\r\n 1 E%02d  INT     1    1 GEN.     0     0 %5d     0      0     1  NO", i,
                  52 - i);
    want += b;
  }
  want += total(51) + memory(30000, 51, 51 * 16, {}, 30000 - 51 - 51 * 16);
  EXPECT_EQ(console.out, want);
}

// X is complex and takes words 1 to 4, so Y, a REAL of 2 words, starts at 5 and the arrays use 6
// words. Each database is charged for its own 16-word entry.
TEST_F(ListingTest, TwoOpenDatabases) {
  open(1, "ONE.DAT");
  open(2, "A-VERY-LONG-FILE-NAME.DAT");
  define(2, "X", 1, 2, 1, 1, 0);
  define(1, "Y", 0, 1, 1, 1, 2);
  DIRLST(0);
  std::string want = banner() + database_line(1, "ONE.DAT") + database_line(2, "A-VERY-LONG-FILE-NAM") +
                     column_header() +
                     "\r\n 1 Y    REAL    1    1 DIAG     0     0     5     0      0     2  NO" +
                     "\r\n 2 X    CMPX    1    1 GEN.     1     0     1     2      1     4  NO" + total(2) +
                     memory(30000, 6, 16, {{2, 16}}, 30000 - 6 - 32);
  EXPECT_EQ(console.out, want);
}

TEST_F(ListingTest, NumbersTooWideShowAsAsterisks) {
  open(1, "L.DAT");
  Chars p("P");
  SETOOC(p);
  define(1, "WIDE", 2, 0, 100000, 1, 0);  // stays in its file: LOC 0
  Chars wide("WIDE");
  REMOVE(1, wide);
  DIRLST(0);
  // The row count 100000 has six digits for five columns and turns into asterisks. The size has
  // six columns and just fits, so it touches the offset before it: 1 and 100000 read as 1100000.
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
    // The console text is emptied for each number, so that the comparison sees one message and not
    // the previous one too.
    console.out.clear();
    reset_text_state();
    EXPECT_EQ(expect_stop([&] { NUMSTR(n); }), 0);
    EXPECT_EQ(console.out, "NUMSTR ERROR\r\n");
  }
}

}  // namespace
}  // namespace kov
