/*
 * Opens and closes databases through DBOPEN and DBCLOS and checks the results in three places: the
 * bytes of the files, the shared CTL and NAMCOM state, and what reaches the console or standard
 * error. A fresh file holds zeros in its header until a close writes the counts and the directory,
 * so several tests read header words to tell whether a close took place. Stops are caught by
 * expect_stop, which gives the exit code: 0 for a reported error or a refused file, 1 for a failed
 * transfer or open. Tests that watch or break file transfers install a RecordingFileSystem for
 * that stretch.
 */
#include <gtest/gtest.h>

#include "arraystore/arraystore.h"
#include "arraystore/file_format.h"
#include "arraystore/database_file.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::message_line;
using testing::RecordingFileSystem;
using testing::report_bytes;
using testing::StoreTest;

class DatabasesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Has to be set before a test opens database 1, because that opening runs MEMINI.
    MAXMEM = 30000;
  }
  // The strings are taken by value because DBOPEN rewrites both arguments in place. Tests that
  // check the rewritten name or status call DBOPEN directly on their own strings.
  void open(std::int32_t idb, std::string name, std::string status = "NEW") {
    DBOPEN(idb, CharArg(name), CharArg(status));
  }
  void close(std::int32_t idb, std::string opt = "SAVE") { DBCLOS(idb, CharArg(opt)); }
  // Defines a 2 by 2 integer array, 4 words a version, with room for `nvmax` versions.
  std::int32_t define(std::int32_t idb, std::string name, std::int32_t nvmax) {
    std::int32_t loc = 0;
    DEFINE(idb, CharArg(name), nvmax, 0, 2, 2, 0, loc);
    return loc;
  }
};

TEST_F(DatabasesTest, LowerCaseNamesAreUpperCasedAndFileZeroed) {
  Chars fname("t3.dat");
  Chars status("new");
  DBOPEN(1, fname, status);
  EXPECT_EQ(fname.view(), "T3.DAT");
  EXPECT_EQ(status.view(), "NEW");
  EXPECT_EQ(std::string(NAMCOM.DBNAME[1], 60), "T3.DAT" + std::string(54, ' '));
  // The 1024 bytes are records 1 and 2 of 512 bytes, both written from a zeroed RBUF. The real
  // header is written only when the database closes.
  EXPECT_EQ(file_bytes("T3.DAT"), std::string(1024, '\0'));
  EXPECT_EQ(NDIR(), 0);
  EXPECT_EQ(CTL.SORTED, 0);
}

