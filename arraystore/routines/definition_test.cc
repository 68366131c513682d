#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <utility>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/routines/definition.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::message_line;
using testing::report_bytes;
using testing::StoreTest;

class DefinitionTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
    Chars name("D.DAT");
    Chars status("NEW");
    DBOPEN(1, name, status);
  }
  std::int32_t define(std::string name, std::int32_t nvmax, std::int32_t nt, std::int32_t nr,
                      std::int32_t nc, std::int32_t ms, std::int32_t idb = 1) {
    std::int32_t loc = -99;
    DEFINE(idb, CharArg(name), nvmax, nt, nr, nc, ms, loc);
    return loc;
  }
  std::string dbname() const { return "D.DAT"; }
};

TEST_F(DefinitionTest, SizeOfOneVersion) {
  struct Row {
    int line;
    std::int32_t nt, nr, nc, ms, nsize;
  } rows[] = {
      {__LINE__, 0, 5, 5, 1, 15},  {__LINE__, 1, 10, 10, 2, 20}, {__LINE__, 2, 7, 6, 0, 168},
      {__LINE__, 1, 3, 3, 0, 18},  {__LINE__, 0, 100, 1, 0, 100}, {__LINE__, 2, 3, 3, 1, 24},
      {__LINE__, 0, 3, 3, 7, 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(ARSIZE(r.nr, r.nc, r.nt, r.ms), r.nsize);
  }
  EXPECT_EQ(ARSIZE(100000, 100000, 2, 0), INT32_MAX);  // no wrap-around
}

TEST_F(DefinitionTest, EntryWordsAndUpperCasedName) {
  std::string name = "bcde";
  std::int32_t loc;
  DEFINE(1, CharArg(name), 6, 0, 5, 5, 1, loc);
  EXPECT_EQ(name, "BCDE");
  EXPECT_EQ(loc, 1);
  EXPECT_EQ(CTL.TOP, 30000 - 15);
  const std::int32_t want[] = {1, 'B', 'C', 'D', 'E', 0, 5, 5, 1, 6, 0, 2, 1, 1, 15, 0};
  for (int w = 0; w < 16; ++w) EXPECT_EQ(IW(CTL.TOP + w), want[w]) << w;
  EXPECT_EQ(CTL.IRECN[1], 2);
  EXPECT_EQ(CTL.IOFFN[1], 91);
  EXPECT_EQ(CTL.NEXT, 16);
  EXPECT_EQ(CTL.NARR[1], 1);
}

TEST_F(DefinitionTest, ExactFitAndOneWordMore) {
  // 30000 words: the data may use every free word that the entry leaves.
  EXPECT_EQ(define("FULL", 0, 0, 30000 - 16, 1, 0), 1);
  EXPECT_EQ(CTL.TOP, CTL.NEXT);
  restart(dbname());
  EXPECT_EQ(expect_stop([&] { define("OVER", 0, 0, 30000 - 15, 1, 0); }), 0);
  EXPECT_EQ(console.out, report_bytes("DEFINE", 1, dbname(), message_line(11, "OVER")));
}

TEST_F(DefinitionTest, ReservationEndingAtARecordEnd) {
  define("R128", 1, 0, 128, 1, 0);
  EXPECT_EQ(CTL.IRECN[1], 3);
  EXPECT_EQ(CTL.IOFFN[1], 1);
  std::string f = file_bytes("D.DAT");
  ASSERT_EQ(f.size(), 3u * 512);
  EXPECT_EQ(f.substr(1024), std::string(512, '\0'));
}

TEST_F(DefinitionTest, SecondArrayInTheSameRecordKeepsTheFirstOnesWords) {
  std::int32_t loc = define("ONE", 1, 0, 10, 1, 0);
  for (int i = 0; i < 10; ++i) IW(loc + i) = 100 + i;
  Chars one("ONE");
  SAVE(1, one, 1);
  testing::RecordingFileSystem fs;
  set_file_system(&fs);
  define("TWO", 2, 0, 100, 1, 0);  // 200 words from (2, 11) to (3, 83)
  set_file_system(nullptr);
  EXPECT_EQ(fs.transfers, (std::vector<std::pair<char, int>>{{'R', 2}, {'W', 2}, {'W', 3}}));
  std::string f = file_bytes("D.DAT");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(file_word(f, 2, 1 + i), 100 + i);
  EXPECT_EQ(CTL.IRECN[1], 3);
  EXPECT_EQ(CTL.IOFFN[1], 83);
  std::string two = "TWO";
  std::int32_t e = FINDAR(1, CharArg(two));
  EXPECT_EQ(IW(e + E_IREC), 2);
  EXPECT_EQ(IW(e + E_IOFF), 11);
}

TEST_F(DefinitionTest, MemoryOnlyArraysNeedNoFile) {
  testing::RecordingFileSystem fs;
  set_file_system(&fs);
  define("NEG", -3, 1, 2, 2, 0);
  define("ZERO", 0, 1, 2, 2, 0, 4);  // database 4 is not open: no file needed
  set_file_system(nullptr);
  EXPECT_TRUE(fs.transfers.empty());
  std::string neg = "NEG";
  std::int32_t e = FINDAR(1, CharArg(neg));
  EXPECT_EQ(IW(e + E_NVMAX), -3);
  EXPECT_EQ(IW(e + E_IREC), 0);
  EXPECT_EQ(IW(e + E_IOFF), 0);
  DELETE(1, CharArg(neg));
  EXPECT_EQ(FINDAR(1, CharArg(neg)), 0);
}

TEST_F(DefinitionTest, DefineErrorsInTheirOrder) {
  struct Row {
    int line;
    std::string name;
    std::int32_t idb, nvmax, nt, nr, nc, ms;
    int msgno;
    std::string shown;  // the name as the report shows it
    std::string after;  // the caller's variable afterwards
  } rows[] = {
      {__LINE__, "abc", 6, 0, 9, 0, 0, 9, 16, "abc", "abc"},
      {__LINE__, "abc", 1, 0, 3, 1, 1, 0, 1, "abc", "abc"},
      {__LINE__, "abc", 1, 0, 0, 1, 1, 3, 2, "abc", "abc"},
      {__LINE__, "abc", 1, 0, 0, 0, 1, 0, 3, "abc", "abc"},
      {__LINE__, "abc", 1, 0, 0, 1, 0, 0, 4, "abc", "abc"},
      {__LINE__, "abc", 1, 0, 0, 2, 3, 1, 5, "abc", "abc"},
      {__LINE__, "abc", 1, 0, 0, 2, 3, 2, 5, "abc", "abc"},
      {__LINE__, "exist", 1, 0, 0, 1, 1, 0, 6, "EXIST", "EXIST"},
      {__LINE__, "EXISTS", 1, 0, 0, 1, 1, 0, 6, "EXISTS", "EXISTS"},
      {__LINE__, "file", 3, 1, 0, 1, 1, 0, 15, "FILE", "FILE"},
      {__LINE__, "huge", 1, 0, 2, 46341, 46341, 0, 11, "HUGE", "HUGE"},
      {__LINE__, "many", 1, 0x7fffffff, 0, 2, 1, 0, 11, "MANY", "MANY"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    restart("D.DAT");
    define("EXIS", 0, 0, 1, 1, 0);
    console.out.clear();
    std::string var = r.name;
    std::int32_t loc = -5;
    EXPECT_EQ(expect_stop([&] { DEFINE(r.idb, CharArg(var), r.nvmax, r.nt, r.nr, r.nc, r.ms, loc); }), 0);
    EXPECT_EQ(var, r.after);
    std::string db = r.idb >= 1 && r.idb <= 5 ? (r.idb == 1 ? dbname() : std::string(60, '\0')) : "";
    EXPECT_EQ(console.out, report_bytes("DEFINE", r.idb, db, message_line(r.msgno, r.shown)));
  }
}

// The memory test comes before the test of a reservation's database, and
// neither error leaves a trace: no entry, no data words, no file area, no
// file beyond what the report's closing of database 1 writes.
TEST_F(DefinitionTest, MemoryTestBeforeTheReservationsDatabase) {
  struct Row {
    int line;
    bool master;         // database 1 opened "NEW" on D.DAT first
    std::int32_t fill;   // then words of a memory-only array in database 1
    bool ooc;            // out-of-core mode
    std::int32_t idb;
    std::string name;
    std::int32_t nvmax, nt, nr, nc, ms;
    int msgno;
  } rows[] = {
      {__LINE__, false, 0, false, 1, "AB", 3, 0, 7, 9, 0, 11},  // before any DBOPEN: TOP is 0
      {__LINE__, true, 0, false, 2, "X", 1, 0, 40000, 1, 0, 11},
      {__LINE__, true, 29984, true, 5, "X1", 2, 0, 1, 1, 0, 11},  // no free word
      {__LINE__, true, 0, false, 2, "X", 1, 0, 2, 2, 0, 15},
      // 40 free words: a file-only entry would be made, were database 5 open.
      {__LINE__, true, 30000 - 16 - 40, true, 5, "X1", 2, 0, 50, 1, 0, 15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    restart();
    for (const auto& f : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove(f.path());
    }
    if (r.master) {
      Chars name("D.DAT");
      Chars status("NEW");
      DBOPEN(1, name, status);
    }
    if (r.fill > 0) define("FILL", 0, 0, r.fill, 1, 0);
    Chars option(r.ooc ? "P" : "N");
    SETOOC(option);
    console.out.clear();

    EXPECT_EQ(expect_stop([&] { define(r.name, r.nvmax, r.nt, r.nr, r.nc, r.ms, r.idb); }), 0);
    const std::string db = r.idb == 1 && r.master ? dbname() : std::string(60, '\0');
    EXPECT_EQ(console.out, report_bytes("DEFINE", r.idb, db, message_line(r.msgno, r.name)));

    // The closing drops FILL, which has no versions, so the store is empty
    // again, and the slot of the database asked for is as it was.
    EXPECT_EQ(CTL.TOP, r.master ? 30001 : 0);
    EXPECT_EQ(CTL.NEXT, 1);
    EXPECT_EQ(CTL.NARR[r.idb], 0);
    EXPECT_EQ(CTL.IRECN[r.idb], 2);
    EXPECT_EQ(CTL.IOFFN[r.idb], 1);
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(".")) {
      files.push_back(f.path().filename());
    }
    if (!r.master) {
      EXPECT_TRUE(files.empty());
      continue;
    }
    EXPECT_EQ(files, std::vector<std::string>{"D.DAT"});
    // Header, the zero record 2 and a directory record without entries.
    const std::string f = file_bytes("D.DAT");
    EXPECT_EQ(f.size(), 3u * 512);
    EXPECT_EQ(file_word(f, 1, 4), 0);
    EXPECT_EQ(file_word(f, 1, 5), 2);
    EXPECT_EQ(file_word(f, 1, 6), 1);
    EXPECT_EQ(f.substr(512, 512), std::string(512, '\0'));
  }
}

TEST_F(DefinitionTest, SameNameInAnotherDatabaseIsAnotherArray) {
  Chars n2("D2.DAT");
  Chars s("NEW");
  DBOPEN(2, n2, s);
  define("SAME", 0, 0, 1, 1, 0, 1);
  define("SAME", 0, 0, 1, 1, 0, 2);
  EXPECT_EQ(NDIR(), 2);
}

TEST_F(DefinitionTest, OutOfCoreMode) {
  Chars p("p");
  SETOOC(p);
  define("FILL", 0, 0, 30000 - 16 - 40, 1, 0);  // 40 free words are left
  const std::int32_t next = CTL.NEXT;
  // Data that do not fit, with versions: a file-only entry.
  EXPECT_EQ(define("BIG", 2, 1, 50, 1, 0), 0);
  EXPECT_EQ(CTL.NEXT, next);
  std::string big = "BIG";
  std::int32_t nt, nr, nc, ms, loc;
  LOCATE(1, CharArg(big), nt, nr, nc, ms, loc);
  EXPECT_EQ(loc, -2);
  EXPECT_EQ(CTL.NARR[1], 2);
  EXPECT_EQ(CTL.IRECN[1], 3);  // 200 words reserved from (2, 1)
  EXPECT_EQ(CTL.IOFFN[1], 73);
  // Its versions move without memory.
  std::vector<std::int32_t> x(100), y(100);
  for (int i = 0; i < 100; ++i) x[i] = i * 7;
  STORE(1, CharArg(big), 2, x.data());
  FETCH(1, CharArg(big), 2, y.data());
  EXPECT_EQ(x, y);
  // Without versions: no entry at all.
  EXPECT_EQ(define("NOVR", 0, 1, 50, 1, 0), 0);
  std::string novr = "NOVR";
  EXPECT_EQ(FINDAR(1, CharArg(novr)), 0);
  // Fewer than 16 free words: error 11 in this mode too.
  define("REST", 0, 0, 8, 1, 0);  // 8 words and an entry fill the 24 left
  console.out.clear();
  EXPECT_EQ(expect_stop([&] { define("LAST", 1, 0, 9, 1, 0); }), 0);
  EXPECT_EQ(console.out, report_bytes("DEFINE", 1, dbname(), message_line(11, "LAST")));
}

// Shapes at the edge of the 4-byte range, for every type and mode: one
// version of the largest size that has a 4-byte size and one just past it,
// and the largest dimensions of all. Nothing may wrap: a size past the range
// is error 11 in every mode, also for a file-only array in out-of-core mode,
// and so is a reservation of two versions of any of these sizes.
TEST_F(DefinitionTest, SizesAtTheFourByteEdge) {
  constexpr std::int32_t kMax = INT32_MAX;
  constexpr std::int64_t kPast = -1;  // the size has no 4-byte form
  struct Row {
    int line;
    std::int32_t nt, ms, nr, nc;
    std::int64_t words;  // NR*NC, NR(NR+1)/2 or NR elements times 1, 2 or 4 words
  } rows[] = {
      {__LINE__, 0, 0, kMax, 1, 2147483647},      {__LINE__, 0, 0, 65536, 32768, kPast},
      {__LINE__, 0, 1, 65535, 65535, 2147450880}, {__LINE__, 0, 1, 65536, 65536, kPast},
      {__LINE__, 0, 2, kMax, kMax, 2147483647},   {__LINE__, 0, 0, kMax, kMax, kPast},
      {__LINE__, 0, 1, kMax, kMax, kPast},
      {__LINE__, 1, 0, 1073741823, 1, 2147483646}, {__LINE__, 1, 0, 1073741824, 1, kPast},
      {__LINE__, 1, 1, 46340, 46340, 2147441940}, {__LINE__, 1, 1, 46341, 46341, kPast},
      {__LINE__, 1, 2, 1073741823, 1073741823, 2147483646},
      {__LINE__, 1, 2, 1073741824, 1073741824, kPast},
      {__LINE__, 1, 0, kMax, kMax, kPast},        {__LINE__, 1, 1, kMax, kMax, kPast},
      {__LINE__, 1, 2, kMax, kMax, kPast},
      {__LINE__, 2, 0, 536870911, 1, 2147483644}, {__LINE__, 2, 0, 536870912, 1, kPast},
      {__LINE__, 2, 1, 32767, 32767, 2147418112}, {__LINE__, 2, 1, 32768, 32768, kPast},
      {__LINE__, 2, 2, 536870911, 536870911, 2147483644},
      {__LINE__, 2, 2, 536870912, 536870912, kPast},
      {__LINE__, 2, 0, kMax, kMax, kPast},        {__LINE__, 2, 1, kMax, kMax, kPast},
      {__LINE__, 2, 2, kMax, kMax, kPast},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const bool past = r.words == kPast;
    EXPECT_EQ(ARSIZE(r.nr, r.nc, r.nt, r.ms), past ? kMax : r.words);
    EXPECT_EQ(array_words(r.nr, r.nc, r.nt, r.ms), past ? std::int64_t{kMax} + 1 : r.words);

    // {out-of-core, NVMAX}: each ends in error 11 and reserves nothing, but
    // for a memory-only array with a 4-byte size in out-of-core mode, which
    // gets LOC 0 and no entry.
    const std::pair<bool, std::int32_t> modes[] = {{false, 0}, {false, 1}, {true, 0}, {true, 2}, {true, 1}};
    for (const auto& mode : modes) {
      // Plain copies, not a structured binding: the lambda below captures
      // NVMAX, and clang 14 refuses to capture a binding.
      const bool ooc = mode.first;
      const std::int32_t nvmax = mode.second;
      SCOPED_TRACE(::testing::Message() << "out-of-core " << ooc << ", NVMAX " << nvmax);
      if (ooc && nvmax == 1 && !past) continue;  // a real reservation of 8 GB
      restart(dbname());
      Chars option(ooc ? "P" : "N");
      SETOOC(option);
      if (ooc && nvmax == 0 && !past) {
        EXPECT_EQ(define("EDGE", nvmax, r.nt, r.nr, r.nc, r.ms), 0);
        EXPECT_EQ(NDIR(), 0);
        EXPECT_EQ(CTL.NEXT, 1);
        continue;
      }
      EXPECT_EQ(expect_stop([&] { define("EDGE", nvmax, r.nt, r.nr, r.nc, r.ms); }), 0);
      EXPECT_EQ(console.out, report_bytes("DEFINE", 1, dbname(), message_line(11, "EDGE")));
      const std::string f = file_bytes("D.DAT");
      EXPECT_EQ(f.size(), 3u * 512);  // header, record 2 and the empty directory
      EXPECT_EQ(file_word(f, 1, 4), 0);
      EXPECT_EQ(file_word(f, 1, 5), 2);
      EXPECT_EQ(file_word(f, 1, 6), 1);
    }
  }
}

TEST_F(DefinitionTest, LocateAndAttrib) {
  define("MEM", 0, 2, 3, 4, 0);
  std::int32_t loc = define("FIL", 6, 0, 5, 5, 1);
  std::string fil = "FIL";
  DELETE(1, CharArg(fil));
  std::int32_t nt = 9, nr = 9, nc = 9, ms = 9, l = 9;
  std::string f = "fil";
  LOCATE(1, CharArg(f), nt, nr, nc, ms, l);
  EXPECT_EQ(f, "FIL");
  EXPECT_EQ((std::vector<std::int32_t>{nt, nr, nc, ms, l}), (std::vector<std::int32_t>{0, 5, 5, 1, -6}));
  std::string m = "MEM";
  LOCATE(1, CharArg(m), nt, nr, nc, ms, l);
  EXPECT_EQ((std::vector<std::int32_t>{nt, nr, nc, ms, l}), (std::vector<std::int32_t>{2, 3, 4, 0, 1}));
  std::string x = "X";
  nt = nr = nc = ms = l = 9;
  LOCATE(1, CharArg(x), nt, nr, nc, ms, l);
  EXPECT_EQ((std::vector<std::int32_t>{nt, nr, nc, ms, l}), (std::vector<std::int32_t>{9, 9, 9, 9, 0}));
  std::int32_t a[12];
  for (auto& v : a) v = 77;
  ATTRIB(1, CharArg(f), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
  EXPECT_EQ((std::vector<std::int32_t>(a, a + 11)),
            (std::vector<std::int32_t>{6, 0, 5, 5, 1, -6, 0, 2, 1, 15, 0}));
  for (auto& v : a) v = 77;
  ATTRIB(1, CharArg(x), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
  EXPECT_EQ(a[5], 0);
  EXPECT_EQ(a[0], 77);
  (void)loc;
}

TEST_F(DefinitionTest, LookupErrors) {
  expect_reports({
      {__LINE__, [] { std::string n = "ab"; std::int32_t a, b, c, d, e; LOCATE(0, CharArg(n), a, b, c, d, e); }, "LOCATE", 0, message_line(16, "ab")},
      {__LINE__, [] { std::string n = "ab"; std::int32_t v[11]; ATTRIB(9, CharArg(n), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]); }, "ATTRIB", 9, message_line(16, "ab")},
      {__LINE__, [] { std::string n = "ab"; std::int32_t v[11]; ATTRIB(2, CharArg(n), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]); }, "ATTRIB", 2, message_line(15, "ab")},
      {__LINE__, [] { std::string n = "ab"; INSPCT(3, CharArg(n), "NT"); }, "INSPCT", 3, message_line(15, "ab")},
      {__LINE__, [] { std::string n = "ab"; INSPCT(-1, CharArg(n), "NT"); }, "INSPCT", -1, message_line(16, "ab")},
      {__LINE__, [] { std::string o = "old", n = "new"; RENAME(6, CharArg(o), CharArg(n)); }, "RENAME", 6, message_line(16, "old")},
      {__LINE__, [] { std::string o = "old", n = "new"; RENAME(1, CharArg(o), CharArg(n)); }, "RENAME", 1, message_line(8, "OLD")},
      {__LINE__, [] { std::string o = "arr", n = "Arr "; RENAME(1, CharArg(o), CharArg(n)); }, "RENAME", 1, message_line(18, "ARR ")},
      {__LINE__, [] { std::string o = "arr", n = "ARR X"; RENAME(1, CharArg(o), CharArg(n)); }, "RENAME", 1, message_line(18, "ARR X")},
  }, dbname(), [&] { define("ARR", 0, 0, 1, 1, 0); });
}

TEST_F(DefinitionTest, RenameChangesOnlyTheName) {
  define("OLD", 3, 0, 2, 2, 0);
  SORTDR();
  std::string o = "old", n = "new1";
  std::string old_name = "OLD";
  std::int32_t e = FINDAR(1, CharArg(old_name));
  std::vector<std::int32_t> before(IW_ptr(e), IW_ptr(e) + 16);
  RENAME(1, CharArg(o), CharArg(n));
  EXPECT_EQ(o, "OLD");
  EXPECT_EQ(n, "NEW1");
  EXPECT_EQ(CTL.SORTED, 0);
  std::vector<std::int32_t> after(IW_ptr(e), IW_ptr(e) + 16);
  before[1] = 'N', before[2] = 'E', before[3] = 'W', before[4] = '1';
  EXPECT_EQ(after, before);
}

TEST_F(DefinitionTest, InspctKeywords) {
  std::int32_t loc = define("ARR", 6, 0, 5, 4, 0);
  struct Row {
    int line;
    std::string keyword;
    std::int32_t result;
  } rows[] = {
      {__LINE__, "NT", 0},     {__LINE__, "NR", 5},     {__LINE__, "NC", 4},   {__LINE__, "MS", 0},
      {__LINE__, "NVMAX", 6},  {__LINE__, "NVW", 0},    {__LINE__, "IREC", 2}, {__LINE__, "IOFF", 1},
      {__LINE__, "LOC", loc},  {__LINE__, "NSIZE", 20}, {__LINE__, "NDROP", 0},
      {__LINE__, "NR   ", 5},  {__LINE__, "nr", 0},     {__LINE__, "XYZ", 0},  {__LINE__, " NR", 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    std::string n = "arr";
    EXPECT_EQ(INSPCT(1, CharArg(n), r.keyword), r.result);
    EXPECT_EQ(n, "ARR");
  }
  std::string arr = "ARR";
  DELETE(1, CharArg(arr));
  EXPECT_EQ(INSPCT(1, CharArg(arr), "LOC"), 0);
  console.out.clear();
  std::string missing = "NONE";
  EXPECT_EQ(expect_stop([&] { INSPCT(1, CharArg(missing), "NT"); }), 0);
  EXPECT_EQ(console.out, "INSPCT\r\n");
  EXPECT_EQ(file_word(file_bytes("D.DAT"), 1, 1), 0);  // nothing closed
}

}  // namespace
}  // namespace kov
