#include <gtest/gtest.h>

#include <bit>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/version_records.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::message_line;
using testing::RecordingFileSystem;
using testing::report_bytes;
using testing::StoreTest;
using Transfers = std::vector<std::pair<char, int>>;

class VersionsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 30000;
    Chars name("V.DAT");
    Chars status("NEW");
    DBOPEN(1, name, status);
  }
  std::int32_t define(std::string name, std::int32_t nvmax, std::int32_t words) {
    std::int32_t loc = 0;
    DEFINE(1, CharArg(name), nvmax, 0, words, 1, 0, loc);
    return loc;
  }
  std::int32_t entry(std::string name) { return FINDAR(1, CharArg(name)); }
  void fill(std::int32_t loc, std::int32_t words, std::int32_t base) {
    for (std::int32_t i = 0; i < words; ++i) IW(loc + i) = base + i;
  }
};

TEST_F(VersionsTest, VersionsWrittenOutOfOrder) {
  std::int32_t loc = define("TEN", 10, 7);
  fill(loc, 7, 900);
  Chars ten("TEN");
  SAVE(1, ten, 10);
  EXPECT_EQ(IW(entry("TEN") + E_NVW), 10);
  std::vector<std::int32_t> x(7, -1);
  for (std::int32_t v = 1; v <= 9; ++v) {
    FETCH(1, ten, v, x.data());
    EXPECT_EQ(x, std::vector<std::int32_t>(7, 0)) << v;
  }
  fill(loc, 7, 200);
  SAVE(1, ten, 2);
  EXPECT_EQ(IW(entry("TEN") + E_NVW), 10);  // never lowered
  GET(1, ten, 10, loc);
  EXPECT_EQ(IW(loc), 900);
  GET(1, ten, 2, loc);
  EXPECT_EQ(IW(loc + 6), 206);
}

