#include <gtest/gtest.h>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::message_line;
using testing::report_bytes;
using testing::StoreTest;

class ReleaseTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
    Chars name("R.DAT");
    Chars status("NEW");
    DBOPEN(1, name, status);
  }
  // An INT array of `words` elements.
  std::int32_t define(std::int32_t idb, std::string name, std::int32_t words, std::int32_t nvmax) {
    std::int32_t loc = 0;
    DEFINE(idb, CharArg(name), nvmax, 0, words, 1, 0, loc);
    for (std::int32_t i = 0; i < words; ++i) IW(loc + i) = 1000 * (loc) + i;
    return loc;
  }
  std::int32_t entry(std::int32_t idb, std::string name) { return FINDAR(idb, CharArg(name)); }
  std::int32_t loc_of(std::int32_t idb, std::string name) {
    std::int32_t e = entry(idb, name);
    return e ? IW(e + E_LOC) : -1;
  }
  void del(std::int32_t idb, std::string name) { DELETE(idb, CharArg(name)); }
};

TEST_F(ReleaseTest, DeleteClosesTheGapAndLowersHigherLocations) {
  ASSERT_EQ(define(1, "ONE", 10, 0), 1);
  ASSERT_EQ(define(1, "TWO", 20, 0), 11);
  ASSERT_EQ(define(1, "SIX", 5, 0), 31);
  ASSERT_EQ(CTL.NEXT, 36);
  del(1, "one");
  EXPECT_EQ(loc_of(1, "TWO"), 1);
  EXPECT_EQ(loc_of(1, "SIX"), 21);
  EXPECT_EQ(CTL.NEXT, 26);
  EXPECT_EQ(entry(1, "ONE"), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(IW(1 + i), 11000 + i);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IW(21 + i), 31000 + i);
}

TEST_F(ReleaseTest, DeleteOfTheLastCopyMovesNothing) {
  define(1, "ONE", 10, 0);
  define(1, "TWO", 20, 0);
  define(1, "SIX", 5, 0);
  del(1, "SIX");
  EXPECT_EQ(CTL.NEXT, 31);
  EXPECT_EQ(loc_of(1, "TWO"), 11);
  EXPECT_EQ(IW(31), 31000);  // freed words keep their contents
}

TEST_F(ReleaseTest, ArrayWithVersionsKeepsItsEntry) {
  define(1, "V", 4, 2);
  del(1, "V");
  EXPECT_EQ(loc_of(1, "V"), 0);
  EXPECT_EQ(CTL.NEXT, 1);
  EXPECT_EQ(CTL.NARR[1], 1);
  del(1, "V");  // a second DELETE does nothing
  EXPECT_EQ(loc_of(1, "V"), 0);
  del(1, "NONE");  // silent
}

TEST_F(ReleaseTest, RemovingEntryThreeOfFive) {
  for (auto n : {"E5", "E4", "E3", "E2", "E1"}) define(1, n, 1, std::string(n) == "E3" ? 0 : 1);
  SORTDR();
  const std::int32_t top = CTL.TOP;
  auto words_at = [](std::int32_t e) {
    std::vector<std::int32_t> w(IW_ptr(e), IW_ptr(e) + 16);
    return w;
  };
  auto e1 = words_at(top), e2 = words_at(top + 16), e4 = words_at(top + 48), e5 = words_at(top + 64);
  ASSERT_EQ(entry_name(top + 32).view(), "E3  ");
  del(1, "E3");
  EXPECT_EQ(CTL.TOP, top + 16);
  EXPECT_EQ(CTL.NARR[1], 4);
  EXPECT_EQ(CTL.SORTED, 1);
  // E1 and E2 moved up one slot, E4 and E5 stayed; the copies of E1 and E2
  // lay above E3's word, so their LOCs fell by one.
  e1[E_LOC] -= 1;
  e2[E_LOC] -= 1;
  EXPECT_EQ(words_at(top + 16), e1);
  EXPECT_EQ(words_at(top + 32), e2);
  EXPECT_EQ(words_at(top + 48), e4);
  EXPECT_EQ(words_at(top + 64), e5);
  for (auto n : {"E1", "E2", "E4", "E5"}) EXPECT_NE(entry(1, n), 0) << n;
}

