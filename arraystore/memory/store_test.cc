/*
 * Checks the working memory and its directory: name coding, memory figures, word copies, sorting
 * and the two ways FINDAR searches. The tests work directly on the global CTL and POOL, and reach
 * the directory through DBOPEN, DEFINE and DELETE where they need real entries. The flag
 * CTL.SORTED ties many of them together: SORTDR sets it, DEFINE clears it, and FINDAR picks
 * bisection or a scan by it.
 */
#include "arraystore/memory/store.h"

#include <gtest/gtest.h>

#include "arraystore/arraystore.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::StoreTest;

class WorkingMemoryTest : public StoreTest {
 protected:
  void open_master() {
    MAXMEM = 30000;
    Chars name("T.DAT");
    Chars status("NEW");
    DBOPEN(1, name, status);
  }
  // Defines a memory-only REAL 1x1 array.
  std::int32_t define(std::int32_t idb, std::string name) {
    std::int32_t loc = 0;
    DEFINE(idb, CharArg(name), 0, 1, 1, 1, 0, loc);
    return loc;
  }
  // Walks the entries upward from TOP, so the text shows their physical order; database 1 with
  // array A gives "1A   |", the name keeping its blanks.
  std::string names_in_storage_order() {
    std::string s;
    for (std::int32_t k = 0; k < NDIR(); ++k) {
      std::int32_t e = CTL.TOP + 16 * k;
      s += std::to_string(IW(e)) + std::string(entry_name(e).view()) + "|";
    }
    return s;
  }
};

