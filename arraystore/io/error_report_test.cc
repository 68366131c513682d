/*
 * Drives the fatal report against a store with database 1 open on a real file, and compares the
 * console output byte for byte. Each report ends in a stop, which expect_stop catches and turns
 * into an exit code; that code is 0 even though the report is of an error. A word read back from
 * the database file then tells whether the report closed the database: 3 after a closing, 0
 * without one. Since a report can close databases and change the routine name, the tests set up
 * again what the next report needs.
 */
#include "arraystore/io/error_report.h"

#include <gtest/gtest.h>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::StoreTest;

class ErrorReportTest : public StoreTest {
 protected:
  // The routine name is set after DBOPEN, so the reports show DEFINE whatever name the opening
  // left behind.
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
    Chars name("T3.DAT");
    Chars status("NEW");
    DBOPEN(1, name, status);
    set_routine_name("DEFINE");
  }
};

// The file name fills a slot of 60 characters, here 6 and 54 blanks; number 1 in a field of two
// gives the second blank after DATABASE.
const std::string kDb1 = "DATABASE  1 : T3.DAT" + std::string(54, ' ');
std::string padded(std::string s) {
  s.resize(50, ' ');
  return s;
}

// Numbers 1 and 21 are the two ends of the table, so a message added or dropped in between shows
// up as a shift.
TEST_F(ErrorReportTest, MessageTable) {
  EXPECT_EQ(MSGTAB(6), padded("MATRIX ALREADY EXITS"));
  EXPECT_EQ(MSGTAB(13), padded("VERSION EXEEDS RESERVED"));
  EXPECT_EQ(MSGTAB(1), padded("ILLEGAL MATRIX DATA TYPE"));
  EXPECT_EQ(MSGTAB(21), padded("TEXT FILE NOT FOUND"));
  for (int m = 1; m <= 21; ++m) EXPECT_EQ(MSGTAB(m).size(), 50u) << m;
}

TEST_F(ErrorReportTest, TheThreeFormsOfTheMessageLine) {
  // A blank name drops the version 5, while "A   " keeps its trailing blanks. The version field is
  // three wide: -1 gets one blank before it and 1000 turns into asterisks.
  struct Row {
    int line;
    std::string name;
    std::int32_t iver;
    int msgno;
    std::string third;
  } rows[] = {
      {__LINE__, "AXYZ", 0, 6, "ARRAY: AXYZ MESSAGE: " + padded("MATRIX ALREADY EXITS")},
      {__LINE__, "", 5, 17, "MESSAGE: " + padded("MASTER DATABASE MUST BE OPENED FIRST")},
      {__LINE__, "    ", 5, 17, "MESSAGE: " + padded("MASTER DATABASE MUST BE OPENED FIRST")},
      {__LINE__, "A   ", 0, 8, "ARRAY: A    MESSAGE: " + padded("MATRIX NOT FOUND")},
      {__LINE__, "ARR", -1, 7, "ARRAY: ARR, VERSION  -1 MESSAGE: " + padded("ILLEGAL VERSION NUMBER")},
      {__LINE__, "ARR", 12, 13, "ARRAY: ARR, VERSION  12 MESSAGE: " + padded("VERSION EXEEDS RESERVED")},
      {__LINE__, "ARR", 1000, 13, "ARRAY: ARR, VERSION *** MESSAGE: " + padded("VERSION EXEEDS RESERVED")},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    // The report of the row before closed database 1, so each row starts the store anew; clearing
    // the console afterwards leaves only the report to compare.
    restart("T3.DAT");
    set_routine_name("SAVE");
    console.out.clear();
    EXPECT_EQ(expect_stop([&] { ERRMSG(1, r.name, r.iver, r.msgno); }), 0);
    EXPECT_EQ(console.out, "KOV ERROR OCCURS IN SUBROUTINE - SAVE  \r\n" + kDb1 + "\r\n" + r.third +
                               "\r\nKOV ABORTED.\r\n");
    // The databases were closed with their files kept.
    EXPECT_EQ(file_word(file_bytes("T3.DAT"), 1, 1), 3);
  }
}

TEST_F(ErrorReportTest, TheSpecimenReport) {
  EXPECT_EQ(expect_stop([] { ERRMSG(1, "AXYZ", 0, 6); }), 0);
  EXPECT_EQ(console.out, "KOV ERROR OCCURS IN SUBROUTINE - DEFINE\r\n" + kDb1 +
                             "\r\nARRAY: AXYZ MESSAGE: " + padded("MATRIX ALREADY EXITS") +
                             "\r\nKOV ABORTED.\r\n");
}

TEST_F(ErrorReportTest, UnknownMessageNumberClosesNothing) {
  // The nearest numbers on either side of the table.
  for (std::int32_t msgno : {0, 22}) {
    SCOPED_TRACE(msgno);
    console.out.clear();
    EXPECT_EQ(expect_stop([&] { ERRMSG(1, "AXYZ", 0, msgno); }), 0);
    // With no closing, the line is still open at the stop, so the end of the program adds a second
    // CR LF after the stop text.
    EXPECT_EQ(console.out, "KOV ERROR OCCURS IN SUBROUTINE - DEFINE\r\n" + kDb1 +
                               "\r\nKOV ABORTED.\r\n\r\n");
    EXPECT_EQ(file_word(file_bytes("T3.DAT"), 1, 1), 0);  // never closed
  }
}

TEST_F(ErrorReportTest, DatabaseNumbersOutsideTheSlots) {
  struct Row {
    int line;
    std::int32_t idb;
    // The line ends after the colon and its blank, since an empty name is not padded to 60; 100
    // does not fit two digits and shows as asterisks.
    std::string second;
  } rows[] = {
      {__LINE__, 6, "DATABASE  6 : "},
      {__LINE__, -1, "DATABASE -1 : "},
      {__LINE__, 100, "DATABASE ** : "},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    console.out.clear();
    // Set for each row, because the closing in the report before can replace the name.
    set_routine_name("DEFINE");
    EXPECT_EQ(expect_stop([&] { ERRMSG(r.idb, "", 0, 16); }), 0);
    EXPECT_EQ(console.out, "KOV ERROR OCCURS IN SUBROUTINE - DEFINE\r\n" + r.second + "\r\nMESSAGE: " +
                               padded("DATABASE NUMBER IS OUT OF RANGE") + "\r\nKOV ABORTED.\r\n");
  }
}

TEST_F(ErrorReportTest, ClosedDatabaseShowsItsLastFileName) {
  Chars n2("OLD2.DAT");
  Chars st("NEW");
  Chars save("SAVE");
  DBOPEN(2, n2, st);
  // Closing leaves the file name in its slot, which is what the report of the later ATTRIB call
  // shows.
  DBCLOS(2, save);
  std::string x = "X";
  std::int32_t v[11];
  // ATTRIB stops with message 15 as database 2 is closed, so the eleven results are never looked
  // at.
  EXPECT_EQ(expect_stop([&] { ATTRIB(2, CharArg(x), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]); }), 0);
  EXPECT_EQ(console.out, testing::report_bytes("ATTRIB", 2, "OLD2.DAT", testing::message_line(15, "X")));
}

}  // namespace
}  // namespace kov