TEST_F(VersionsTest, RecordTransfersOfOneVersion) {
  struct Row {
    int line;
    std::int32_t first_words;  // words reserved before the array, from (2, 1)
    std::int32_t nsize;
    Transfers write, read;
  } rows[] = {
      // Inside one record without reaching word 128.
      {__LINE__, 0, 10, {{'R', 2}, {'W', 2}}, {{'R', 2}}},
      // Ends with word 128 of record 2: record 3 read and written back.
      {__LINE__, 28, 100, {{'R', 2}, {'W', 2}, {'R', 3}, {'W', 3}}, {{'R', 2}, {'R', 3}}},
      // Starts at word 1 and covers exactly one record.
      {__LINE__, 0, 128, {{'R', 2}, {'W', 2}, {'R', 3}, {'W', 3}}, {{'R', 2}, {'R', 3}}},
      // 100 words from word 30 of record 2: R2 = 3, O2 = 2.
      {__LINE__, 29, 100, {{'R', 2}, {'W', 2}, {'R', 3}, {'W', 3}}, {{'R', 2}, {'R', 3}}},
      // Spanning three records: the middle one is never read.
      {__LINE__, 100, 200, {{'R', 2}, {'W', 2}, {'W', 3}, {'R', 4}, {'W', 4}}, {{'R', 2}, {'R', 3}, {'R', 4}}},
      // Two whole records from word 1: R2 = 4, O2 = 1, read and written back.
      {__LINE__, 0, 256, {{'R', 2}, {'W', 2}, {'W', 3}, {'R', 4}, {'W', 4}}, {{'R', 2}, {'R', 3}, {'R', 4}}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    restart("V.DAT");
    Chars pre("PRE");
    Chars aft("AFT");
    if (r.first_words > 0) {
      std::int32_t l = define("PRE", 1, r.first_words);
      fill(l, r.first_words, 5000);
      SAVE(1, pre, 1);
    }
    define("ARR", 1, r.nsize);  // its area starts right after PRE's
    std::int32_t l = define("AFT", 1, 30);
    fill(l, 30, 8000);
    SAVE(1, aft, 1);
    std::int32_t e = entry("ARR");
    std::vector<std::int32_t> x(r.nsize);
    for (std::int32_t i = 0; i < r.nsize; ++i) x[i] = 70000 + i;
    RecordingFileSystem fs;
    set_file_system(&fs);
    WRVER(e, 1, x.data());
    EXPECT_EQ(fs.transfers, r.write);
    fs.transfers.clear();
    std::vector<std::int32_t> y(r.nsize, -1);
    RDVER(e, 1, y.data());
    EXPECT_EQ(fs.transfers, r.read);
    set_file_system(nullptr);
    EXPECT_EQ(y, x);
    // The neighbours' words before and after the version survive.
    if (r.first_words > 0) {
      std::vector<std::int32_t> w(r.first_words);
      FETCH(1, pre, 1, w.data());
      for (std::int32_t i = 0; i < r.first_words; ++i) ASSERT_EQ(w[i], 5000 + i) << i;
    }
    std::vector<std::int32_t> w(30);
    FETCH(1, aft, 1, w.data());
    for (std::int32_t i = 0; i < 30; ++i) ASSERT_EQ(w[i], 8000 + i) << i;
  }
}

// Version 2 of a 400-word array from word 101 of record 2 takes words 117
// to 128 of record 5, the whole of records 6, 7 and 8, and words 1 to 4 of
// record 9. Each word reaches its place in the file, the words around it
// stay, and it comes back into exactly its 300 words.
TEST_F(VersionsTest, VersionOverWholeRecordsInTheFileByteForByte) {
  std::int32_t pad = define("PAD", 1, 100);
  fill(pad, 100, 5000);
  Chars pad_name("PAD");
  SAVE(1, pad_name, 1);
  std::int32_t loc = define("ARR", 3, 400);
  Chars arr("ARR");
  fill(loc, 400, 7000);
  SAVE(1, arr, 3);  // version 3: the words after version 2
  for (std::int32_t i = 0; i < 400; ++i) {
    const auto u = static_cast<std::uint32_t>(i);
    IW(loc + i) = static_cast<std::int32_t>(0x80402010u + 0x01020304u * u);
  }
  SAVE(1, arr, 2);
  std::string f = file_bytes("V.DAT");
  // RBUF is left holding the last record moved, as when every record passed
  // through it.
  for (int w = 1; w <= 128; ++w) ASSERT_EQ(CTL.RBUF[w], file_word(f, 9, w)) << w;
  for (std::int32_t i = 0; i < 400; ++i) {
    const int lin = 128 + 100 + 400 + i;  // (2, 1) is linear word 128, from 0
    ASSERT_EQ(file_word(f, lin / 128 + 1, lin % 128 + 1), IW(loc + i)) << i;
  }
  EXPECT_EQ(file_word(f, 5, 116), 0);    // version 1, never written
  EXPECT_EQ(file_word(f, 9, 5), 7000);   // version 3
  EXPECT_EQ(file_word(f, 2, 100), 5099);
  // Word 13 of the version, 0x8c584440, opens record 6.
  EXPECT_EQ(f.substr(5 * 512, 4), "\x40\x44\x58\x8c");

  std::vector<std::int32_t> x(402, -1);
  FETCH(1, arr, 2, x.data() + 1);
  EXPECT_EQ(x.front(), -1);
  EXPECT_EQ(x.back(), -1);
  for (std::int32_t i = 0; i < 400; ++i) ASSERT_EQ(x[i + 1], IW(loc + i)) << i;
  for (int w = 1; w <= 128; ++w) ASSERT_EQ(CTL.RBUF[w], file_word(f, 9, w)) << w;
  FETCH(1, arr, 3, x.data() + 1);
  for (std::int32_t i = 0; i < 400; ++i) ASSERT_EQ(x[i + 1], 7000 + i) << i;
}

TEST_F(VersionsTest, TwoArraysSharingARecordStayApart) {
  std::int32_t la = define("A", 3, 20);
  std::int32_t lb = define("B", 3, 20);
  Chars a("A");
  Chars b("B");
  for (std::int32_t v = 1; v <= 3; ++v) {
    fill(la, 20, 100 * v);
    SAVE(1, a, v);
    fill(lb, 20, 1000 * v);
    SAVE(1, b, v);
  }
  for (std::int32_t v = 1; v <= 3; ++v) {
    GET(1, a, v, la);
    GET(1, b, v, lb);
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(IW(la + i), 100 * v + i);
      ASSERT_EQ(IW(lb + i), 1000 * v + i);
    }
  }
}

