#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/file_format.h"
#include "arraystore/testing/memory_file_system.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::MemoryFileSystem;
using testing::message_line;
using testing::RecordingFileSystem;
using testing::report_bytes;
using testing::StoreTest;

class DatabasesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
  }
  void open(std::int32_t idb, std::string name, std::string status = "NEW") {
    DBOPEN(idb, CharArg(name), CharArg(status));
  }
  void close(std::int32_t idb, std::string opt = "SAVE") { DBCLOS(idb, CharArg(opt)); }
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
  EXPECT_EQ(file_bytes("T3.DAT"), std::string(1024, '\0'));
  EXPECT_EQ(NDIR(), 0);
  EXPECT_EQ(CTL.SORTED, 0);
}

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
    EXPECT_EQ(FINDAR(1, CharArg(kept)) != 0, r.file_exists);
    close(1);
  }
}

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
  EXPECT_EQ(file_word(f, 1, 1), 3);
  EXPECT_EQ(f.substr(3 * 512), old.substr(3 * 512));  // records 4 to 10 untouched
}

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
  EXPECT_EQ(file_word(file_bytes("M.DAT"), 1, 1), 3);
}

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

TEST_F(DatabasesTest, CloseMasterWithLowerCaseDeleteClosesEveryDatabase) {
  open(1, "ONE.DAT");
  open(3, "THREE.DAT");
  define(3, "T", 1);
  RecordingFileSystem fs;
  set_file_system(&fs);
  std::string opt = "delete";
  DBCLOS(1, CharArg(opt));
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
  EXPECT_EQ(file_word(file_bytes("TWO.DAT"), 1, 4), 1);
  EXPECT_EQ(file_word(file_bytes("ONE.DAT"), 1, 1), 0);  // not yet closed
  std::string a = "A", b = "B";
  EXPECT_NE(FINDAR(1, CharArg(a)), 0);
  EXPECT_EQ(FINDAR(2, CharArg(b)), 0);  // a closed database leaves the directory
  EXPECT_EQ(console.out, "");
  // Reopening gives each array once.
  open(2, "TWO.DAT", "OLD");
  EXPECT_NE(FINDAR(2, CharArg(b)), 0);
  EXPECT_EQ(NDIR(), 2);
}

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

TEST_F(DatabasesTest, ReportBeforeFirstOpenWritesNoFile) {
  std::int32_t loc;
  std::string a = "A";
  EXPECT_EQ(expect_stop([&] { DEFINE(1, CharArg(a), 0, 0, 1, 1, 0, loc); }), 0);
  EXPECT_EQ(console.out, report_bytes("DEFINE", 1, std::string(60, '\0'), message_line(11, "A")));
}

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

// A file that is there but cannot be opened "OLD" gives the stop of a
// missing one, with its reason on standard error. A name that leads to no
// file (nothing of that name, or a path through a file) stays silent.
TEST_F(DatabasesTest, OldOpenOfAnUnusableFileSaysWhy) {
  ASSERT_EQ(::mkdir("FOLDER.DAT", 0777), 0);
  write_file("FILE.DAT", std::string(1024, '\0'));
  struct Row {
    int line;
    bool refusing;
    std::string name;
    std::string err;
  } rows[] = {
      {__LINE__, false, "folder.dat", "KOV: database file FOLDER.DAT cannot be used: Is a directory\n"},
      {__LINE__, true, "file.dat", "KOV: database file FILE.DAT cannot be used: Permission denied\n"},
      {__LINE__, false, "none.dat", ""},
      {__LINE__, false, "file.dat/x.dat", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    restart();
    testing::RefusingFileSystem fs;
    if (r.refusing) set_file_system(&fs);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { open(1, r.name, "OLD"); }), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.err);
    set_file_system(nullptr);
    std::string upper = r.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(console.out, "DATABASE FILE " + upper + " NOT FOUND\r\nStop - Program terminated.\r\n\r\n");
    EXPECT_EQ(CTL.IOPEN[1], 0);
  }
  EXPECT_EQ(file_bytes("FILE.DAT"), std::string(1024, '\0'));
}

TEST_F(DatabasesTest, NeverClosedFileEndsAtTheReadOfRecordZero) {
  open(1, "NC.DAT");
  restart();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { open(1, "NC.DAT", "OLD"); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("READ"), std::string::npos) << err;
  EXPECT_NE(err.find("unit 11"), std::string::npos) << err;
}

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

