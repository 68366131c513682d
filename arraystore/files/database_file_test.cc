/*
 * Checks the database file format from single words up to whole files left by a close. The coding
 * and position tests call their functions directly. The fixture tests open a database, define or
 * save arrays, close it, and then compare the raw bytes on disk with numbers worked out by hand. A
 * substitute file system is installed for some steps, either to cut transfers short or to record
 * which records are moved. What is checked on disk after a close is what a later open relies on,
 * so several tests reopen the file they have just written.
 */
#include "arraystore/files/database_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "arraystore/arraystore.h"
#include "arraystore/files/file_format.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::kTestTime;
using testing::RecordingFileSystem;
using testing::StoreTest;

// Each row carries its own line number, which SCOPED_TRACE puts into a failure message. The value
// 128 sets the top bit of the lowest byte alone: a decoder that sign-extended that byte would give
// -128.
TEST(WordCoding, LittleEndianTwosComplement) {
  struct Row {
    int line;
    std::int32_t value;
    unsigned char bytes[4];
  } rows[] = {
      {__LINE__, 1, {1, 0, 0, 0}},
      {__LINE__, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {__LINE__, -1, {0xff, 0xff, 0xff, 0xff}},
      {__LINE__, INT32_MIN, {0, 0, 0, 0x80}},
      {__LINE__, 128, {0x80, 0, 0, 0}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    unsigned char out[4];
    dbfile::encode_word(out, r.value);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], r.bytes[i]);
    EXPECT_EQ(dbfile::decode_word(r.bytes), r.value);
  }
}

// A record whose file bytes count 0, 1, ..., 255, 0, 1, ...: word w (from 0)
// is the little-endian reading of bytes 4w to 4w+3, so words 32 to 63 and 96
// to 127 are negative. Both forms of the coding must give exactly these bytes.
TEST(RecordCoding, KnownWordsGiveKnownBytes) {
  std::int32_t words[dbfile::kRecordWords];
  unsigned char expected[dbfile::kRecordBytes];
  for (int b = 0; b < dbfile::kRecordBytes; ++b) expected[b] = static_cast<unsigned char>(b);
  for (int w = 0; w < dbfile::kRecordWords; ++w) {
    std::uint32_t v = 0;
    // Byte 4w+3 goes in first and ends up on top. For w = 1 the bytes 7, 6, 5, 4 give 0x07060504;
    // the mask restarts the count at 0 from word 64 on.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint32_t>((4 * w + i) & 0xff);
    words[w] = static_cast<std::int32_t>(v);
  }
  ASSERT_EQ(words[1], 0x07060504);
  ASSERT_EQ(words[63], static_cast<std::int32_t>(0xfffefdfcu));

  auto check = [&](auto encode, auto decode) {
    // One spare byte on each side holds 0xa5, so a coding that runs past either end of its 512
    // bytes is caught. Starting at bytes + 1 also means the file's side need not be aligned to a
    // word.
    unsigned char bytes[dbfile::kRecordBytes + 2];
    std::memset(bytes, 0xa5, sizeof bytes);
    encode(bytes + 1, words);
    EXPECT_EQ(std::memcmp(bytes + 1, expected, dbfile::kRecordBytes), 0);
    EXPECT_EQ(bytes[0], 0xa5);
    EXPECT_EQ(bytes[dbfile::kRecordBytes + 1], 0xa5);

    std::int32_t back[dbfile::kRecordWords + 2];
    std::fill(std::begin(back), std::end(back), 0x5a5a5a5a);
    decode(back + 1, expected);
    EXPECT_TRUE(std::equal(words, words + dbfile::kRecordWords, back + 1));
    EXPECT_EQ(back[0], 0x5a5a5a5a);
    EXPECT_EQ(back[dbfile::kRecordWords + 1], 0x5a5a5a5a);
  };
  {
    // As a record transfer uses it, the file's side copied in and out.
    SCOPED_TRACE("this host's form");
    // On a little-endian host both helpers hand back the words themselves, so the buffers stay
    // unused and finish_record_read does nothing. Elsewhere the copy goes through the buffer and
    // must be decoded afterwards.
    check(
        [](unsigned char* dst, const std::int32_t* w) {
          unsigned char buffer[dbfile::kRecordBytes];
          std::memcpy(dst, dbfile::record_write_source(w, buffer), dbfile::kRecordBytes);
        },
        [](std::int32_t* w, const unsigned char* src) {
          unsigned char buffer[dbfile::kRecordBytes];
          std::memcpy(dbfile::record_read_target(w, buffer), src, dbfile::kRecordBytes);
          dbfile::finish_record_read(w, buffer);
        });
  }
  {
    SCOPED_TRACE("word-by-word form");
    check(dbfile::encode_record_portable, dbfile::decode_record_portable);
  }
}