TEST_F(VersionsTest, GetGivesACopyOnDemandAndReusesIt) {
  std::int32_t loc = define("G", 2, 5);
  fill(loc, 5, 10);
  Chars g("G");
  SAVE(1, g, 1);
  fill(loc, 5, 20);
  SAVE(1, g, 2);
  DELETE(1, g);
  EXPECT_EQ(CTL.NEXT, 1);
  std::int32_t l1 = 0, l2 = 0;
  GET(1, g, 1, l1);
  EXPECT_EQ(l1, 1);
  EXPECT_EQ(CTL.NEXT, 6);
  EXPECT_EQ(IW(1), 10);
  GET(1, g, 2, l2);
  EXPECT_EQ(l2, 1);
  EXPECT_EQ(CTL.NEXT, 6);
  EXPECT_EQ(IW(1), 20);
}

TEST_F(VersionsTest, GetUsesTheLastFreeWord) {
  define("FILE", 1, 40);
  Chars f("FILE");
  SAVE(1, f, 1);
  DELETE(1, f);
  define("FILL", 0, 30000 - 16 - 16 - 40);
  EXPECT_EQ(CTL.TOP - CTL.NEXT, 40);
  std::int32_t loc;
  GET(1, f, 1, loc);
  EXPECT_EQ(CTL.NEXT, CTL.TOP);
}

TEST_F(VersionsTest, StoreThenGetIntoAnExistingCopy) {
  std::int32_t loc = define("S", 2, 4);
  fill(loc, 4, 1);
  Chars s("S");
  const std::int32_t x[4] = {9, 8, 7, 6};
  STORE(1, s, 2, x);
  EXPECT_EQ(IW(loc), 1);  // the copy is untouched
  std::int32_t y[4];
  FETCH(1, s, 2, y);
  EXPECT_EQ(std::vector<std::int32_t>(y, y + 4), std::vector<std::int32_t>(x, x + 4));
  EXPECT_EQ(IW(loc), 1);
  GET(1, s, 2, loc);
  EXPECT_EQ(IW(loc + 3), 6);
}

TEST_F(VersionsTest, TransferErrors) {
  expect_reports({
      {__LINE__, [] { std::string n = "mem"; std::int32_t l; GET(0, CharArg(n), 1, l); }, "GET", 0, message_line(16, "mem")},
      {__LINE__, [] { std::string n = "none"; std::int32_t l; GET(1, CharArg(n), 3, l); }, "GET", 1, message_line(8, "NONE")},
      {__LINE__, [] { std::string n = "mem"; std::int32_t l; GET(1, CharArg(n), 3, l); }, "GET", 1, message_line(9, "MEM", 3)},
      {__LINE__, [] { std::string n = "file"; std::int32_t l; GET(1, CharArg(n), 0, l); }, "GET", 1, message_line(7, "?", 0)},
      {__LINE__, [] { std::string n = "file"; std::int32_t l; GET(1, CharArg(n), -2, l); }, "GET", 1, message_line(7, "?", -2)},
      {__LINE__, [] { std::string n = "file"; std::int32_t l; GET(1, CharArg(n), 1, l); }, "GET", 1, message_line(10, "?", 1)},
      {__LINE__, [] { std::string n = "none"; SAVE(1, CharArg(n), 0); }, "SAVE", 1, message_line(7, "none")},
      {__LINE__, [] { std::string n = "file"; SAVE(1, CharArg(n), -1); }, "SAVE", 1, message_line(7, "file", -1)},
      {__LINE__, [] { std::string n = "none"; SAVE(1, CharArg(n), 2); }, "SAVE", 1, message_line(8, "NONE", 2)},
      {__LINE__, [] { std::string n = "mem"; SAVE(1, CharArg(n), 1); }, "SAVE", 1, message_line(12, "MEM", 1)},
      {__LINE__, [] { std::string n = "live"; SAVE(1, CharArg(n), 4); }, "SAVE", 1, message_line(13, "LIVE", 4)},
      {__LINE__, [] { std::string n = "file"; SAVE(1, CharArg(n), 1); }, "SAVE", 1, message_line(14, "FILE", 1)},
      {__LINE__, [] { std::string n = "file"; SAVE(6, CharArg(n), 1); }, "SAVE", 6, message_line(16, "file")},
      {__LINE__, [] { std::string n = "none"; std::int32_t x[4]; FETCH(1, CharArg(n), 2, x); }, "FETCH", 1, message_line(8, "NONE", 2)},
      {__LINE__, [] { std::string n = "mem"; std::int32_t x[4]; FETCH(1, CharArg(n), 2, x); }, "FETCH", 1, message_line(9, "MEM", 2)},
      {__LINE__, [] { std::string n = "file"; std::int32_t x[4]; FETCH(1, CharArg(n), 1, x); }, "FETCH", 1, message_line(10, "?", 1)},
      {__LINE__, [] { std::string n = "file"; std::int32_t x[4]; FETCH(0, CharArg(n), 1, x); }, "FETCH", 0, message_line(16, "file")},
      {__LINE__, [] { std::string n = "file"; std::int32_t x[4] = {}; STORE(1, CharArg(n), 0, x); }, "STORE", 1, message_line(7, "file")},
      {__LINE__, [] { std::string n = "none"; std::int32_t x[4] = {}; STORE(1, CharArg(n), 1, x); }, "STORE", 1, message_line(8, "NONE", 1)},
      {__LINE__, [] { std::string n = "mem"; std::int32_t x[4] = {}; STORE(1, CharArg(n), 1, x); }, "STORE", 1, message_line(12, "MEM", 1)},
      {__LINE__, [] { std::string n = "file"; std::int32_t x[4] = {}; STORE(1, CharArg(n), 3, x); }, "STORE", 1, message_line(13, "FILE", 3)},
      {__LINE__, [] { std::string n = "file"; std::int32_t x[4] = {}; STORE(9, CharArg(n), 3, x); }, "STORE", 9, message_line(16, "file")},
  }, "V.DAT", [&] {
    define("MEM", 0, 4);
    define("LIVE", 3, 4);
    define("FILE", 2, 4);
    Chars f("FILE");
    DELETE(1, f);
  });
}