// Upper-casing changes the caller's whole text, while just four characters are coded: "matrix"
// becomes "MATRIX" but yields M, A, T, R. The byte 0xe9 lies outside a to z and stays, and its
// code must come out as 233, not as a negative number.
TEST_F(WorkingMemoryTest, NamcodUpperCasesAndPads) {
  struct Row {
    int line;
    std::string name;
    std::string upcased;
    std::int32_t codes[4];
  } rows[] = {
      {__LINE__, "qqq", "QQQ", {81, 81, 81, 32}},
      {__LINE__, "", "", {32, 32, 32, 32}},
      {__LINE__, "matrix", "MATRIX", {77, 65, 84, 82}},
      {__LINE__, "a\xe9z", "A\xe9Z", {65, 0xe9, 90, 32}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    std::string var = r.name;
    std::int32_t iname[4];
    NAMCOD(CharArg(var), iname);
    EXPECT_EQ(var, r.upcased);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(iname[k], r.codes[k]);
  }
}

TEST_F(WorkingMemoryTest, MeminiRaisesSmallMemoryAndEmptiesDirectory) {
  struct Row {
    int line;
    std::int32_t maxmem, expect;
  } rows[] = {{__LINE__, 50000, 50000}, {__LINE__, 1000, 30000}, {__LINE__, 0, 30000}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    MAXMEM = r.maxmem;
    // An arbitrary mark: MEMINI sets TOP to one past the last word, which makes the directory
    // empty, but must leave the start of the free area alone.
    CTL.NEXT = 77;
    MEMINI();
    EXPECT_EQ(MAXMEM, r.expect);
    EXPECT_EQ(CTL.TOP, r.expect + 1);
    EXPECT_EQ(CTL.NEXT, 77);
  }
}

TEST_F(WorkingMemoryTest, MemuseAfterMemini) {
  MAXMEM = 30000;
  MEMINI();
  // Starting from -1 shows that MEMUSE sets all three figures, the zeros included.
  std::int32_t ndirw = -1, narrw = -1, nfree = -1;
  MEMUSE(ndirw, narrw, nfree);
  EXPECT_EQ(ndirw, 0);
  EXPECT_EQ(narrw, 0);
  EXPECT_EQ(nfree, 30000);
  open_master();
  define(1, "A");
  MEMUSE(ndirw, narrw, nfree);
  // One entry lowers TOP from 30001 to 29985 and a REAL of 2 words raises NEXT from 1 to 3, which
  // leaves 29982 words free.
  EXPECT_EQ(ndirw, 16);
  EXPECT_EQ(narrw, 2);
  EXPECT_EQ(ndirw + narrw + nfree, 30000);
}

TEST_F(WorkingMemoryTest, CopywOverlappingDownward) {
  for (int i = 1; i <= 20; ++i) IW(i) = i * 10;
  // Words 11 to 15 go to 9 to 13. Word 11 is both source and target, so it must be read (110, into
  // word 9) before 130 is written over it; a descending copy would spoil it.
  COPYW(IW_ptr(11), IW_ptr(9), 5);
  for (int i = 9; i <= 13; ++i) EXPECT_EQ(IW(i), (i + 2) * 10) << i;
  // Word 14 is the first one past the target and must keep its value.
  EXPECT_EQ(IW(14), 140);
  COPYW(IW_ptr(1), IW_ptr(2), 0);
  EXPECT_EQ(IW(2), 20);
}

TEST_F(WorkingMemoryTest, FindarByScanIgnoresCaseAndTrailingBlanks) {
  open_master();
  std::int32_t loc = define(1, "abc");
  define(1, "ABCD");
  std::int32_t e = 0;
  for (std::string probe : {"ABC", "abc", "aBc ", "ABC     "}) {
    SCOPED_TRACE(probe);
    e = FINDAR(1, CharArg(probe));
    ASSERT_NE(e, 0);
    // The place tells ABC from ABCD, which shares its first three letters; a nonzero result alone
    // would not.
    EXPECT_EQ(IW(e + E_LOC), loc);
  }
  std::string missing = "zz";
  EXPECT_EQ(FINDAR(1, CharArg(missing)), 0);
  EXPECT_EQ(missing, "ZZ");  // upper-cased even when nothing is found
  std::string other_db = "ABC";
  EXPECT_EQ(FINDAR(3, CharArg(other_db)), 0);
}

TEST_F(WorkingMemoryTest, EmptyDirectoryFindsNothingSortedOrNot) {
  open_master();
  std::string n = "A";
  EXPECT_EQ(FINDAR(1, CharArg(n)), 0);
  SORTDR();
  // SORTDR returns early when there are no entries, before it sets the flag, so the lookup that
  // follows scans as well.
  EXPECT_EQ(CTL.SORTED, 0);  // nothing to sort
  EXPECT_EQ(FINDAR(1, CharArg(n)), 0);
}

// Keys compare as five bytes, the database number first and then the name. A blank (32) sorts
// before digits and digits before letters, so A, A1, AUX follow each other and 0X precedes A.
TEST_F(WorkingMemoryTest, SortOrderDatabaseFirstBlankBeforeLetters) {
  open_master();
  Chars n2("T2.DAT");
  Chars st("NEW");
  DBOPEN(2, n2, st);
  for (auto [db, name] : {std::pair{2, "A"}, {1, "B"}, {1, "AUX"}, {2, "0X"}, {1, "A"}, {1, "A1"}}) {
    define(db, name);
  }
  SORTDR();
  EXPECT_EQ(CTL.SORTED, 1);
  EXPECT_EQ(names_in_storage_order(), "1A   |1A1  |1AUX |1B   |20X  |2A   |");
  // Every array is found by bisection.
  for (auto [db, name] : {std::pair{2, "A"}, {1, "B"}, {1, "AUX"}, {2, "0X"}, {1, "A"}, {1, "A1"}}) {
    std::string n = name;
    EXPECT_NE(FINDAR(db, CharArg(n)), 0) << db << name;
  }
  // "AU" would stand between A1 and AUX. The bisection tries entries 3, 1 and 2, then its bounds
  // cross and it gives 0.
  std::string absent = "AU";
  EXPECT_EQ(FINDAR(1, CharArg(absent)), 0);
}

TEST_F(WorkingMemoryTest, SortOfOneEntryMovesNothingAndSetsSorted) {
  open_master();
  define(1, "X");
  std::int32_t before[16];
  for (int w = 0; w < 16; ++w) before[w] = IW(CTL.TOP + w);
  SORTDR();
  EXPECT_EQ(CTL.SORTED, 1);
  for (int w = 0; w < 16; ++w) EXPECT_EQ(IW(CTL.TOP + w), before[w]);
}

TEST_F(WorkingMemoryTest, BisectionStillFindsAfterDeleteAndScanAfterDefine) {
  open_master();
  for (auto name : {"E", "D", "C", "B", "A"}) define(1, name);
  SORTDR();
  std::string c = "C";
  DELETE(1, CharArg(c));  // memory-only: the entry leaves, order kept
  EXPECT_EQ(CTL.SORTED, 1);
  for (auto name : {"A", "B", "D", "E"}) {
    std::string n = name;
    EXPECT_NE(FINDAR(1, CharArg(n)), 0) << name;
  }
  define(1, "AA");
  // The new entry goes in at the low end, giving AA, A, B, D, E. A bisection for A would meet AA
  // in the first place, turn left and miss it, so the flag must drop to force a scan.
  EXPECT_EQ(CTL.SORTED, 0);
  std::string aa = "AA";
  EXPECT_NE(FINDAR(1, CharArg(aa)), 0);
}

// The whole option is upper-cased but its first character alone decides, so a leading blank means
// off. "OFF" comes after "paged" and so shows that the mode is switched back, not just left unset.
TEST_F(WorkingMemoryTest, SetoocByFirstCharacter) {
  struct Row {
    int line;
    std::string option, upcased;
    std::int32_t ooc;
  } rows[] = {
      {__LINE__, "p", "P", 1},        {__LINE__, "paged", "PAGED", 1},
      {__LINE__, "OFF", "OFF", 0},    {__LINE__, " P", " P", 0},
      {__LINE__, "", "", 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    std::string var = r.option;
    SETOOC(CharArg(var));
    EXPECT_EQ(var, r.upcased);
    EXPECT_EQ(CTL.OOC, r.ooc);
  }
}

}  // namespace
}  // namespace kov