// Position (rec, off) has the linear index (rec - 1) * 128 + off, counted from 1. 300 words after
// (2, 1) is 129 + 300 = 429, and 428 = 3 * 128 + 44 gives (4, 45). The rows at 98 and 99 words
// stand on either side of a record's end: offset 128 is still in the record, never offset 0 of the
// next.
TEST(Filpos, LinearRule) {
  struct Row {
    int line;
    std::int64_t nw;
    std::int32_t irec, ioff, rec, off;
  } rows[] = {
      {__LINE__, 98, 2, 30, 2, 128},  {__LINE__, 99, 2, 30, 3, 1},
      {__LINE__, 100, 2, 30, 3, 2},   {__LINE__, 0, 2, 30, 2, 30},
      {__LINE__, 128, 2, 1, 3, 1},    {__LINE__, 256, 2, 1, 4, 1},
      {__LINE__, 300, 2, 1, 4, 45},   {__LINE__, 1000, 2, 1, 9, 105},
      {__LINE__, 1, 5, 128, 6, 1},    {__LINE__, 0, 5, 128, 5, 128},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    // Neither -1 is a valid result, so an output left unset fails the comparison.
    std::int32_t rec = -1, off = -1;
    FILPOS(r.nw, r.irec, r.ioff, rec, off);
    EXPECT_EQ(rec, r.rec);
    EXPECT_EQ(off, r.off);
  }
}

class DatabaseFileTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The overflow test sizes its filler array from this 30000; change both together.
    MAXMEM = 30000;
  }
  void open(std::int32_t idb, std::string name, std::string status) {
    DBOPEN(idb, CharArg(name), CharArg(status));
  }
  void close(std::int32_t idb, std::string opt = "SAVE") { DBCLOS(idb, CharArg(opt)); }
  void define(std::int32_t idb, std::string name, std::int32_t nvmax, std::int32_t nt,
              std::int32_t nr, std::int32_t nc, std::int32_t ms) {
    std::int32_t loc;
    DEFINE(idb, CharArg(name), nvmax, nt, nr, nc, ms, loc);
  }
};

// A file system that moves at most 100 bytes a call, so that every record
// transfer is continued four times from where it stopped.
class PiecemealFiles : public PosixFileSystem {
 public:
  // Passing on a smaller count makes a short transfer without an error. A 512-byte record needs at
  // least six calls, five of 100 bytes and one of 12, each at an offset moved on by what came
  // before.
  ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override {
    return PosixFileSystem::pread(fd, buf, std::min<std::size_t>(n, 100), offset);
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) override {
    return PosixFileSystem::pwrite(fd, buf, std::min<std::size_t>(n, 100), offset);
  }
};

// Record 3 written from words whose bytes are to count 0, 1, ..., 255, 0, 1,
// ... (word w from 0 is bytes 4w to 4w+3, least significant first), in
// pieces, then read back in pieces into RBUF and into other words.
TEST_F(DatabaseFileTest, RecordTransfersByteForByteInPieces) {
  std::int32_t words[dbfile::kRecordWords];
  std::string expected(dbfile::kRecordBytes, '\0');
  for (int b = 0; b < dbfile::kRecordBytes; ++b) expected[b] = static_cast<char>(b);
  for (int w = 0; w < dbfile::kRecordWords; ++w) {
    // b is a multiple of 4 and at most 252, so b + 3 still fits in a byte and nothing carries into
    // the next one. Word 63 has b = 0xfc and becomes 0xfffefdfc.
    const std::uint32_t b = static_cast<std::uint32_t>(4 * w) & 0xffu;
    words[w] = static_cast<std::int32_t>(b | ((b + 1) << 8) | ((b + 2) << 16) | ((b + 3) << 24));
  }
  ASSERT_EQ(words[63], static_cast<std::int32_t>(0xfffefdfcu));
  open(1, "P.DAT", "NEW");
  PiecemealFiles pieces;
  set_file_system(&pieces);
  write_record(1, 3, words);
  // RBUF is counted from 1, so a record fills elements 1 to 128 and element 0 must stay untouched.
  std::copy(std::begin(words), std::end(words), CTL.RBUF + 1);
  write_record(1, 4);
  std::string f = file_bytes("P.DAT");
  ASSERT_EQ(f.size(), 4u * dbfile::kRecordBytes);
  // Record r starts at byte (r - 1) * 512, so record 3 is at 1024 and record 4 runs to the end of
  // the file.
  EXPECT_EQ(f.substr(2 * dbfile::kRecordBytes, dbfile::kRecordBytes), expected);
  EXPECT_EQ(f.substr(3 * dbfile::kRecordBytes), expected);

  // RBUF still holds the expected words from the write; without this fill a read that did nothing
  // would pass.
  std::fill(std::begin(CTL.RBUF), std::end(CTL.RBUF), 0x5a5a5a5a);
  read_record(1, 3);
  EXPECT_EQ(CTL.RBUF[0], 0x5a5a5a5a);
  EXPECT_TRUE(std::equal(words, words + dbfile::kRecordWords, CTL.RBUF + 1));
  std::int32_t back[dbfile::kRecordWords + 2];
  std::fill(std::begin(back), std::end(back), 0x5a5a5a5a);
  read_record(1, 4, back + 1);
  set_file_system(nullptr);
  EXPECT_TRUE(std::equal(words, words + dbfile::kRecordWords, back + 1));
  EXPECT_EQ(back[0], 0x5a5a5a5a);
  EXPECT_EQ(back[dbfile::kRecordWords + 1], 0x5a5a5a5a);
  close(1, "DELETE");
}