TEST_F(VersionsTest, GetOfVersionZeroGivesTheCopyFirst) {
  define("FILE", 2, 4);
  Chars f("FILE");
  DELETE(1, f);
  EXPECT_EQ(expect_stop([&] {
              std::int32_t l;
              GET(1, f, 0, l);
            }),
            0);
  // The report's closing released the copy given before the version test.
  EXPECT_EQ(console.out, report_bytes("GET", 1, "V.DAT", message_line(7, "?", 0)));
}

TEST_F(VersionsTest, GetWithoutRoomChangesNothing) {
  define("FILE", 1, 40);
  Chars f("FILE");
  SAVE(1, f, 1);
  DELETE(1, f);
  define("FILL", 0, 30000 - 16 - 16 - 39);
  RecordingFileSystem fs;
  set_file_system(&fs);
  EXPECT_EQ(expect_stop([&] {
              std::int32_t l;
              GET(1, f, 1, l);
            }),
            0);
  set_file_system(nullptr);
  EXPECT_EQ(console.out, report_bytes("GET", 1, "V.DAT", message_line(11, "FILE", 1)));
  EXPECT_EQ(fs.transfers.front(), (std::pair<char, int>{'W', 1}));  // straight to the closing
  EXPECT_EQ(file_word(file_bytes("V.DAT"), 1, 4), 1);
  EXPECT_EQ(CTL.NEXT, 1);  // the closing released FILL; GET had taken nothing
}

// REAL elements reach the file as their IEEE bit patterns, low half first and
// each word least significant byte first, also when an element is split
// between two records; read back they have the same bits.
TEST_F(VersionsTest, RealElementsInTheFileByteForByte) {
  define("PAD", 1, 127);  // the REAL area starts at word 128 of record 2
  std::int32_t loc = 0;
  Chars r("R");
  DEFINE(1, r, 1, 1, 2, 1, 0, loc);
  const double values[] = {0.1, -0.0};
  for (int k = 0; k < 2; ++k) store_real(IW_ptr(loc + 2 * k), values[k]);
  SAVE(1, r, 1);
  const unsigned char expected[] = {0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f,  // 0.1
                                    0, 0, 0, 0, 0, 0, 0, 0x80};                      // -0.0
  std::string f = file_bytes("V.DAT");
  const std::size_t at = 512 + 127 * 4;
  ASSERT_GE(f.size(), at + sizeof expected);
  for (std::size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(f[at + i]), expected[i]) << i;
  }
  for (int w = 0; w < 4; ++w) IW(loc + w) = -1;
  GET(1, r, 1, loc);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(load_real(IW_ptr(loc + 2 * k))),
              std::bit_cast<std::uint64_t>(values[k]));
  }
}

}  // namespace
}  // namespace kov
