/*
 * Checks COPY, MOVE, MOVE1V and DBCOPY between two small database files, C1.DAT and C2.DAT, opened
 * as databases 1 and 2. Arrays are filled with numbers that encode their origin, so a wrong
 * version or a wrong array shows in the comparison. After a call the tests look at the memory, the
 * directory entries, the versions in the files, and the routine name left behind, which tells the
 * last routine that set it. Error tables rebuild the store for each row, expect the call to stop
 * the program with code 0, and compare the console report; some then read the closed file again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/file_format.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::message_line;
using testing::report_bytes;
using testing::StoreTest;
using Words = std::vector<std::int32_t>;

// The NT values for integer and real, and below them the MS values for general and symmetric, in
// the coding that DEFINE takes.
constexpr std::int32_t kInt = 0, kReal = 1;
constexpr std::int32_t kGen = 0, kSymm = 1;

// A routine name as ROUTNM holds it.
std::string padded(std::string name) {
  // resize fills with blanks or cuts to six characters: "GET" becomes "GET   ", while "MOVE1V"
  // fits exactly.
  name.resize(6, ' ');
  return name;
}

// The words of version v of an array filled by `written`: base, v, word index.
Words pattern(std::int32_t base, std::int32_t v, std::int32_t n) {
  Words w(n);
  // pattern(2, 1, 5) gives 2100 to 2104. The numbers of different versions stay apart as long as
  // an array has at most 100 words.
  for (std::int32_t i = 0; i < n; ++i) w[i] = base * 1000 + v * 100 + i;
  return w;
}

class CopyingTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    open_both("NEW");
  }
  // A fresh store with two new databases, for each row of a table.
  void fresh() {
    // restart comes first, so that neither directory entries nor memory of the previous row
    // survive into the new databases.
    restart();
    open_both("NEW");
  }
  void open_both(std::string status) {
    MAXMEM = 30000;
    std::string n1 = "C1.DAT", n2 = "C2.DAT", s1 = status, s2 = status;
    DBOPEN(1, CharArg(n1), CharArg(s1));
    DBOPEN(2, CharArg(n2), CharArg(s2));
  }
  std::int32_t define(std::int32_t idb, std::string name, std::int32_t nvmax, std::int32_t nt,
                      std::int32_t nr, std::int32_t nc, std::int32_t ms) {
    // Starts at -1, so a DEFINE that left the variable alone would not look like the 0 that means
    // no memory was given.
    std::int32_t loc = -1;
    DEFINE(idb, CharArg(name), nvmax, nt, nr, nc, ms, loc);
    return loc;
  }
  // An INT column of `rows` words with versions 1 to `written` saved as
  // pattern(base, v); its in-memory copy holds the last one.
  std::int32_t written(std::int32_t idb, std::string name, std::int32_t nvmax,
                       std::int32_t nwritten, std::int32_t rows, std::int32_t base) {
    std::int32_t loc = define(idb, name, nvmax, kInt, rows, 1, kGen);
    for (std::int32_t v = 1; v <= nwritten; ++v) {
      // put must come before SAVE, which writes the in-memory copy as it stands.
      put(loc, pattern(base, v, rows));
      SAVE(idb, CharArg(name), v);
    }
    return loc;
  }
  void put(std::int32_t loc, const Words& w) {
    for (std::size_t i = 0; i < w.size(); ++i) IW(loc + static_cast<std::int32_t>(i)) = w[i];
  }
  Words words(std::int32_t loc, std::int32_t n) const { return Words(IW_ptr(loc), IW_ptr(loc) + n); }
  std::int32_t entry(std::int32_t idb, std::string name) { return FINDAR(idb, CharArg(name)); }
  std::int32_t word(std::int32_t idb, std::string name, EntryWord w) {
    std::int32_t e = entry(idb, name);
    EXPECT_NE(e, 0) << name;
    // A missing entry is recorded as a failure and yields 0, since IW(0 + w) would read a word
    // outside the entry.
    return e == 0 ? 0 : IW(e + w);
  }
  Words version(std::int32_t idb, std::string name, std::int32_t v) {
    // FETCH reads into a vector of its own, sized by the entry's word count, so checking a file
    // version does not disturb the in-memory copy that tests compare afterwards.
    Words x(word(idb, name, E_NSIZE));
    FETCH(idb, CharArg(name), v, x.data());
    return x;
  }
  void release(std::int32_t idb, std::string name) { DELETE(idb, CharArg(name)); }
  // NAMCOM.ROUTNM holds the name that error reports print. The routines called inside COPY or MOVE
  // overwrite it, so it shows which path was taken.
  std::string routine() const { return std::string(NAMCOM.ROUTNM, 6); }
  // Fills the working memory with a memory-only array so that `n` words stay free.
  void leave_free(std::int32_t n) {
    // The new array uses LDIR words below TOP for its entry and the computed number of words from
    // NEXT on. Subtracting both from the gap leaves exactly n.
    define(1, "FILL", 0, kInt, CTL.TOP - CTL.LDIR - CTL.NEXT - n, 1, kGen);
    ASSERT_EQ(CTL.TOP - CTL.NEXT, n);
  }
  void out_of_core() {
    // In this mode a DEFINE that finds too little room returns location 0, which the callers turn
    // into error 11.
    std::string p = "P";
    SETOOC(CharArg(p));
  }
  // Header word w of a database file as its last closing wrote it.
  std::int32_t header(const std::string& file, int w) { return file_word(file_bytes(file), 1, w); }
};

// ---- COPY ----

TEST_F(CopyingTest, CopyOfMissingOrFileOnlySourceDoesNothing) {
  written(1, "FILE", 2, 1, 4, 1);
  release(1, "FILE");
  define(2, "T", 0, kInt, 4, 1, kGen);
  // One source gives LOC1 = 0 and the other a negative LOC1; COPY returns quietly for both.
  for (std::string source : {"none", "file"}) {
    SCOPED_TRACE(source);
    // Sets SORTED to 1, so that the check below would notice the clearing that ends a completed
    // copy.
    SORTDR();
    const std::int32_t next = CTL.NEXT, top = CTL.TOP;
    std::string target = "new";
    COPY(1, CharArg(source), 2, CharArg(target));
    // COPY sets its own name first, and the lookup of the source then replaces it. No later
    // routine ran.
    EXPECT_EQ(routine(), padded("LOCATE"));
    EXPECT_EQ(CTL.NEXT, next);
    EXPECT_EQ(CTL.TOP, top);
    EXPECT_EQ(CTL.SORTED, 1);
    EXPECT_EQ(target, "new");  // the target was never looked up
    EXPECT_EQ(entry(2, "NEW"), 0);
  }
  EXPECT_EQ(console.out, "");
}

TEST_F(CopyingTest, CopyToMissingTargetCreatesAMemoryOnlyArray) {
  std::int32_t loc1 = define(1, "SRC", 2, kReal, 3, 3, kSymm);  // 6 elements, 12 words
  put(loc1, pattern(4, 0, 12));
  // Noted before the call, because the new target must begin at the first free word.
  const std::int32_t next = CTL.NEXT;
  std::string n1 = "src", n2 = "dst";
  COPY(1, CharArg(n1), 2, CharArg(n2));
  EXPECT_EQ(n1, "SRC");
  EXPECT_EQ(n2, "DST");
  EXPECT_EQ(routine(), padded("DEFINE"));
  const std::int32_t e = entry(2, "DST");
  ASSERT_EQ(e, CTL.TOP);
  // The whole 16-word entry: database, four name characters, type, rows, columns, mode, versions
  // reserved and written, two words for the place in the file, location, size and removal mark.
  // The source reserves 2 versions, but the copy reserves none.
  EXPECT_EQ(Words(IW_ptr(e), IW_ptr(e) + 16),
            (Words{2, 'D', 'S', 'T', ' ', kReal, 3, 3, kSymm, 0, 0, 0, 0, next, 12, 0}));
  EXPECT_EQ(words(next, 12), pattern(4, 0, 12));
  EXPECT_EQ(CTL.NEXT, next + 12);
  EXPECT_EQ(CTL.NARR[2], 1);
  // The next free place in the file is still record 2, word 1, as in a new database.
  EXPECT_EQ(CTL.IRECN[2], 2);  // nothing reserved in database 2's file
  EXPECT_EQ(CTL.IOFFN[2], 1);
  EXPECT_EQ(words(loc1, 12), pattern(4, 0, 12));
  EXPECT_EQ(console.out, "");
}

TEST_F(CopyingTest, CopyBetweenMismatchingArraysCopiesNothing) {
  struct Row {
    int line;
    std::int32_t nt, nr, nc, ms;  // the target's shape; the source is INT 3 by 3 GEN
  } rows[] = {
      {__LINE__, kReal, 3, 3, kGen},  // same shape, other type
      {__LINE__, kInt, 3, 3, kSymm},
      {__LINE__, kInt, 3, 4, kGen},
      {__LINE__, kInt, 9, 1, kGen},   // same number of words
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    fresh();
    put(define(1, "SRC", 0, kInt, 3, 3, kGen), pattern(1, 0, 9));
    // The target exists with a different shape, so COPY reaches its comparison and returns before
    // it moves a word.
    std::int32_t loc2 = define(2, "TGT", 0, r.nt, r.nr, r.nc, r.ms);
    // The size varies by row, for example 18 words for the real matrix and 6 for the symmetric
    // one, so the whole target is compared and not just the source's 9 words.
    const std::int32_t n2 = word(2, "TGT", E_NSIZE);
    put(loc2, pattern(2, 0, n2));
    SORTDR();
    std::string a = "SRC", b = "TGT";
    COPY(1, CharArg(a), 2, CharArg(b));
    EXPECT_EQ(words(loc2, n2), pattern(2, 0, n2));
    EXPECT_EQ(CTL.SORTED, 1);
    EXPECT_EQ(routine(), padded("LOCATE"));
    EXPECT_EQ(console.out, "");
  }
}

TEST_F(CopyingTest, CopyIntoPresentTargetLeavesItsFileVersions) {
  std::int32_t loc1 = define(1, "SRC", 0, kInt, 5, 1, kGen);
  put(loc1, pattern(1, 0, 5));
  // Three versions are reserved and one is written. COPY replaces the in-memory copy only, so
  // version 1 in the file must keep its old words.
  std::int32_t loc2 = written(2, "TGT", 3, 1, 5, 2);
  SORTDR();
  std::string a = "SRC", b = "TGT";
  COPY(1, CharArg(a), 2, CharArg(b));
  EXPECT_EQ(words(loc2, 5), pattern(1, 0, 5));
  EXPECT_EQ(version(2, "TGT", 1), pattern(2, 1, 5));
  EXPECT_EQ(CTL.SORTED, 0);
}

TEST_F(CopyingTest, CopyOntoItselfKeepsTheWordsAndClearsSorted) {
  std::int32_t loc = define(1, "SELF", 0, kInt, 2, 3, kGen);
  put(loc, pattern(3, 0, 6));
  SORTDR();
  const std::int32_t next = CTL.NEXT, top = CTL.TOP;
  // Two spellings of one name: the lookup turns them into upper case, so source and target are the
  // same entry and the words are copied onto themselves.
  std::string a = "self", b = "SELF";
  COPY(1, CharArg(a), 1, CharArg(b));
  EXPECT_EQ(words(loc, 6), pattern(3, 0, 6));
  EXPECT_EQ(CTL.SORTED, 0);
  EXPECT_EQ(CTL.NEXT, next);
  EXPECT_EQ(CTL.TOP, top);
}

TEST_F(CopyingTest, CopyToFileOnlyTargetLoadsItsVersionOne) {
  struct Row {
    int line;
    std::int32_t rows;  // the target's rows; the source is an INT column of 3
    bool copied;
  } rows[] = {
      {__LINE__, 4, false},
      {__LINE__, 3, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    fresh();
    put(define(1, "SRC", 0, kInt, 3, 1, kGen), pattern(1, 0, 3));
    // Two versions are saved, so a load of the latest one instead of version 1 would show up as
    // pattern(2, 2).
    written(2, "TGT", 2, 2, r.rows, 2);
    release(2, "TGT");
    // Taken after the release, because GET puts the loaded array at the first free word.
    const std::int32_t next = CTL.NEXT;
    std::string a = "SRC", b = "TGT";
    COPY(1, CharArg(a), 2, CharArg(b));
    EXPECT_EQ(routine(), padded("GET"));
    EXPECT_EQ(word(2, "TGT", E_LOC), next);
    EXPECT_EQ(CTL.NEXT, next + r.rows);
    // The load happens before the shapes are compared. With 4 rows against 3 the target stays in
    // memory holding its own version 1; with 3 rows the source then overwrites it.
    EXPECT_EQ(words(next, r.rows), r.copied ? pattern(1, 0, 3) : pattern(2, 1, r.rows));
    EXPECT_EQ(version(2, "TGT", 1), pattern(2, 1, r.rows));
  }
}

TEST_F(CopyingTest, CopyErrors) {
  struct Row {
    int line;
    std::function<void(CopyingTest&)> setup;
    std::int32_t idb1, idb2;
    std::string routine;
    int idb;
    std::string third;
  } rows[] = {
      {__LINE__, nullptr, 0, 2, "COPY", 0, message_line(16, "src")},
      {__LINE__, nullptr, 1, 6, "COPY", 6, message_line(16, "dst")},
      {__LINE__, nullptr, -1, 9, "COPY", -1, message_line(16, "src")},
      // A file-only target without a version written.
      {__LINE__, [](CopyingTest& t) { t.define(2, "DST", 2, kInt, 3, 1, kGen); t.release(2, "DST"); },
       1, 2, "GET", 2, message_line(10, "?", 1)},
      // Out-of-core mode: DEFINE gives no memory to the new target.
      {__LINE__, [](CopyingTest& t) { t.out_of_core(); t.leave_free(24); }, 1, 2, "DEFINE", 2,
       message_line(11, "DST")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    fresh();
    define(1, "SRC", 0, kInt, 3, 3, kGen);
    // Runs after SRC is defined, so leave_free counts the memory that is really left. Of 24 free
    // words the new entry takes 16, and the remaining 8 are one short of the 9 that a 3 by 3
    // integer array needs.
    if (r.setup) r.setup(*this);
    console.out.clear();
    EXPECT_EQ(expect_stop([&] {
                std::string a = "src", b = "dst";
                COPY(r.idb1, CharArg(a), r.idb2, CharArg(b));
              }),
              0);
    // The report names the file of an open database; for a number out of range the name is empty.
    std::string db = r.idb == 1 ? "C1.DAT" : r.idb == 2 ? "C2.DAT" : "";
    EXPECT_EQ(console.out, report_bytes(r.routine, r.idb, db, r.third));
  }
}

// ---- MOVE ----

TEST_F(CopyingTest, MoveStopsAtTheFirstVersionNotWritten) {
  // Six versions are reserved but four are written. MOVE loops over the reservation, so versions 1
  // to 4 are moved and reading version 5 stops the run.
  written(1, "SRC", 6, 4, 5, 1);
  EXPECT_EQ(expect_stop([&] {
              std::string a = "src", b = "tgt";
              MOVE(1, CharArg(a), 2, CharArg(b));
            }),
            0);
  // The read fails for the source in database 1, yet the routine shown is DEFINE, the last one to
  // set the name when it created the target.
  EXPECT_EQ(console.out, report_bytes("DEFINE", 1, "C1.DAT", message_line(10, "?", 5)));
  // The report's closing saved the directories: the four versions stand.
  open_both("OLD");
  EXPECT_EQ(word(2, "TGT", E_NVMAX), 6);
  // Counts what was written before the stop, while NVMAX keeps the full reservation of 6.
  EXPECT_EQ(word(2, "TGT", E_NVW), 4);
  for (std::int32_t v = 1; v <= 4; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(version(2, "TGT", v), pattern(1, v, 5));
  }
}

TEST_F(CopyingTest, MoveToMissingTargetCreatesItWithTheSourcesReservation) {
  written(1, "SRC", 3, 3, 2, 1);
  const std::int32_t next = CTL.NEXT;
  std::string a = "SRC", b = "NEW";
  MOVE(1, CharArg(a), 2, CharArg(b));
  EXPECT_EQ(routine(), padded("DEFINE"));
  const std::int32_t e = entry(2, "NEW");
  ASSERT_EQ(e, CTL.TOP);
  // The entry from its type onward: integer, 2 by 1, general, 3 versions reserved and 3 written,
  // stored from record 2, word 1, located at next, 2 words, not removed.
  EXPECT_EQ(Words(IW_ptr(e + E_NT), IW_ptr(e + 16)),
            (Words{kInt, 2, 1, kGen, 3, 3, 2, 1, next, 2, 0}));
  for (std::int32_t v = 1; v <= 3; ++v) EXPECT_EQ(version(2, "NEW", v), pattern(1, v, 2)) << v;
  // The target's memory served as the buffer for each version in turn, so it ends up holding
  // version 3.
  EXPECT_EQ(words(next, 2), pattern(1, 3, 2));
  EXPECT_EQ(CTL.SORTED, 0);
}

TEST_F(CopyingTest, MoveToLargerTargetLeavesItsHigherVersions) {
  struct Row {
    int line;
    bool target_in_memory;
    std::string routine;
  } rows[] = {
      {__LINE__, true, "MOVE"},
      {__LINE__, false, "GET"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    fresh();
    std::int32_t loc1 = written(1, "SRC", 3, 3, 4, 1);
    put(loc1, pattern(9, 9, 4));  // not saved: MOVE copies from the file
    std::int32_t loc2 = written(2, "TGT", 5, 5, 4, 2);
    if (r.target_in_memory) {
      put(loc2, pattern(7, 7, 4));  // not saved: lost
    } else {
      release(2, "TGT");
      // Without an in-memory copy the target is loaded at the first free word, so this is the
      // location expected after MOVE.
      loc2 = CTL.NEXT;
    }
    std::string a = "SRC", b = "TGT";
    MOVE(1, CharArg(a), 2, CharArg(b));
    EXPECT_EQ(routine(), padded(r.routine));
    for (std::int32_t v = 1; v <= 3; ++v) EXPECT_EQ(version(2, "TGT", v), pattern(1, v, 4)) << v;
    // MOVE writes versions 1 to 3 only, so the target's own versions 4 and 5 stay, and so does its
    // count of 5 written versions.
    for (std::int32_t v = 4; v <= 5; ++v) EXPECT_EQ(version(2, "TGT", v), pattern(2, v, 4)) << v;
    EXPECT_EQ(word(2, "TGT", E_NVW), 5);
    EXPECT_EQ(word(2, "TGT", E_LOC), loc2);
    EXPECT_EQ(words(loc2, 4), pattern(1, 3, 4));
    // The source's in-memory copy is neither read nor changed, so its unsaved words are still
    // there.
    EXPECT_EQ(words(loc1, 4), pattern(9, 9, 4));
    for (std::int32_t v = 1; v <= 3; ++v) EXPECT_EQ(version(1, "SRC", v), pattern(1, v, 4)) << v;
    EXPECT_EQ(console.out, "");
  }
}

TEST_F(CopyingTest, MoveOntoItselfRewritesEveryVersion) {
  std::int32_t loc = written(1, "SELF", 3, 3, 6, 5);
  // These unsaved words are lost: the array is its own target, so its memory is the buffer that
  // each version is read into and written from. At the end it holds version 3.
  put(loc, pattern(8, 8, 6));
  const std::int32_t next = CTL.NEXT, top = CTL.TOP;
  std::string a = "SELF", b = "self";
  MOVE(1, CharArg(a), 1, CharArg(b));
  for (std::int32_t v = 1; v <= 3; ++v) EXPECT_EQ(version(1, "SELF", v), pattern(5, v, 6)) << v;
  EXPECT_EQ(words(loc, 6), pattern(5, 3, 6));
  EXPECT_EQ(CTL.NEXT, next);
  EXPECT_EQ(CTL.TOP, top);
  EXPECT_EQ(word(1, "SELF", E_NVW), 3);
}

TEST_F(CopyingTest, MoveToTargetMarkedRemovedWritesItAndKeepsTheMark) {
  written(1, "SRC", 2, 2, 3, 1);
  // One written version is needed, because MOVE loads version 1 of a target that has no in-memory
  // copy.
  written(2, "TGT", 2, 1, 3, 2);
  std::string t = "TGT";
  REMOVE(2, CharArg(t));
  ASSERT_EQ(word(2, "TGT", E_NDROP), 1);
  ASSERT_EQ(word(2, "TGT", E_LOC), 0);
  std::string a = "SRC", b = "TGT";
  MOVE(1, CharArg(a), 2, CharArg(b));
  // MOVE tests the removal mark of the source, not of the target. The target is loaded and
  // written, NVW rises from 1 to 2, and the mark stays.
  EXPECT_EQ(word(2, "TGT", E_NDROP), 1);
  EXPECT_EQ(word(2, "TGT", E_NVW), 2);
  for (std::int32_t v = 1; v <= 2; ++v) EXPECT_EQ(version(2, "TGT", v), pattern(1, v, 3)) << v;
  EXPECT_EQ(words(word(2, "TGT", E_LOC), 3), pattern(1, 2, 3));
}

// Each row of a table starts from the same arrays and must stop the program.
class CopyingErrorsTest : public CopyingTest {
 public:
  struct Row {
    int line;
    std::function<void()> call;
    std::string routine;
    int idb;
    std::string third;
    // Optional extra preparation for a row, such as filling the memory; rows without one start
    // from the plain arrays.
    std::function<void(CopyingErrorsTest&)> setup = nullptr;
  };
  // Database 1: SRC (INT column of 4, 3 versions written), MEM (memory
  // only), GONE (2 versions written, marked removed), PART (3 versions,
  // version 1 written). Database 2: BIG (another shape), FEW (1 version),
  // NOV (3 versions, none written, only in its file), PRES (4 versions,
  // version 1 written, in memory).
  void arrays() {
    written(1, "SRC", 3, 3, 4, 1);
    define(1, "MEM", 0, kInt, 4, 1, kGen);
    written(1, "GONE", 2, 2, 4, 3);
    std::string g = "GONE";
    REMOVE(1, CharArg(g));
    written(1, "PART", 3, 1, 4, 5);
    define(2, "BIG", 3, kInt, 5, 1, kGen);
    // FEW has the right shape but room for one version only, fewer than the 3 of SRC, so it fails
    // the same test as BIG.
    define(2, "FEW", 1, kInt, 4, 1, kGen);
    define(2, "NOV", 3, kInt, 4, 1, kGen);
    // Released with nothing written, so using NOV as a target makes GET fail on version 1.
    release(2, "NOV");
    written(2, "PRES", 4, 1, 4, 4);
  }
  void run(const Row* rows, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const Row& r = rows[i];
      SCOPED_TRACE(r.line);
      // A stopped run has closed its files, so each row needs new databases and the arrays again
      // before its own setup.
      fresh();
      arrays();
      if (r.setup) r.setup(*this);
      // Taken after the setup and just before the call, so a check can tell what the call itself
      // added to database 2.
      narr2 = CTL.NARR[2];
      irecn2 = CTL.IRECN[2];
      ioffn2 = CTL.IOFFN[2];
      console.out.clear();
      EXPECT_EQ(expect_stop(r.call), 0);
      std::string db = r.idb == 1 ? "C1.DAT" : r.idb == 2 ? "C2.DAT" : "";
      EXPECT_EQ(console.out, report_bytes(r.routine, r.idb, db, r.third));
      if (check) check(*this);
    }
  }
  // Called after each row's report has been compared; a test that leaves it empty checks the
  // reports alone.
  std::function<void(CopyingErrorsTest&)> check;
  std::int32_t narr2 = 0, irecn2 = 0, ioffn2 = 0;
};

void call_move(std::int32_t idb1, std::string a, std::int32_t idb2, std::string b) {
  // The strings are passed by value, so each call changes the case of its own copies and the rows
  // can pass literals.
  MOVE(idb1, CharArg(a), idb2, CharArg(b));
}

TEST_F(CopyingErrorsTest, MoveErrors) {
  // The order follows MOVE: both database numbers, the source, its reservation and mark, then the
  // target. Names are still in lower case in the first two reports because no lookup has run. In
  // the last row 18 free words minus a 16-word entry leave 2, too few for the 4 of SRC.
  const Row rows[] = {
      {__LINE__, [] { call_move(0, "src", 2, "new"); }, "MOVE", 0, message_line(16, "src")},
      {__LINE__, [] { call_move(1, "src", 6, "new"); }, "MOVE", 6, message_line(16, "new")},
      {__LINE__, [] { call_move(1, "none", 2, "new"); }, "MOVE", 1, message_line(8, "NONE")},
      {__LINE__, [] { call_move(1, "mem", 2, "new"); }, "MOVE", 1, message_line(9, "MEM")},
      {__LINE__, [] { call_move(1, "gone", 2, "new"); }, "MOVE", 1, message_line(19, "GONE")},
      {__LINE__, [] { call_move(1, "src", 2, "big"); }, "MOVE", 1, message_line(20, "SRC")},
      {__LINE__, [] { call_move(1, "src", 2, "few"); }, "MOVE", 1, message_line(20, "SRC")},
      {__LINE__, [] { call_move(1, "part", 2, "pres"); }, "MOVE", 1, message_line(10, "?", 2)},
      {__LINE__, [] { call_move(1, "src", 2, "nov"); }, "GET", 2, message_line(10, "?", 1)},
      {__LINE__, [] { call_move(1, "src", 2, "new"); }, "DEFINE", 2, message_line(11, "NEW"),
       [](CopyingErrorsTest& t) { t.out_of_core(); t.leave_free(18); }},
  };
  run(rows, std::size(rows));
}

// ---- MOVE1V ----

void call_move1v(std::int32_t idb1, std::string a, std::int32_t iv1, std::int32_t idb2, std::string b,
            std::int32_t iv2) {
  MOVE1V(idb1, CharArg(a), iv1, idb2, CharArg(b), iv2);
}

TEST_F(CopyingTest, Move1vCopiesOneVersion) {
  // The expected NVW is the highest version written so far, not a count: writing only version 3 of
  // a new target gives 3, and adding version 5 to a target that had version 1 gives 5.
  struct Row {
    int line;
    std::string target;  // "" for a missing one
    bool in_memory;
    std::int32_t iv1, iv2;
    std::string routine;
    std::int32_t nvmax2, nvw2;
  } rows[] = {
      {__LINE__, "", false, 2, 3, "DEFINE", 3, 3},
      {__LINE__, "", false, 3, 1, "DEFINE", 3, 1},
      {__LINE__, "TGT", true, 1, 5, "MOVE1V", 5, 5},
      {__LINE__, "TGT", false, 3, 2, "GET", 5, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    fresh();
    written(1, "SRC", 3, 3, 4, 1);
    // Stands for a target that must be created; the branches below replace it for a present one,
    // either by its current place or by the place GET will use.
    std::int32_t loc2 = CTL.NEXT;
    if (!r.target.empty()) {
      loc2 = written(2, "TGT", 5, 1, 4, 2);
      if (!r.in_memory) {
        release(2, "TGT");
        loc2 = CTL.NEXT;
      }
    }
    call_move1v(1, "src", r.iv1, 2, "tgt", r.iv2);
    EXPECT_EQ(routine(), padded(r.routine));
    EXPECT_EQ(word(2, "TGT", E_NVMAX), r.nvmax2);
    EXPECT_EQ(word(2, "TGT", E_NVW), r.nvw2);
    EXPECT_EQ(word(2, "TGT", E_LOC), loc2);
    // The buffer still holds the one version that was moved, in memory as well as in the file.
    EXPECT_EQ(words(loc2, 4), pattern(1, r.iv1, 4));
    EXPECT_EQ(version(2, "TGT", r.iv2), pattern(1, r.iv1, 4));
    // The version that the target had before must survive, unless it was the one overwritten.
    if (!r.target.empty() && r.iv2 != 1) {
      EXPECT_EQ(version(2, "TGT", 1), pattern(2, 1, 4));
    }
    EXPECT_EQ(console.out, "");
  }
}

TEST_F(CopyingErrorsTest, Move1vErrors) {
  // Each row breaks one rule, or two to show which is tested first. MEM has no version written, so
  // version 1 exceeds its count of 0 and gives error 10, where MOVE gives error 9 for the same
  // array. A missing target is measured against the reservation of SRC, so version 4 exceeds 3.
  const Row rows[] = {
      {__LINE__, [] { call_move1v(0, "src", 1, 2, "new", 1); }, "MOVE1V", 0, message_line(16, "src")},
      {__LINE__, [] { call_move1v(1, "src", 1, -3, "new", 1); }, "MOVE1V", -3, message_line(16, "new")},
      {__LINE__, [] { call_move1v(1, "none", 1, 2, "new", 1); }, "MOVE1V", 1, message_line(8, "NONE")},
      {__LINE__, [] { call_move1v(1, "src", 4, 2, "new", 1); }, "MOVE1V", 1, message_line(10, "SRC")},
      {__LINE__, [] { call_move1v(1, "part", 2, 2, "new", 1); }, "MOVE1V", 1, message_line(10, "PART")},
      {__LINE__, [] { call_move1v(1, "mem", 1, 2, "new", 1); }, "MOVE1V", 1, message_line(10, "MEM")},
      // The version is tested before the removed mark.
      {__LINE__, [] { call_move1v(1, "gone", 3, 2, "new", 1); }, "MOVE1V", 1, message_line(10, "GONE")},
      {__LINE__, [] { call_move1v(1, "gone", 1, 2, "new", 1); }, "MOVE1V", 1, message_line(19, "GONE")},
      // The consistency of a present target before its version.
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "big", 0); }, "MOVE1V", 1, message_line(20, "SRC")},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "few", 9); }, "MOVE1V", 1, message_line(20, "SRC")},
      // Target versions against the reservation, before DEFINE or GET.
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "new", 0); }, "MOVE1V", 2, message_line(7, "NEW")},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "new", -1); }, "MOVE1V", 2, message_line(7, "NEW", -1)},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "new", 4); }, "MOVE1V", 2, message_line(13, "NEW", 4)},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "nov", 4); }, "MOVE1V", 2, message_line(13, "NOV", 4)},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "pres", 5); }, "MOVE1V", 2, message_line(13, "PRES", 5)},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "nov", 0); }, "MOVE1V", 2, message_line(7, "NOV")},
  };
  // Nothing was created in database 2: its closed file's header counts the
  // arrays it had and its next free word has not moved.
  check = [](CopyingErrorsTest& t) {
    // The header was written when the report closed the files; equal values mean that these errors
    // come before DEFINE could add an array or reserve space.
    EXPECT_EQ(t.header("C2.DAT", dbfile::kHeaderNarr), t.narr2);
    EXPECT_EQ(t.header("C2.DAT", dbfile::kHeaderIrecn), t.irecn2);
    EXPECT_EQ(t.header("C2.DAT", dbfile::kHeaderIoffn), t.ioffn2);
  };
  run(rows, std::size(rows));
}

TEST_F(CopyingErrorsTest, Move1vErrorsAfterTheTargetIsSettled) {
  // Source versions below 1 pass the comparison with NVW and are reported when the version is
  // read, after the target is settled. A new target thus leaves the name DEFINE in the report,
  // while PRES, already in memory, leaves MOVE1V.
  const Row rows[] = {
      {__LINE__, [] { call_move1v(1, "src", 0, 2, "new", 1); }, "DEFINE", 1, message_line(7, "?")},
      {__LINE__, [] { call_move1v(1, "src", -2, 2, "pres", 4); }, "MOVE1V", 1, message_line(7, "?", -2)},
      // A target only in its file with no version written.
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "nov", 1); }, "GET", 2, message_line(10, "?", 1)},
      {__LINE__, [] { call_move1v(1, "src", 1, 2, "new", 1); }, "DEFINE", 2, message_line(11, "NEW"),
       [](CopyingErrorsTest& t) { t.out_of_core(); t.leave_free(18); }},
  };
  run(rows, std::size(rows));
}

TEST_F(CopyingErrorsTest, Move1vOfVersionZeroStopsAfterDefiningTheTarget) {
  const Row rows[] = {
      {__LINE__, [] { call_move1v(1, "src", 0, 2, "new", 3); }, "DEFINE", 1, message_line(7, "?")},
  };
  check = [](CopyingErrorsTest& t) {
    // One array more than before the call: the target was defined and its entry saved although no
    // version reached it.
    EXPECT_EQ(t.header("C2.DAT", dbfile::kHeaderNarr), t.narr2 + 1);
    t.open_both("OLD");
    EXPECT_EQ(t.word(2, "NEW", E_NVMAX), 3);
    // The reservation of 3 was taken from SRC, but the stop came before WRVER, so no version
    // counts as written.
    EXPECT_EQ(t.word(2, "NEW", E_NVW), 0);
  };
  run(rows, std::size(rows));
}

// ---- DBCOPY ----

TEST_F(CopyingTest, DbcopyOntoTheSameDatabaseAddsNoEntry) {
  written(1, "A", 2, 2, 3, 1);
  written(1, "B", 3, 3, 2, 2);
  // B must be loaded from its file before it is moved, while A is still in memory, so the walk
  // takes both paths.
  release(1, "B");
  define(2, "MEM", 0, kInt, 1, 1, kGen);  // another database's: skipped
  const std::int32_t top = CTL.TOP;
  DBCOPY(1, 1);
  // Source and target are the same entries, so nothing is defined and the top of the directory
  // stays.
  EXPECT_EQ(CTL.TOP, top);
  EXPECT_EQ(routine(), padded("MOVE"));  // A, the last one moved, was in memory
  for (std::int32_t v = 1; v <= 2; ++v) EXPECT_EQ(version(1, "A", v), pattern(1, v, 3)) << v;
  for (std::int32_t v = 1; v <= 3; ++v) EXPECT_EQ(version(1, "B", v), pattern(2, v, 2)) << v;
  EXPECT_EQ(words(word(1, "A", E_LOC), 3), pattern(1, 2, 3));
  EXPECT_EQ(words(word(1, "B", E_LOC), 2), pattern(2, 3, 2));
  EXPECT_EQ(console.out, "");
}

TEST_F(CopyingTest, DbcopyIntoDatabaseWithoutTheNamesCreatesEach) {
  written(1, "A", 2, 2, 3, 1);
  define(2, "MEM", 0, kInt, 1, 1, kGen);
  std::int32_t lb = define(1, "B", 1, kReal, 2, 2, kSymm);
  // A symmetric 2 by 2 real matrix has 3 elements of two words, hence 6 words.
  put(lb, pattern(2, 1, 6));
  std::string b = "B";
  SAVE(1, CharArg(b), 1);
  // Directory order: B, MEM, A.
  DBCOPY(1, 2);
  // The three entries from before plus the two new ones. The walk counted its entries at the
  // start, so it does not visit those it adds.
  EXPECT_EQ(NDIR(), 5);
  EXPECT_EQ(CTL.NARR[2], 3);
  // B was moved first, so A's new entry stands before it.
  EXPECT_EQ(entry(2, "A"), CTL.TOP);
  // Entries are 16 words long and new ones go in front, so B, created first, stands one entry
  // above A.
  EXPECT_EQ(entry(2, "B"), CTL.TOP + 16);
  const std::int32_t eb = entry(2, "B");
  EXPECT_EQ(Words(IW_ptr(eb + E_NT), IW_ptr(eb + E_NVW + 1)), (Words{kReal, 2, 2, kSymm, 1, 1}));
  EXPECT_EQ(version(2, "B", 1), pattern(2, 1, 6));
  EXPECT_EQ(word(2, "A", E_NVMAX), 2);
  for (std::int32_t v = 1; v <= 2; ++v) EXPECT_EQ(version(2, "A", v), pattern(1, v, 3)) << v;
  EXPECT_EQ(console.out, "");
}

TEST_F(CopyingTest, DbcopyOfDatabaseOutOfRangeDoesNothing) {
  written(1, "A", 2, 2, 3, 1);
  const std::int32_t top = CTL.TOP, next = CTL.NEXT;
  // DBCOPY does not test the numbers itself. No entry belongs to database 6 or 0, so MOVE is not
  // called and the name stays DBCOPY.
  DBCOPY(6, 1);
  DBCOPY(0, 2);
  EXPECT_EQ(routine(), padded("DBCOPY"));
  EXPECT_EQ(CTL.TOP, top);
  EXPECT_EQ(CTL.NEXT, next);
  EXPECT_EQ(console.out, "");
}

TEST_F(CopyingTest, DbcopyStopsAtAMemoryOnlyArray) {
  // Defined first, so it is last in the directory, and the walk reaches it after B and A have been
  // moved.
  define(1, "M", 0, kInt, 2, 1, kGen);
  written(1, "A", 2, 2, 3, 1);
  written(1, "B", 1, 1, 2, 2);
  // Directory order: B, A, M.
  EXPECT_EQ(expect_stop([] { DBCOPY(1, 2); }), 0);
  // The name has four characters here because DBCOPY takes it from the directory entry, blanks
  // included.
  EXPECT_EQ(console.out, report_bytes("MOVE", 1, "C1.DAT", message_line(9, "M   ")));
  open_both("OLD");
  // The two arrays moved before the stop remain in database 2 with their versions.
  EXPECT_EQ(CTL.NARR[2], 2);
  EXPECT_EQ(version(2, "B", 1), pattern(2, 1, 2));
  for (std::int32_t v = 1; v <= 2; ++v) EXPECT_EQ(version(2, "A", v), pattern(1, v, 3)) << v;
}

TEST_F(CopyingTest, DbcopyToDatabaseOutOfRangeStopsInMove) {
  written(1, "AB", 1, 1, 2, 1);
  // The source has an entry, so MOVE is called and its test of the second number stops the run.
  // The report has no file name, since database 7 is out of range.
  EXPECT_EQ(expect_stop([] { DBCOPY(1, 7); }), 0);
  EXPECT_EQ(console.out, report_bytes("MOVE", 7, "", message_line(16, "AB  ")));
}

}  // namespace
}  // namespace kov