// A status other than NEW or OLD is decided by whether the file exists, and the answer is written
// back into the caller's fixed-length text. Seven characters give "OLD" and four blanks, while two
// characters cut it to "OL". The cut does no harm, since DBOPEN has made its choice before
// assigning the text.
TEST_F(DatabasesTest, OtherStatusSettledByTheFile) {
  struct Row {
    int line;
    std::string status;
    bool file_exists;
    std::string after;
  } rows[] = {
      {__LINE__, "unknown", true, "OLD    "}, {__LINE__, "unknown", false, "NEW    "},
      {__LINE__, "XYZ", true, "OLD"},         {__LINE__, "XYZ", false, "NEW"},
      {__LINE__, "ab", true, "OL"},           {__LINE__, "ab", false, "NE"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    // The previous row leaves its file behind, so each row starts by removing it.
    std::remove("S.DAT");
    if (r.file_exists) {
      open(1, "S.DAT");
      define(1, "KEPT", 1);
      close(1);
    }
    std::string status = r.status;
    std::string name = "S.DAT";
    DBOPEN(1, CharArg(name), CharArg(status));
    EXPECT_EQ(status, r.after);
    std::string kept = "KEPT";
    // Finding KEPT proves that the old directory was loaded and the file was not started afresh.
    EXPECT_EQ(FINDAR(1, CharArg(kept)) != 0, r.file_exists);
    close(1);
  }
}

// A NEW opening creates the file if needed but does not truncate it: just records 1 and 2 are
// overwritten.
TEST_F(DatabasesTest, NewOverAnExistingFileKeepsItsLaterRecords) {
  std::string old(10 * 512, '\x5a');
  write_file("R.DAT", old);
  open(1, "R.DAT");
  std::string f = file_bytes("R.DAT");
  ASSERT_EQ(f.size(), old.size());
  EXPECT_EQ(f.substr(0, 1024), std::string(1024, '\0'));
  EXPECT_EQ(f.substr(1024), old.substr(1024));
  close(1);
  f = file_bytes("R.DAT");
  // With no arrays the next free record is still 2, so the close puts the directory in record 3
  // and names it in header word 1.
  EXPECT_EQ(file_word(f, 1, 1), 3);
  EXPECT_EQ(f.substr(3 * 512), old.substr(3 * 512));  // records 4 to 10 untouched
}

// DBOPEN checks the number's range first, then that database 1 is open, and touches no file before
// both hold. That is why X.DAT must not appear in any row.
TEST_F(DatabasesTest, OrderAndRangeErrors) {
  struct Row {
    int line;
    std::int32_t idb;
    bool open_master_first;
    std::string routine;
    int msgno;
  } rows[] = {
      {__LINE__, 2, false, "DBOPEN", 17},
      {__LINE__, 0, false, "DBOPEN", 16},
      {__LINE__, 6, true, "DBOPEN", 16},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    restart();
    if (r.open_master_first) open(1, "M.DAT");
    EXPECT_EQ(expect_stop([&] { open(r.idb, "X.DAT"); }), 0);
    // A number in range that was never opened has a name of 60 NUL characters, not blanks. A
    // number out of range has no name to print.
    std::string dbname = r.idb >= 1 && r.idb <= 5 ? std::string(60, '\0') : "";
    EXPECT_EQ(console.out, report_bytes(r.routine, r.idb, dbname, message_line(r.msgno)));
    EXPECT_FALSE(file_exists("X.DAT"));
  }
}

TEST_F(DatabasesTest, CloseOutOfRange) {
  open(1, "M.DAT");
  EXPECT_EQ(expect_stop([&] { close(0); }), 0);
  EXPECT_EQ(console.out, report_bytes("DBCLOS", 0, "", message_line(16)));
  EXPECT_TRUE(file_exists("M.DAT"));  // closed by the report, kept
  // Header word 1 is 0 until a close, so the 3 shows that the error report really wrote the
  // directory of database 1.
  EXPECT_EQ(file_word(file_bytes("M.DAT"), 1, 1), 3);
}

// DBOPEN returns for an open number before it upper-cases its arguments and before MEMINI, so both
// texts keep their lower case and array A is still found.
TEST_F(DatabasesTest, SecondOpenOfAnOpenDatabaseChangesNothing) {
  open(1, "M.DAT");
  define(1, "A", 0);
  std::string other = "other.dat", status = "new";
  DBOPEN(1, CharArg(other), CharArg(status));
  EXPECT_EQ(other, "other.dat");
  EXPECT_EQ(status, "new");
  std::string a = "A";
  EXPECT_NE(FINDAR(1, CharArg(a)), 0);
  EXPECT_FALSE(file_exists("other.dat"));
  EXPECT_FALSE(file_exists("OTHER.DAT"));
}

// DBCLOS of database 1 closes the others too, with the same option, after database 1 itself. The
// header and directory are written even for a file that is about to be deleted, which is why four
// writes are expected.
TEST_F(DatabasesTest, CloseMasterWithLowerCaseDeleteClosesEveryDatabase) {
  open(1, "ONE.DAT");
  open(3, "THREE.DAT");
  define(3, "T", 1);
  RecordingFileSystem fs;
  set_file_system(&fs);
  std::string opt = "delete";
  DBCLOS(1, CharArg(opt));
  // Back to the ordinary file system while `fs` is still alive, since the file layer keeps a bare
  // pointer to it.
  set_file_system(nullptr);
  EXPECT_EQ(opt, "DELETE");
  EXPECT_FALSE(file_exists("ONE.DAT"));
  EXPECT_FALSE(file_exists("THREE.DAT"));
  // Database 1's header and directory, then database 3's.
  EXPECT_EQ(fs.transfers,
            (std::vector<std::pair<char, int>>{{'W', 1}, {'W', 3}, {'W', 1}, {'W', 3}}));
  EXPECT_EQ(CTL.IOPEN[1] + CTL.IOPEN[3], 0);
  EXPECT_EQ(NDIR(), 0);
}

// The option has to equal DELETE as a whole: neither a shortened nor a lengthened form deletes the
// file.
TEST_F(DatabasesTest, CloseOptionsOtherThanDeleteKeepTheFile) {
  for (std::string opt : {"DEL", "DELETED", "SAVE", ""}) {
    SCOPED_TRACE(opt);
    open(1, "K.DAT");
    close(1, opt);
    EXPECT_TRUE(file_exists("K.DAT"));
  }
}

TEST_F(DatabasesTest, CloseOfOneDatabaseLeavesTheOthers) {
  open(1, "ONE.DAT");
  open(2, "TWO.DAT");
  define(1, "A", 1);
  define(2, "B", 1);
  close(2);
  EXPECT_EQ(CTL.IOPEN[1], 1);
  // Header word 4 is the number of entries, here the single array B.
  EXPECT_EQ(file_word(file_bytes("TWO.DAT"), 1, 4), 1);
  EXPECT_EQ(file_word(file_bytes("ONE.DAT"), 1, 1), 0);  // not yet closed
  std::string a = "A", b = "B";
  EXPECT_NE(FINDAR(1, CharArg(a)), 0);
  EXPECT_EQ(FINDAR(2, CharArg(b)), 0);  // a closed database leaves the directory
  EXPECT_EQ(console.out, "");
  // Reopening gives each array once.
  open(2, "TWO.DAT", "OLD");
  EXPECT_NE(FINDAR(2, CharArg(b)), 0);
  // A of database 1 and B of database 2. A count of 3 would mean that B's old entry had stayed
  // behind at the close.
  EXPECT_EQ(NDIR(), 2);
}

// DBCLOS upper-cases its option whether or not the database is open, but writes records only for
// an open one.
TEST_F(DatabasesTest, ClosingNeverOpenedOrTwiceWritesNothing) {
  open(1, "ONE.DAT");
  RecordingFileSystem fs;
  set_file_system(&fs);
  std::string opt = "delete";
  DBCLOS(3, CharArg(opt));
  EXPECT_EQ(opt, "DELETE");
  EXPECT_TRUE(fs.transfers.empty());
  close(1);
  fs.transfers.clear();
  close(1);
  EXPECT_TRUE(fs.transfers.empty());
  set_file_system(nullptr);
}

// No DBOPEN has run here, so MEMINI has not either, and the report must cope with a database name
// of 60 NUL characters.
TEST_F(DatabasesTest, ReportBeforeFirstOpenWritesNoFile) {
  std::int32_t loc;
  std::string a = "A";
  EXPECT_EQ(expect_stop([&] { DEFINE(1, CharArg(a), 0, 0, 1, 1, 0, loc); }), 0);
  EXPECT_EQ(console.out, report_bytes("DEFINE", 1, std::string(60, '\0'), message_line(11, "A")));
}

// The name in the message is upper case because DBOPEN converts it before trying the file.
// Database 1 is closed after the message and before the stop.
TEST_F(DatabasesTest, OldOpenOfMissingFileClosesTheOpenDatabasesAndStops) {
  open(1, "DB2.DAT");
  define(1, "TS2", 6);
  std::string name = "db1.dat", status = "OLD";
  EXPECT_EQ(expect_stop([&] { DBOPEN(2, CharArg(name), CharArg(status)); }), 0);
  EXPECT_EQ(console.out, "DATABASE FILE DB1.DAT NOT FOUND\r\nStop - Program terminated.\r\n\r\n");
  std::string f = file_bytes("DB2.DAT");
  EXPECT_EQ(file_word(f, 1, 4), 1);  // database 1 was closed, its directory written
  EXPECT_EQ(CTL.IOPEN[1], 0);
}

// The file still has the zero header from its creation. Directory record 0 passes the header check
// on purpose, and RDDIR then fails on reading record 0, so the run ends as a failed READ with code
// 1 and not as a refused file with code 0.
TEST_F(DatabasesTest, NeverClosedFileEndsAtTheReadOfRecordZero) {
  open(1, "NC.DAT");
  restart();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { open(1, "NC.DAT", "OLD"); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("READ"), std::string::npos) << err;
  EXPECT_NE(err.find("unit 11"), std::string::npos) << err;
}

// The file opens, and the first header write fails. The system's error text goes to standard error
// and the console stays empty.
TEST_F(DatabasesTest, DiskFaultEndsWithExitCodeOne) {
  RecordingFileSystem fs;
  fs.fail_writes = true;
  set_file_system(&fs);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { open(1, "F.DAT"); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  set_file_system(nullptr);
  EXPECT_NE(err.find("WRITE"), std::string::npos) << err;
  EXPECT_NE(err.find("No space left"), std::string::npos) << err;
  EXPECT_EQ(console.out, "");
}

// O_CREAT makes a file but not the folders above it, so the open itself fails.
TEST_F(DatabasesTest, UncreatableFileEndsWithExitCodeOne) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { open(1, "no/such/folder/F.DAT"); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("OPEN"), std::string::npos) << err;
}

// Damaged files: each breaks one limit of the data model; each is refused as
// a file that cannot be opened, before any of its entries is used.
TEST_F(DatabasesTest, DamagedFilesAreRefused) {
  // A good file: one array with 3 versions, closed.
  open(1, "GOOD.DAT");
  std::int32_t loc;
  Chars g("G");
  DEFINE(1, g, 3, 0, 2, 3, 0, loc);  // INT 2 by 3: 6 words a version
  close(1);
  const std::string good = file_bytes("GOOD.DAT");
  // Header, one record of array area and one directory record: 3 versions of 6 words take 18 of
  // the 128 words in record 2.
  ASSERT_EQ(good.size(), 3u * 512);
  // Returns a copy of the good file with one word replaced. Records and words count from 1, and
  // record 3 holds the single directory entry.
  auto with_word = [&](int rec, int word, std::int32_t v) {
    std::string f = good;
    dbfile::encode_word(reinterpret_cast<unsigned char*>(f.data()) + (rec - 1) * 512 + (word - 1) * 4, v);
    return f;
  };
  // Each reason names the first check to fail. Nine entries need 144 words, so a directory record
  // 4 is sought and missing. Room for 4 versions makes the area end at 129 + 24 = 153, past the
  // next free word at 147. The dimension of 1073741824 needs at least 2147483648 words, more than
  // a 32-bit word holds, and must still show up as an NSIZE mismatch.
  struct Row {
    int line;
    std::string bytes;
    std::string reason;
  } rows[] = {
      {__LINE__, with_word(1, 4, -1), "header word 4"},
      {__LINE__, with_word(1, 5, 1), "header word 5"},
      {__LINE__, with_word(1, 6, 0), "header word 6"},
      {__LINE__, with_word(1, 6, 129), "header word 6"},
      {__LINE__, with_word(1, 1, 7), "header word 1"},
      {__LINE__, with_word(1, 4, 9), "ends before directory record 4"},
      {__LINE__, with_word(3, 6, 3), "NT is 3"},
      {__LINE__, with_word(3, 9, -1), "MS is -1"},
      {__LINE__, with_word(3, 7, 0), "dimension"},
      {__LINE__, with_word(3, 9, 1), "not square"},
      {__LINE__, with_word(3, 10, 0), "NVMAX is 0"},
      {__LINE__, with_word(3, 11, 4), "NVW is 4"},
      {__LINE__, with_word(3, 15, 5), "NSIZE is 5"},
      {__LINE__, with_word(3, 14, 1), "LOC is 1"},
      {__LINE__, with_word(3, 13, 0), "starts outside"},
      {__LINE__, with_word(3, 10, 4), "runs past"},
      {__LINE__, with_word(3, 7, 0x40000000), "NSIZE"},
      {__LINE__, good.substr(0, 1000), "ends before directory record 3"},
      {__LINE__, good.substr(0, 100), "no header record"},
      {__LINE__, "", "no header record"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    restart();
    open(1, "M.DAT");
    define(1, "MINE", 1);
    write_file("BAD.DAT", r.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { open(2, "BAD.DAT", "OLD"); }), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("BAD.DAT"), std::string::npos) << err;
    EXPECT_NE(err.find(r.reason), std::string::npos) << err;
    EXPECT_EQ(console.out, "DATABASE FILE BAD.DAT NOT FOUND\r\nStop - Program terminated.\r\n\r\n");
    // The refused database is disconnected without ever being marked open, so closing the other
    // databases writes nothing to it.
    EXPECT_EQ(file_bytes("BAD.DAT"), r.bytes);  // never written
    EXPECT_EQ(file_word(file_bytes("M.DAT"), 1, 4), 1);  // the master was closed
  }
}

}  // namespace
}  // namespace kov