// Even an empty database has three records: the header, one area record and one directory record
// (0 div 8 + 1). The header therefore names record 3 for the directory and (2, 1) as the next free
// word.
TEST_F(DatabaseFileTest, NewDatabaseClosedAtOnce) {
  open(1, "T3.DAT", "NEW");
  close(1);
  std::string f = file_bytes("T3.DAT");
  ASSERT_EQ(f.size(), 3u * 512);
  const std::int32_t header[] = {3, 128, 16, 0, 2, 1};
  for (int w = 1; w <= 6; ++w) EXPECT_EQ(file_word(f, 1, w), header[w - 1]) << w;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(file_word(f, 1, 7 + i), kTestTime[i]);
    EXPECT_EQ(file_word(f, 1, 13 + i), kTestTime[i]);
  }
  for (int w = 1; w <= 128; ++w) EXPECT_EQ(file_word(f, 2, w), 0);
}

TEST_F(DatabaseFileTest, ReopenedOldReadsHeaderAndDirectoryRecord) {
  open(1, "T3.DAT", "NEW");
  close(1);
  RecordingFileSystem fs;
  set_file_system(&fs);
  open(1, "T3.DAT", "OLD");
  set_file_system(nullptr);
  // Only the header and the directory are read. Record 2, the arrays' area, is left alone, while
  // the directory record is read although it holds no entry.
  EXPECT_EQ(fs.transfers, (std::vector<std::pair<char, int>>{{'R', 1}, {'R', 3}}));
  EXPECT_EQ(NDIR(), 0);
  EXPECT_EQ(CTL.IOPEN[1], 1);
}

// The example database: AXYZ, INT 100 by 1, 10 versions, all written.
TEST_F(DatabaseFileTest, AxyzFileByteForByte) {
  open(1, "T3.DAT", "NEW");
  std::int32_t loc = 0;
  Chars name("AXYZ");
  DEFINE(1, name, 10, 0, 100, 1, 0, loc);
  // Saving from version 10 down to 1 shows that a version's place follows from its number, not
  // from the order of the saves.
  for (std::int32_t k = 10; k >= 1; --k) {
    for (int j = 0; j < 100; ++j) IW(loc + j) = (k - 1) * 100 + j + 1;
    SAVE(1, name, k);
  }
  close(1);
  std::string f = file_bytes("T3.DAT");
  ASSERT_EQ(f.size(), 5120u);
  const std::int32_t header[] = {10, 128, 16, 1, 9, 105};
  for (int w = 1; w <= 6; ++w) EXPECT_EQ(file_word(f, 1, w), header[w - 1]) << w;
  // Linear word i of the area (from 1) holds i: versions follow one another.
  for (int i = 1; i <= 1000; ++i) {
    int lin = 128 + i;  // (2, 1) is linear index 129
    // For i = 101 the linear index is 229, and 228 = 1 * 128 + 100 gives record 2, word 101.
    ASSERT_EQ(file_word(f, (lin - 1) / 128 + 1, (lin - 1) % 128 + 1), i) << i;
  }
  EXPECT_EQ(file_word(f, 2, 101), 101);  // version 2 begins at (2, 101)
  EXPECT_EQ(file_word(f, 3, 73), 201);   // version 3 at (3, 73)
  EXPECT_EQ(file_word(f, 9, 5), 901);    // version 10 occupies (9, 5) to (9, 104)
  EXPECT_EQ(file_word(f, 9, 104), 1000);
  EXPECT_EQ(file_word(f, 9, 105), 0);
  // Word 1 is the database number, words 2 to 5 are the character codes of the name, and words 12
  // and 13 give the start of the area, (2, 1).
  const std::int32_t entry[] = {1, 65, 88, 89, 90, 0, 100, 1, 0, 10, 10, 2, 1, 0, 100, 0};
  for (int w = 1; w <= 16; ++w) EXPECT_EQ(file_word(f, 10, w), entry[w - 1]) << w;
}