TEST_F(DatabasesTest, UncreatableFileEndsWithExitCodeOne) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { open(1, "no/such/folder/F.DAT"); }), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("OPEN"), std::string::npos) << err;
}

// A copy of `bytes` with word w of record r set to v, for each {r, w, v}.
struct WordEdit {
  int record, word;
  std::int32_t value;
};
std::string with_words(std::string bytes, std::initializer_list<WordEdit> edits) {
  for (const WordEdit& e : edits) {
    const std::size_t at = static_cast<std::size_t>(e.record - 1) * 512 + static_cast<std::size_t>(e.word - 1) * 4;
    dbfile::encode_word(reinterpret_cast<unsigned char*>(bytes.data()) + at, e.value);
  }
  return bytes;
}

class DamagedFilesTest : public DatabasesTest {
 protected:
  // Opens `bytes` "OLD" as database 2 beside a master that holds one array,
  // and expects the refusal: the not-found line and the stop, one line on
  // standard error naming the file and `reason`, the file never written,
  // the master closed, and database 2's slot and entries as before. The
  // working memory has `maxmem` words.
  void expect_refused(const std::string& bytes, const std::string& reason, std::int32_t maxmem = 30000) {
    restart();
    MAXMEM = maxmem;
    open(1, "M.DAT");
    define(1, "MINE", 1);
    write_file("BAD.DAT", bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { open(2, "BAD.DAT", "OLD"); }), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("BAD.DAT"), std::string::npos) << err;
    EXPECT_NE(err.find(reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(console.out, "DATABASE FILE BAD.DAT NOT FOUND\r\nStop - Program terminated.\r\n\r\n");
    EXPECT_EQ(file_bytes("BAD.DAT"), bytes);  // never written
    EXPECT_EQ(file_word(file_bytes("M.DAT"), 1, 4), 1);  // the master was closed
    EXPECT_EQ(CTL.IOPEN[2], 0);
    EXPECT_EQ((std::vector<std::int32_t>{CTL.NARR[2], CTL.IRECN[2], CTL.IOFFN[2], CTL.DTCREA[2][0]}),
              (std::vector<std::int32_t>{0, 2, 1, 0}));
    EXPECT_EQ(NDIR(), 0);
  }
};

// Damaged files: each breaks one limit of the data model; each is refused as
// a file that cannot be opened, before any of its entries is used.
TEST_F(DamagedFilesTest, DamagedFilesAreRefused) {
  // A good file: one array with 3 versions, closed.
  open(1, "GOOD.DAT");
  std::int32_t loc;
  Chars g("G");
  DEFINE(1, g, 3, 0, 2, 3, 0, loc);  // INT 2 by 3: 6 words a version
  close(1);
  const std::string good = file_bytes("GOOD.DAT");
  ASSERT_EQ(good.size(), 3u * 512);
  auto with_word = [&](int rec, int word, std::int32_t v) { return with_words(good, {{rec, word, v}}); };
  constexpr std::int32_t kMax = INT32_MAX;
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
      {__LINE__, with_word(3, 2, 0xFA47), "name word 1 is 64071"},
      {__LINE__, with_word(3, 3, -1), "name word 2 is -1"},
      {__LINE__, with_word(3, 5, 256), "name word 4 is 256"},
      {__LINE__, with_word(3, 2, 'g'), "name word 1 is 103"},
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
      // Sizes past the 4-byte range: the shape's own (CMPX 2147483647 by
      // 2147483647, whose wrapped size is 4), and an area of 2 * 2^30 words.
      {__LINE__, with_words(good, {{3, 6, 2}, {3, 7, kMax}, {3, 8, kMax}, {3, 15, 4}}),
       "NSIZE is 4, the shape needs more than 2147483647"},
      {__LINE__, with_words(good, {{3, 7, 0x40000000}, {3, 8, 1}, {3, 10, 2}, {3, 15, 0x40000000}}),
       "its area of 2147483648 words passes the 4-byte range"},
      // A directory from the largest record number on holds at most 7 entries.
      {__LINE__, with_words(good, {{1, 1, kMax}, {1, 5, kMax - 1}, {1, 4, 8}}),
       "the directory of 8 entries from record 2147483647 runs past record 2147483647"},
      {__LINE__, with_words(good, {{1, 1, kMax}, {1, 5, kMax - 1}, {1, 4, 9}}),
       "the directory of 9 entries from record 2147483647 runs past"},
      {__LINE__, with_words(good, {{1, 1, kMax}, {1, 5, kMax - 1}, {1, 4, 7}}),
       "ends before directory record 2147483647"},
      {__LINE__, good.substr(0, 1000), "ends before directory record 3"},
      {__LINE__, good.substr(0, 100), "no header record"},
      {__LINE__, "", "no header record"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    expect_refused(r.bytes, r.reason);
  }
}

// Entries that collide: the store never writes two entries of one name nor
// two areas that share a word, so such a file is refused like a damaged one.
TEST_F(DamagedFilesTest, CollidingEntriesAreRefused) {
  // G: 18 words from (2, 1); H: 2 words from (2, 19); K: 4 words from (2, 21).
  // The newest entry comes first: entry 1 is K, 2 is H, 3 is G.
  open(1, "GOOD.DAT");
  std::int32_t loc;
  Chars g("G"), h("H"), k("K");
  DEFINE(1, g, 3, 0, 2, 3, 0, loc);
  DEFINE(1, h, 2, 0, 1, 1, 0, loc);
  DEFINE(1, k, 1, 0, 4, 1, 0, loc);
  close(1);
  const std::string good = file_bytes("GOOD.DAT");
  ASSERT_EQ(file_word(good, 3, 2), 'K');
  ASSERT_EQ(file_word(good, 3, 33 + 12), 1);  // G's IOFF
  // Areas that meet without a shared word are the good file itself.
  open(1, "GOOD.DAT", "OLD");
  EXPECT_EQ(NDIR(), 3);
  close(1);
  ASSERT_EQ(file_bytes("GOOD.DAT").substr(512), good.substr(512));

  const int name1 = 2, ioff1 = 13, ioff2 = 16 + 13, irec3 = 32 + 12, ioff3 = 32 + 13;
  struct Row {
    int line;
    std::string bytes;
    std::string reason;
  } rows[] = {
      {__LINE__, with_words(good, {{3, name1, 'G'}}), "directory entries 1 and 3 have one name"},
      {__LINE__, with_words(good, {{3, name1, 'H'}}), "directory entries 1 and 2 have one name"},
      {__LINE__, with_words(good, {{3, ioff1, 18}}), "the areas of directory entries 1 and 3 overlap"},
      {__LINE__, with_words(good, {{3, ioff2, 1}}), "the areas of directory entries 2 and 3 overlap"},
      {__LINE__, with_words(good, {{3, ioff1, 20}}), "the areas of directory entries 1 and 2 overlap"},
      // G moved behind K, K's last word shared.
      {__LINE__, with_words(good, {{3, irec3, 2}, {3, ioff3, 24}, {1, 6, 42}}),
       "the areas of directory entries 1 and 3 overlap"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    expect_refused(r.bytes, r.reason);
  }
}

// Among many entries a collision is found however far apart the two stand.
TEST_F(DamagedFilesTest, CollisionAmongManyEntries) {
  constexpr int kArrays = 2000;
  MAXMEM = 50000;
  open(1, "MANY.DAT");
  for (int i = 0; i < kArrays; ++i) {
    const char name[] = {'N', static_cast<char>('A' + i / 676), static_cast<char>('A' + i / 26 % 26),
                         static_cast<char>('A' + i % 26), '\0'};
    define(1, name, 1);
  }
  close(1);
  const std::string good = file_bytes("MANY.DAT");
  // The last entry stands in words 113 to 128 of the last full directory
  // record; it takes the name of entry 1, in words 2 to 5 of the first.
  const int dirrec = file_word(good, 1, 1), last = dirrec + kArrays / 8 - 1;
  std::string twin = good;
  for (int w = 2; w <= 5; ++w) twin = with_words(twin, {{last, 112 + w, file_word(good, dirrec, w)}});
  ASSERT_NE(twin, good);
  expect_refused(twin, "directory entries 1 and 2000 have one name", 50000);
}

// Memory-only arrays may be defined in a database before it opens; its
// count must take them in, so that the file's header matches its directory.
TEST_F(DatabasesTest, CountsTakeInArraysDefinedBeforeTheOpening) {
  open(1, "M.DAT");
  define(2, "X", 0);
  EXPECT_EQ(CTL.NARR[2], 1);
  open(2, "D2.DAT");
  EXPECT_EQ(CTL.NARR[2], 1);
  define(2, "Y", 3);
  EXPECT_EQ(CTL.NARR[2], 2);
  close(2);
  EXPECT_EQ(CTL.NARR[2], 0);  // X and Y left the directory with the close
  const std::string f = file_bytes("D2.DAT");
  EXPECT_EQ(file_word(f, 1, 4), 1);
  EXPECT_EQ(file_word(f, file_word(f, 1, 1), 2), 'Y');

  define(2, "Z", 0);
  open(2, "D2.DAT", "OLD");
  EXPECT_EQ(CTL.NARR[2], 2);  // Y from the file, Z from before
  std::string y = "Y";
  std::int32_t nt, nr, nc, ms, loc;
  LOCATE(2, CharArg(y), nt, nr, nc, ms, loc);
  EXPECT_EQ(loc, -3);
  close(2);
  EXPECT_EQ(file_word(file_bytes("D2.DAT"), 1, 4), 1);

  // Released before the close: the count goes back to 0, not below.
  define(3, "X", 0);
  open(3, "D3.DAT");
  std::string x = "X";
  DELETE(3, CharArg(x));
  EXPECT_EQ(CTL.NARR[3], 0);
  close(3);
  EXPECT_EQ(file_word(file_bytes("D3.DAT"), 1, 4), 0);

  // Opening the master again empties the directory, and every count with it.
  define(4, "W", 0);
  EXPECT_EQ(CTL.NARR[4], 1);
  close(1);
  open(1, "M.DAT", "OLD");
  EXPECT_EQ(NDIR(), 0);
  EXPECT_EQ(CTL.NARR[4], 0);
}

// A file holding the name of an array defined before the opening would give
// one array two entries: error 6 under DBOPEN, before anything changes.
TEST_F(DatabasesTest, OldFileWithANameAlreadyDefined) {
  open(1, "M.DAT");
  open(2, "D2.DAT");
  define(2, "A", 1);
  define(2, "Y", 3);
  close(2);
  const std::string file = file_bytes("D2.DAT");
  restart();
  open(1, "M.DAT");
  define(2, "B", 0);
  std::int32_t loc = define(2, "Y", 0);
  define(1, "KEEP", 1);  // above them, so that the report's closing moves neither
  console.out.clear();
  EXPECT_EQ(expect_stop([&] { open(2, "D2.DAT", "OLD"); }), 0);
  EXPECT_EQ(console.out, report_bytes("DBOPEN", 2, std::string(60, '\0'), message_line(6, "Y   ")));
  EXPECT_EQ(file_bytes("D2.DAT"), file);
  EXPECT_EQ(file_word(file_bytes("M.DAT"), 1, 4), 1);  // the report closed the master
  // Database 2 as before: not open, its two memory-only arrays alone.
  EXPECT_EQ(CTL.IOPEN[2], 0);
  EXPECT_EQ(CTL.NARR[2], 2);
  EXPECT_EQ(CTL.IRECN[2], 2);
  EXPECT_EQ(NDIR(), 2);
  std::string y = "Y";
  const std::int32_t e = FINDAR(2, CharArg(y));
  ASSERT_NE(e, 0);
  EXPECT_EQ(IW(e + E_NVMAX), 0);
  EXPECT_EQ(IW(e + E_LOC), loc);
}

// A database whose directory stands at the largest record number, in a
// sparse file: reservations are refused (error 11) once the directory would
// need a record past it, and the close writes it there.
// The files are kept in memory: the sparse file's length is a terabyte,
// more than some file systems or file-size limits allow.
TEST_F(DatabasesTest, DirectoryAtTheLargestRecordNumber) {
  constexpr std::int32_t kMax = INT32_MAX;
  MemoryFileSystem memory;
  // Back to program start with the files kept; the open units are closed
  // through the memory file system, which holds them.
  auto restart_in_memory = [&] {
    reset_database_units();
    restart();
    set_file_system(&memory);
  };
  restart_in_memory();
  open(1, "M.DAT");
  open(2, "G.DAT");
  define(2, "G", 1);
  close(2);
  const std::string good = memory.contents("G.DAT");
  ASSERT_EQ(good.size(), 3u * 512);
  auto first_record = [&](const char* name) {
    std::string head(512, '\0');
    const int fd = memory.open(name, O_RDONLY, 0);
    EXPECT_EQ(memory.pread(fd, head.data(), 512, 0), 512);
    memory.close(fd);
    return head;
  };
  auto make_sparse = [&] {
    // The good file's header pointing at record kMax, record 2, and the
    // directory record at kMax; the records between are a hole.
    std::string header = with_words(good.substr(0, 512), {{1, 1, kMax}, {1, 5, kMax - 1}, {1, 6, 1}});
    memory.put("SPARSE.DAT", header + good.substr(512, 512));
    ASSERT_TRUE(memory.put_at("SPARSE.DAT", std::uint64_t{kMax - 1} * 512, good.substr(2 * 512, 512)));
  };
  struct Row {
    int line;
    int small;               // one-word arrays reserved first
    std::int32_t nr;         // then an INT nr by 1 array with one version
    bool refused;
    std::int32_t ioffn;      // the next free word after the accepted ones
  } rows[] = {
      {__LINE__, 6, 1, true, 7},      // its entry would be the 8th: two records from kMax
      {__LINE__, 5, 1, false, 7},     // the 7th entry still fits record kMax
      {__LINE__, 0, 128, true, 1},    // the next free word would move into record kMax
      {__LINE__, 0, 127, false, 128},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    restart_in_memory();
    open(1, "M.DAT");
    make_sparse();
    open(2, "SPARSE.DAT", "OLD");
    EXPECT_EQ(CTL.NARR[2], 1);
    for (int i = 0; i < r.small; ++i) {
      std::string name(1, static_cast<char>('H' + i));
      std::int32_t loc;
      DEFINE(2, CharArg(name), 1, 0, 1, 1, 0, loc);
    }
    std::string last = "LAST";
    std::int32_t loc;
    if (r.refused) {
      console.out.clear();
      EXPECT_EQ(expect_stop([&] { DEFINE(2, CharArg(last), 1, 0, r.nr, 1, 0, loc); }), 0);
      EXPECT_EQ(console.out, report_bytes("DEFINE", 2, "SPARSE.DAT", message_line(11, "LAST")));
    } else {
      DEFINE(2, CharArg(last), 1, 0, r.nr, 1, 0, loc);
      close(1);
    }
    const std::int32_t entries = 1 + r.small + (r.refused ? 0 : 1);
    const std::string head = first_record("SPARSE.DAT");
    EXPECT_EQ((std::vector<std::int32_t>{file_word(head, 1, 1), file_word(head, 1, 4),
                                         file_word(head, 1, 5), file_word(head, 1, 6)}),
              (std::vector<std::int32_t>{kMax, entries, kMax - 1, r.ioffn}));
    // The file ends with the directory record at kMax and opens again.
    restart_in_memory();
    open(1, "M.DAT");
    open(2, "SPARSE.DAT", "OLD");
    EXPECT_EQ(CTL.NARR[2], entries);
    EXPECT_NE(FINDAR(2, CharArg(last)) != 0, r.refused);
  }
  reset_database_units();
  // Nothing reached the disk.
  EXPECT_FALSE(file_exists("M.DAT"));
  EXPECT_FALSE(file_exists("SPARSE.DAT"));
}

// A database file that cannot be created or opened ends the program with its
// cause, as the text file unit tells it.
TEST_F(DatabasesTest, OpenFailureNamesItsCause) {
  ::mkdir("FOLDER.DAT", 0777);
  struct Row {
    int line;
    bool refusing;
    std::string name;
    std::string message;
  } rows[] = {
      {__LINE__, true, "t3.dat", "KOV: OPEN on unit 11 failed: T3.DAT: Permission denied\n"},
      {__LINE__, false, "no/such/folder/F.DAT",
       "KOV: OPEN on unit 11 failed: NO/SUCH/FOLDER/F.DAT: No such file or directory\n"},
      {__LINE__, false, "folder.dat", "KOV: OPEN on unit 11 failed: FOLDER.DAT: Is a directory\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    restart();
    testing::RefusingFileSystem fs;
    if (r.refusing) set_file_system(&fs);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { open(1, r.name); }), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.message);
    set_file_system(nullptr);
    EXPECT_EQ(console.out, "");
  }
}

}  // namespace
}  // namespace kov