TEST_F(ReleaseTest, RemovingEntryOneMovesNoOtherEntry) {
  define(1, "OLD", 3, 0);
  define(1, "NEW", 3, 0);
  const std::int32_t top = CTL.TOP;
  del(1, "NEW");
  EXPECT_EQ(CTL.TOP, top + 16);
  EXPECT_EQ(entry(1, "OLD"), top + 16);
}

TEST_F(ReleaseTest, DelallWithInterleavedDatabases) {
  Chars name("R2.DAT");
  Chars status("NEW");
  DBOPEN(2, name, status);
  define(1, "A1", 3, 0);
  define(2, "B1", 4, 1);
  define(1, "A2", 5, 2);
  define(2, "B2", 6, 0);
  define(1, "A3", 7, 0);
  DELALL(1);
  EXPECT_EQ(entry(1, "A1"), 0);
  EXPECT_EQ(entry(1, "A3"), 0);
  EXPECT_EQ(loc_of(1, "A2"), 0);
  EXPECT_EQ(loc_of(2, "B1"), 1);
  EXPECT_EQ(loc_of(2, "B2"), 5);
  EXPECT_EQ(CTL.NEXT, 11);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IW(1 + i), 4000 + i);  // B1's words, moved down
  for (int i = 0; i < 6; ++i) EXPECT_EQ(IW(5 + i), 13000 + i);
  EXPECT_EQ(CTL.NARR[1], 1);
  EXPECT_EQ(CTL.NARR[2], 2);
}

TEST_F(ReleaseTest, DelallReleasesTheLastTwoMemoryOnlyEntries) {
  define(1, "LAST", 2, 0);
  define(1, "NEXT", 2, 0);
  define(1, "KEEP", 2, 3);
  DELALL(1);
  EXPECT_EQ(NDIR(), 1);
  EXPECT_EQ(loc_of(1, "KEEP"), 0);
  EXPECT_EQ(CTL.NEXT, 1);
}

TEST_F(ReleaseTest, DelallOfAnEmptyOrUnopenedDatabaseIsSilent) {
  DELALL(4);
  DELALL(1);
  EXPECT_EQ(console.out, "");
  EXPECT_EQ(expect_stop([] { DELALL(6); }), 0);
  EXPECT_EQ(console.out, report_bytes("DELALL", 6, "", message_line(16)));
}

TEST_F(ReleaseTest, RemoveMarksAndReleases) {
  define(1, "FILE", 4, 2);
  define(1, "MEM", 4, 0);
  del(1, "FILE");
  const std::int32_t next = CTL.NEXT;
  std::string f = "file";
  REMOVE(1, CharArg(f));
  EXPECT_EQ(f, "FILE");
  EXPECT_EQ(IW(entry(1, "FILE") + E_NDROP), 1);
  EXPECT_EQ(CTL.NEXT, next);
  std::string m = "MEM";
  REMOVE(1, CharArg(m));
  EXPECT_EQ(entry(1, "MEM"), 0);
  EXPECT_EQ(IW(entry(1, "FILE") + E_NDROP), 1);
  EXPECT_EQ(CTL.NEXT, 1);
  define(1, "LIVE", 4, 1);
  std::string l = "LIVE";
  REMOVE(1, CharArg(l));
  EXPECT_EQ(loc_of(1, "LIVE"), 0);
  EXPECT_EQ(IW(entry(1, "LIVE") + E_NDROP), 1);
}

TEST_F(ReleaseTest, ReleaseErrors) {
  expect_reports({
      {__LINE__, [] { std::string n = "abc"; DELETE(0, CharArg(n)); }, "DELETE", 0, message_line(16, "abc")},
      {__LINE__, [] { std::string n = "abc"; REMOVE(7, CharArg(n)); }, "REMOVE", 7, message_line(16, "abc")},
      {__LINE__, [] { std::string n = "gone"; REMOVE(1, CharArg(n)); }, "REMOVE", 1, message_line(8, "GONE")},
  }, "R.DAT", [&] {

  });
}

}  // namespace
}  // namespace kov