// A directory takes n div 8 + 1 records, so a count that fills its records exactly still adds one
// more: 8 entries take 2 records, as 9 do, and 16 take 3.
TEST_F(DatabaseFileTest, DirectoryRecordsEightToARecord) {
  struct Row {
    int line;
    int entries;
    int dir_records;
  } rows[] = {{__LINE__, 8, 2}, {__LINE__, 9, 2}, {__LINE__, 16, 3}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.line);
    open(1, "D.DAT", "NEW");
    // Each array is a single word, so even 16 of them stay within record 2 and the directory
    // starts at record 3 in every row.
    for (int i = 0; i < r.entries; ++i) define(1, std::string("A").append(std::to_string(i)), 1, 0, 1, 1, 0);
    close(1);
    std::string f = file_bytes("D.DAT");
    // One area record (2), then the directory from record 3.
    ASSERT_EQ(f.size(), static_cast<std::size_t>(2 + r.dir_records) * 512);
    EXPECT_EQ(file_word(f, 1, 1), 3);
    EXPECT_EQ(file_word(f, 1, 4), r.entries);
    // The last entry defined stands first.
    std::string last = std::string("A").append(std::to_string(r.entries - 1));
    // A name fills four words, one character each, padded with blanks.
    last.resize(4, ' ');
    for (int c = 0; c < 4; ++c) EXPECT_EQ(file_word(f, 3, 2 + c), last[c]) << c;
    // Reopened, every entry comes back in its order, with LOC 0.
    RecordingFileSystem fs;
    set_file_system(&fs);
    open(1, "D.DAT", "OLD");
    set_file_system(nullptr);
    ASSERT_EQ(NDIR(), r.entries);
    std::vector<std::pair<char, int>> reads = {{'R', 1}};
    // The opening reads the last directory record even when no entry lies in it: 16 entries give
    // reads of records 1, 3, 4 and 5.
    for (int d = 0; d < r.dir_records; ++d) reads.push_back({'R', 3 + d});
    EXPECT_EQ(fs.transfers, reads);
    for (int i = 0; i < r.entries; ++i) {
      std::string n = std::string("A").append(std::to_string(i));
      std::int32_t e = FINDAR(1, CharArg(n));
      ASSERT_NE(e, 0) << n;
      EXPECT_EQ(IW(e + E_LOC), 0);
    }
    // The next row creates D.DAT afresh under the same name.
    close(1, "DELETE");
  }
}

// An entry on disk keeps the number its database had when it was closed. Loading must replace it
// with the number now in use, or X would be taken for an array of database 1, here a different
// file.
TEST_F(DatabaseFileTest, ClosedAsOneOpenedAsTwo) {
  open(1, "ONE.DAT", "NEW");
  define(1, "X", 2, 1, 2, 2, 0);
  close(1);
  open(1, "M.DAT", "NEW");
  open(2, "ONE.DAT", "OLD");
  std::string x = "X";
  std::int32_t e = FINDAR(2, CharArg(x));
  ASSERT_NE(e, 0);
  EXPECT_EQ(IW(e + E_IDB), 2);
  EXPECT_EQ(FINDAR(1, CharArg(x)), 0);
  EXPECT_EQ(file_word(file_bytes("ONE.DAT"), 3, 1), 1);  // on disk still 1
}

TEST_F(DatabaseFileTest, RddirOverflowLeavesDirectoryAsItWas) {
  open(1, "BIG.DAT", "NEW");
  for (int i = 0; i < 10; ++i) define(1, std::string("B").append(std::to_string(i)), 1, 0, 1, 1, 0);
  close(1);
  open(1, "M.DAT", "NEW");
  // The 16 words taken off are FILL's own entry. The ten entries of BIG.DAT need 160 words, more
  // than the 100 left, so loading them must fail.
  define(1, "FILL", 0, 0, 30000 - 16 - 100, 1, 0);  // leaves 100 free words
  // Free memory lies between NEXT and TOP; the directory sits above it and grows downwards.
  const std::int32_t top = CTL.TOP, next = CTL.NEXT;
  ASSERT_EQ(top - next, 100);
  std::string open_name = "BIG.DAT", old = "OLD";
  int code = expect_stop([&] { DBOPEN(2, CharArg(open_name), CharArg(old)); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(console.out, testing::report_bytes("DBOPEN", 2, std::string(60, '\0'),
                                               testing::message_line(11, "OPEN")));
  // Nothing of BIG.DAT was loaded or kept; the closing dropped FILL.
  EXPECT_EQ(CTL.TOP, MAXMEM + 1);
  EXPECT_EQ(CTL.IOPEN[2], 0);
  // The failed open must not write a shorter directory back: the header on disk still counts ten
  // entries.
  EXPECT_EQ(file_word(file_bytes("BIG.DAT"), 1, 4), 10);
}

}  // namespace
}  // namespace kov
