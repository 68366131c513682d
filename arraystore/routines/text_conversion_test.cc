#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/files/database_file.h"
#include "arraystore/routines/text_conversion.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::file_word;
using testing::message_line;
using testing::report_bytes;
using testing::StoreTest;

// Lines of a text file, each ended by CR LF.
std::string text_of(std::initializer_list<std::string> lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

std::string header(const char* name, int nvmax, int nt, int nr, int nc, int ms, int nvw) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%-4s %10d %10d %10d %10d %10d %10d", name, nvmax, nt, nr, nc, ms, nvw);
  return buf;
}

// A list-directed record of one number: a blank, then the number's text
// right-justified in its field.
std::string list_line(const std::string& text, std::size_t width) {
  std::string line(1 + (width > text.size() ? width - text.size() : 0), ' ');
  line += text;
  return line;
}

std::string integer_line(std::int32_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %11d", v);
  return buf;
}

// The value a text of 16 significant digits gives back.
double rounded16(double v) {
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15).ptr;
  double back = 0;
  std::from_chars(buf, end, back);
  return back;
}

// Reals over many magnitudes and both signs, most with 17 significant digits.
std::vector<double> sample_reals(std::size_t n, std::uint64_t seed) {
  std::vector<double> v;
  std::uint64_t x = seed;
  const double scales[] = {1e-300, 1e-20, 1e-3, 0.5, 1.0, 3.0, 1e6, 9999999.0, 1e7, 1e15, 1e150, 1e300};
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    double f = static_cast<double>(x >> 11) / 9007199254740992.0;  // [0, 1)
    double s = scales[(x >> 3) % (sizeof scales / sizeof scales[0])];
    v.push_back(((x >> 7) & 1 ? -1.0 : 1.0) * (1.0 + f) * s);
  }
  v[0] = 0.0;
  return v;
}

class TextConversionTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    fresh_store();
  }

  // The store as SetUp leaves it, for each row of a table that stops.
  void fresh_store() {
    restart();
    MAXMEM = 50000;
    DBOPEN(1, Chars("TC1.DAT"), Chars("NEW"));
    DBOPEN(2, Chars("TC2.DAT"), Chars("NEW"));
  }

  static std::int32_t define(std::int32_t idb, std::string name, std::int32_t nvmax, std::int32_t nt,
                             std::int32_t nr, std::int32_t nc, std::int32_t ms) {
    std::int32_t loc = 0;
    DEFINE(idb, CharArg(name), nvmax, nt, nr, nc, ms, loc);
    return loc;
  }
  static void save(std::int32_t idb, std::string name, std::int32_t v) { SAVE(idb, CharArg(name), v); }
  static std::int32_t entry(std::int32_t idb, std::string name) { return FINDAR(idb, CharArg(name)); }
  static std::vector<std::int32_t> fetch(std::int32_t idb, std::string name, std::int32_t v) {
    std::int32_t e = entry(idb, name);
    std::vector<std::int32_t> x(static_cast<std::size_t>(IW(e + E_NSIZE)));
    FETCH(idb, CharArg(name), v, x.data());
    return x;
  }
  static void put_reals(std::int32_t loc, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) store_real(IW_ptr(loc + 2 * static_cast<std::int32_t>(i)), values[i]);
  }
};

TEST_F(TextConversionTest, FileBytesOverALongerFile) {
  // An INT array, a REAL and a CMPX one of the examples of the list-directed
  // forms, a memory-only array and an array of another database.
  std::int32_t li = define(1, "IA", 3, 0, 2, 2, 0);
  for (std::int32_t v = 1; v <= 2; ++v) {
    const std::int32_t values[] = {v, -v * 10, INT32_MIN, INT32_MAX};
    for (int i = 0; i < 4; ++i) IW(li + i) = values[i];
    save(1, "IA", v);
  }
  std::int32_t lm = define(1, "MEM", 0, 0, 3, 1, 0);
  IW(lm) = 77;
  std::int32_t lr = define(1, "RS", 1, 1, 3, 3, 1);  // SYMM of order 3: 6 lines
  put_reals(lr, {1.0, -2.5, 9999999.0, 123456.789, 0.1, 12345678.0});
  save(1, "RS", 1);
  std::int32_t lc = define(1, "CD", 2, 2, 2, 2, 2);  // DIAG of order 2: 2 lines
  put_reals(lc, {1.0, -2.0, 0.0, 0.5});
  save(1, "CD", 2);
  std::int32_t lo = define(2, "OTHR", 1, 0, 1, 1, 0);
  IW(lo) = 5;
  save(2, "OTHR", 1);

  std::string old;
  for (int i = 0; i < 500; ++i) old += "AN OLDER AND LONGER TEXT FILE LINE\r\n";
  write_file("OUT.ASC", old);
  DB2TXT(1, "OUT.ASC");

  // Directory order: the newest entry first.
  const std::string zero = "0.000000000000000E+000";
  EXPECT_EQ(file_bytes("OUT.ASC"),
            text_of({header("CD", 2, 2, 2, 2, 2, 2),
                     list_line("(" + zero + "," + zero + ")", 51),
                     list_line("(" + zero + "," + zero + ")", 51),
                     list_line("(1.000000000000000,-2.000000000000000)", 51),
                     list_line("(" + zero + ",5.000000000000000E-001)", 51),
                     header("RS", 1, 1, 3, 3, 1, 1),
                     list_line("1.000000000000000", 24),
                     list_line("-2.500000000000000", 24),
                     list_line("9999999.000000000000000", 24),
                     list_line("123456.789000000000000", 24),
                     list_line("1.000000000000000E-001", 24),
                     list_line("1.234567800000000E+007", 24),
                     header("IA", 3, 0, 2, 2, 0, 2),
                     integer_line(1), integer_line(-10), integer_line(INT32_MIN), integer_line(INT32_MAX),
                     integer_line(2), integer_line(-20), integer_line(INT32_MIN), integer_line(INT32_MAX),
                     "$$$$"}));
  EXPECT_EQ(header("IA", 3, 0, 2, 2, 0, 2).size(), 70u);
  EXPECT_EQ(integer_line(INT32_MIN), " -2147483648");
  EXPECT_EQ(list_line("1.000000000000000", 24), std::string(8, ' ') + "1.000000000000000");
}

TEST_F(TextConversionTest, RoundTripsEveryTypeAndMode) {
  struct Row {
    int line;
    const char* name;
    std::int32_t nt, nr, nc, ms, nvmax, nvw;
  } rows[] = {
      {__LINE__, "RGEN", 1, 7, 5, 0, 4, 3},
      {__LINE__, "CGEN", 2, 3, 4, 0, 2, 2},
      {__LINE__, "RSYM", 1, 6, 6, 1, 2, 1},
      {__LINE__, "CSYM", 2, 4, 4, 1, 1, 1},
      {__LINE__, "RDIA", 1, 9, 9, 2, 3, 3},
      {__LINE__, "CDIA", 2, 5, 5, 2, 2, 1},
      {__LINE__, "ISYM", 0, 5, 5, 1, 2, 2},
      {__LINE__, "IDIA", 0, 4, 4, 2, 1, 1},
  };
  // An odd-sized array first on each side, so that the reals of the arrays
  // begin at odd and even words alike.
  define(1, "ODD", 0, 0, 3, 1, 0);
  define(2, "ODD2", 0, 0, 1, 1, 0);
  std::uint64_t seed = 1;
  for (const Row& r : rows) {
    std::int32_t loc = define(1, r.name, r.nvmax, r.nt, r.nr, r.nc, r.ms);
    std::int32_t nsize = IW(entry(1, r.name) + E_NSIZE);
    for (std::int32_t v = 1; v <= r.nvw; ++v) {
      if (r.nt == 0) {
        for (std::int32_t w = 0; w < nsize; ++w) IW(loc + w) = (v * 1000 + w) * (w % 2 ? -1 : 1);
      } else {
        put_reals(loc, sample_reals(static_cast<std::size_t>(nsize / 2), seed++));
      }
      save(1, r.name, v);
    }
  }
  DB2TXT(1, "RT.ASC");
  TXT2DB("RT.ASC", 2);

  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    std::int32_t e1 = entry(1, r.name), e2 = entry(2, r.name);
    ASSERT_NE(e2, 0);
    for (int w : {E_NT, E_NR, E_NC, E_MS, E_NVMAX, E_NVW, E_NSIZE}) EXPECT_EQ(IW(e2 + w), IW(e1 + w)) << w;
    EXPECT_EQ(IW(e2 + E_NDROP), 0);
    std::vector<std::int32_t> last;
    for (std::int32_t v = 1; v <= r.nvw; ++v) {
      SCOPED_TRACE(v);
      std::vector<std::int32_t> a = fetch(1, r.name, v), b = fetch(2, r.name, v);
      ASSERT_EQ(a.size(), b.size());
      if (r.nt == 0) {
        EXPECT_EQ(a, b);
      } else {
        for (std::size_t k = 0; k + 1 < a.size(); k += 2) {
          double x = load_real(&a[k]);
          EXPECT_EQ(load_real(&b[k]), rounded16(x)) << "word " << k << " value " << x;
        }
      }
      last = b;
    }
    // The import leaves the last version in memory.
    std::int32_t loc = IW(e2 + E_LOC);
    ASSERT_GT(loc, 0);
    EXPECT_EQ(std::vector<std::int32_t>(IW_ptr(loc), IW_ptr(loc) + last.size()), last);
  }
}

// The largest real shows as 1.797693134862316E+308, above itself: it must
// still read back, in a real and in both parts of a complex.
TEST_F(TextConversionTest, LargestRealsRoundTrip) {
  const double big = std::numeric_limits<double>::max();
  std::int32_t r = define(1, "R", 1, 1, 1, 2, 0);
  put_reals(r, {big, -big});
  save(1, "R", 1);
  std::int32_t c = define(1, "C", 1, 2, 1, 1, 0);
  put_reals(c, {-big, big});
  save(1, "C", 1);
  DB2TXT(1, "BIG.ASC");
  TXT2DB("BIG.ASC", 2);
  for (const char* name : {"R", "C"}) {
    SCOPED_TRACE(name);
    std::vector<std::int32_t> a = fetch(1, name, 1), b = fetch(2, name, 1);
    EXPECT_EQ(a, b);
  }
}

TEST_F(TextConversionTest, ArrayWithoutWrittenVersions) {
  std::int32_t loc = define(1, "NONE", 3, 1, 2, 2, 0);
  put_reals(loc, {1.5, 2.5, 3.5, 4.5});
  DB2TXT(1, "NV.ASC");
  EXPECT_EQ(file_bytes("NV.ASC"), text_of({header("NONE", 3, 1, 2, 2, 0, 0), "$$$$"}));
  EXPECT_EQ(load_real(IW_ptr(loc + 6)), 4.5);  // memory not touched

  TXT2DB("NV.ASC", 2);
  std::int32_t e = entry(2, "NONE");
  ASSERT_NE(e, 0);
  EXPECT_EQ(IW(e + E_NVMAX), 3);
  EXPECT_EQ(IW(e + E_NVW), 0);
  EXPECT_GT(IW(e + E_LOC), 0);
}

TEST_F(TextConversionTest, OnlyMemoryArraysAndOtherDatabases) {
  define(1, "M1", 0, 0, 2, 2, 0);
  define(1, "M2", -1, 1, 2, 2, 0);
  define(2, "D2", 1, 0, 1, 1, 0);
  DB2TXT(1, "MEM.ASC");
  EXPECT_EQ(file_bytes("MEM.ASC"), "$$$$\r\n");
  for (std::int32_t idb : {0, 3, 6, -1}) {
    SCOPED_TRACE(idb);
    DB2TXT(idb, "NONE.ASC");
    EXPECT_EQ(file_bytes("NONE.ASC"), "$$$$\r\n");
  }
  const std::int32_t n = NDIR(), next = CTL.NEXT;
  TXT2DB("MEM.ASC", 2);
  EXPECT_EQ(NDIR(), n);
  EXPECT_EQ(CTL.NEXT, next);
  EXPECT_EQ(std::string(NAMCOM.ROUTNM, 6), "TXT2DB");
}

TEST_F(TextConversionTest, ExportTwiceGivesTheSameFile) {
  std::int32_t loc = define(1, "TWO", 3, 1, 2, 1, 0);
  put_reals(loc, {0.1, 1.0 / 3.0});
  save(1, "TWO", 2);
  put_reals(loc, {7.0, -8.0});
  save(1, "TWO", 1);
  put_reals(loc, {99.0, 99.0});  // unsaved change, lost by the export
  std::int32_t removed = define(1, "GONE", 1, 0, 1, 1, 0);
  IW(removed) = 42;
  save(1, "GONE", 1);
  REMOVE(1, Chars("GONE"));  // marked removed, exported all the same

  DB2TXT(1, "A.ASC");
  const std::string first = file_bytes("A.ASC");
  EXPECT_EQ(load_real(IW_ptr(IW(entry(1, "TWO") + E_LOC))), 0.1);  // holds version NVW
  EXPECT_GT(IW(entry(1, "GONE") + E_LOC), 0);                      // brought back by GET
  EXPECT_EQ(std::string(NAMCOM.ROUTNM, 6), "GET   ");
  DB2TXT(1, "A.ASC");
  EXPECT_EQ(file_bytes("A.ASC"), first);
  EXPECT_NE(first.find(header("GONE", 1, 0, 1, 1, 0, 1) + "\r\n" + integer_line(42) + "\r\n"),
            std::string::npos);
}

TEST_F(TextConversionTest, ReaderTakesWiderForms) {
  // Words left by an earlier array: the new arrays are placed on them, and a
  // null value keeps what is there.
  std::int32_t scratch = define(2, "SCR", 0, 0, 21, 1, 0);
  ASSERT_EQ(scratch, 1);
  for (std::int32_t w = 1; w <= 21; ++w) IW(w) = 0;
  IW(3) = 555;                     // INTS element 3 (words 1-3)
  store_real(IW_ptr(12), 42.5);    // REAL element 5 (words 4-13)
  store_real(IW_ptr(18), -1.25);   // CPX element 2 (words 14-21)
  store_real(IW_ptr(20), 6.5);
  DELETE(2, Chars("SCR"));

  write_file("W.ASC", text_of({header("ints", 2, 0, 3, 1, 0, 1), "", "   ", "  7 8 9", "-2, 5", ",",
                               header("REAL", 1, 1, 5, 1, 0, 1), "1.5D2", "2", "-.5e-1", "  3.25  4.5", ",",
                               header("CPX", 1, 2, 2, 1, 0, 1), "( 1.5 , -2 )", ","}));
  TXT2DB("W.ASC", 2);

  EXPECT_EQ(fetch(2, "INTS", 1), (std::vector<std::int32_t>{7, -2, 555}));
  std::vector<std::int32_t> r = fetch(2, "REAL", 1);
  const double reals[] = {150.0, 2.0, -0.05, 3.25, 42.5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(load_real(&r[2 * k]), reals[k]) << k;
  std::vector<std::int32_t> c = fetch(2, "CPX", 1);
  const double parts[] = {1.5, -2.0, -1.25, 6.5};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(load_real(&c[2 * k]), parts[k]) << k;
  // The name was upper-cased; the file ended without its terminator, and
  // the last array of the file stands first (new entries go in front).
  EXPECT_NE(entry(2, "INTS"), 0);
  EXPECT_EQ(entry_name(CTL.TOP).view(), "CPX ");
  DB2TXT(2, "W2.ASC");  // the text unit is free again
  EXPECT_EQ(file_bytes("W2.ASC").substr(0, 4), "CPX ");
}

TEST_F(TextConversionTest, HeaderFieldsBlankAndShort) {
  // Blanks inside a number field are ignored and a short line reads as if
  // filled with blanks: MS and NVW blank are 0. Nothing after the
  // terminator is read.
  write_file("S.ASC", text_of({std::string("SHRT") + "          1" + "          0" + "        1 2" + "     1",
                               "$$$$", "NOT A HEADER"}));
  TXT2DB("S.ASC", 2);
  std::int32_t e = entry(2, "SHRT");
  ASSERT_NE(e, 0);
  EXPECT_EQ(IW(e + E_NVMAX), 1);
  EXPECT_EQ(IW(e + E_NT), 0);
  EXPECT_EQ(IW(e + E_NR), 12);
  EXPECT_EQ(IW(e + E_NC), 1);
  EXPECT_EQ(IW(e + E_MS), 0);
  EXPECT_EQ(IW(e + E_NVW), 0);
  EXPECT_EQ(NDIR(), 1);
}

TEST_F(TextConversionTest, ImportErrorsNameTheirRoutine) {
  struct Row {
    int line;
    std::string text;
    const char* routine;
    std::string third;
  } rows[] = {
      {__LINE__, text_of({header("ONE", 1, 0, 1, 1, 0, 1), "1", header("OLD", 1, 0, 1, 1, 0, 0)}),
       "DEFINE", message_line(6, "OLD ")},
      {__LINE__, text_of({header("ONE", 2, 0, 1, 1, 0, 3), "1", "2", "3"}), "SAVE",
       message_line(13, "ONE ", 3)},
      {__LINE__, text_of({header("ONE", 0, 0, 1, 1, 0, 1), "1"}), "SAVE", message_line(12, "ONE ", 1)},
      {__LINE__, text_of({header("ONE", 1, 3, 1, 1, 0, 0)}), "DEFINE", message_line(1, "ONE ")},
      {__LINE__, text_of({header("ONE", 1, 0, 2, 3, 1, 0)}), "DEFINE", message_line(5, "ONE ")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    fresh_store();
    define(2, "OLD", 1, 0, 1, 1, 0);
    write_file("E.ASC", r.text);
    EXPECT_EQ(expect_stop([] { TXT2DB("E.ASC", 2); }), 0);
    EXPECT_EQ(console.out, report_bytes(r.routine, 2, "TC2.DAT", r.third));
  }
}

TEST_F(TextConversionTest, ErrorSixKeepsEarlierArrays) {
  define(2, "OLD", 1, 0, 1, 1, 0);
  write_file("E.ASC", text_of({header("ONE", 1, 0, 1, 1, 0, 1), "11", header("TWO", 1, 0, 1, 1, 0, 1), "22",
                               header("OLD", 1, 0, 1, 1, 0, 0), header("NOT", 1, 0, 1, 1, 0, 0)}));
  EXPECT_EQ(expect_stop([] { TXT2DB("E.ASC", 2); }), 0);
  EXPECT_EQ(console.out, report_bytes("DEFINE", 2, "TC2.DAT", message_line(6, "OLD ")));
  const std::string db = file_bytes("TC2.DAT");
  EXPECT_EQ(file_word(db, 1, 4), 3);  // OLD, ONE and TWO
  // Their areas follow OLD's one word, each holding its saved version.
  EXPECT_EQ(file_word(db, 2, 2), 11);
  EXPECT_EQ(file_word(db, 2, 3), 22);
}

// Headers whose shapes have no 4-byte size, after a filler that leaves few
// free words: DEFINE refuses each with error 11 before any element line is
// read, for every type and mode, in out-of-core mode too. The filler stays.
TEST_F(TextConversionTest, HeadersPastTheFourByteSizes) {
  constexpr std::int32_t kMax = INT32_MAX;
  const std::string filler = header("FILL", 1, 0, 49000, 1, 0, 0);
  struct Row {
    int line;
    std::int32_t nt, ms, nr, nc;
    std::string element;
  } rows[] = {
      // The crashing file: CMPX, NR and NC 2147483647, one version.
      {__LINE__, 2, 0, kMax, kMax, "(1.5,2.5)"},
      {__LINE__, 2, 1, kMax, kMax, "(1.5,2.5)"},
      {__LINE__, 2, 2, kMax, kMax, "(1.5,2.5)"},
      {__LINE__, 1, 0, kMax, kMax, "1.5"},
      {__LINE__, 1, 1, kMax, kMax, "1.5"},
      {__LINE__, 1, 2, 1073741824, 1073741824, "1.5"},
      {__LINE__, 0, 0, 65536, 32768, "7"},
      {__LINE__, 0, 1, 65536, 65536, "7"},
      {__LINE__, 0, 0, kMax, kMax, "7"},
  };
  for (const Row& r : rows) {
    for (const char* ooc : {"N", "P"}) {
      SCOPED_TRACE(::testing::Message() << "line " << r.line << ", option " << ooc);
      fresh_store();
      std::string option = ooc;
      SETOOC(CharArg(option));
      std::string text = filler + "\r\n" + header("C", 1, r.nt, r.nr, r.nc, r.ms, 1) + "\r\n";
      for (int i = 0; i < 60; ++i) text += r.element + "\r\n";
      write_file("BIG.ASC", text);
      EXPECT_EQ(expect_stop([] { TXT2DB("BIG.ASC", 1); }), 0);
      EXPECT_EQ(console.out, report_bytes("DEFINE", 1, "TC1.DAT", message_line(11, "C   ")));
      const std::string db = file_bytes("TC1.DAT");
      EXPECT_EQ(file_word(db, 1, 4), 1);  // FILL alone
      EXPECT_EQ(file_word(db, 1, 5), 2 + 49000 / 128);
      EXPECT_EQ(file_word(db, 1, 6), 1 + 49000 % 128);
    }
  }
}

TEST_F(TextConversionTest, MissingTextFile) {
  for (const char* name : {"NOSUCH.ASC", "NOSUCH.ASC   "}) {
    SCOPED_TRACE(name);
    console.out.clear();
    reset_text_state();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { TXT2DB(name, 2); }), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // nothing to tell but the report
    EXPECT_EQ(console.out, report_bytes("TXT2DB", 2, "TC2.DAT", message_line(21)));
  }
  EXPECT_FALSE(file_exists("NOSUCH.ASC"));
}

// What is there but cannot be read as a text file (a folder, a device, a
// pipe that no one writes, a link to one, a file that may not be read):
// error 21 like a missing file, with the reason on standard error. None of
// them makes the open wait.
TEST_F(TextConversionTest, FolderIsNoTextFile) {
  ASSERT_EQ(::mkdir("DIR.ASC", 0777), 0);
  ASSERT_EQ(::mkfifo("PIPE.ASC", 0666), 0);
  ASSERT_EQ(::symlink("PIPE.ASC", "LINK.ASC"), 0);
  write_file("IN.ASC", text_of({"$$$$"}));
  struct Row {
    int line;
    bool refusing;
    std::string name;
    std::string err;
  } rows[] = {
      {__LINE__, false, "DIR.ASC", "KOV: text file DIR.ASC cannot be used: Is a directory\n"},
      {__LINE__, false, "/dev/null ", "KOV: text file /dev/null cannot be used: a device, not a regular file\n"},
      {__LINE__, false, "PIPE.ASC", "KOV: text file PIPE.ASC cannot be used: a pipe, not a regular file\n"},
      {__LINE__, false, "LINK.ASC", "KOV: text file LINK.ASC cannot be used: a pipe, not a regular file\n"},
      {__LINE__, true, "IN.ASC", "KOV: text file IN.ASC cannot be used: Permission denied\n"},
  };
  // An open that waits for a writer ends the test binary here, not never.
  ::alarm(10);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    fresh_store();
    testing::RefusingFileSystem fs;
    if (r.refusing) set_file_system(&fs);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { TXT2DB(r.name, 2); }), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.err);
    set_file_system(nullptr);
    EXPECT_EQ(console.out, report_bytes("TXT2DB", 2, "TC2.DAT", message_line(21)));
  }
  ::alarm(0);
}

TEST_F(TextConversionTest, UnreadableTextEndsWithExitCodeOne) {
  // A header with another character than blanks, a sign and digits in a
  // number field (column 59 lies in MS, column 36 in NR).
  auto spoiled = [](std::size_t column, char c) {
    std::string h = header("BAD", 1, 0, 2, 1, 0, 0);
    h[column - 1] = c;
    return h;
  };
  struct Row {
    int line;
    std::string text;
  } rows[] = {
      {__LINE__, text_of({spoiled(59, 'x')})},
      {__LINE__, text_of({spoiled(36, 'A')})},
      {__LINE__, text_of({spoiled(36, '.')})},
      {__LINE__, text_of({header("BAD", 1, 0, 2, 1, 0, 1), "1", "2.5"})},
      {__LINE__, text_of({header("BAD", 1, 0, 2, 1, 0, 1), "1", "$$$$"})},
      {__LINE__, text_of({header("BAD", 1, 1, 2, 1, 0, 1), "1.0", "abc"})},
      {__LINE__, text_of({header("BAD", 1, 2, 1, 1, 0, 1), "1.0"})},
      {__LINE__, text_of({header("BAD", 1, 0, 2, 1, 0, 2), "1", "2", "3"})},  // ends inside version 2
      {__LINE__, text_of({header("BAD", 1, 1, 1, 1, 0, 1)})},                // no element at all
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    fresh_store();
    write_file("BAD.ASC", r.text);
    EXPECT_EQ(expect_stop([] { TXT2DB("BAD.ASC", 2); }), 1);
    EXPECT_EQ(console.out, "");  // no report, no database closed
    EXPECT_EQ(CTL.IOPEN[2], 1);
  }
}

TEST_F(TextConversionTest, ExportStopsWhenAVersionDoesNotFit) {
  std::int32_t big = define(1, "BIG", 1, 1, 100, 100, 0);  // 20000 words
  put_reals(big, std::vector<double>(10000, 2.0));
  save(1, "BIG", 1);
  DELETE(1, Chars("BIG"));
  std::int32_t small = define(1, "SMAL", 1, 0, 2, 1, 0);
  IW(small) = 3;
  IW(small + 1) = 4;
  save(1, "SMAL", 1);
  define(1, "FILL", 0, 0, 35000, 1, 0);
  EXPECT_EQ(expect_stop([] { DB2TXT(1, "PART.ASC"); }), 0);
  EXPECT_EQ(console.out, report_bytes("GET", 1, "TC1.DAT", message_line(11, "BIG ", 1)));
  EXPECT_EQ(file_bytes("PART.ASC"), text_of({header("SMAL", 1, 0, 2, 1, 0, 1), integer_line(3), integer_line(4),
                                             header("BIG", 1, 1, 100, 100, 0, 1)}));
}

TEST_F(TextConversionTest, ElementLinesOfOneVersion) {
  // WRTXT and RDTXT on their own: storage order, element counts by mode, and
  // a type code without elements.
  struct Row {
    int line;
    std::int32_t nr, nc, ms;
    std::size_t lines;
  } rows[] = {{__LINE__, 3, 2, 0, 6}, {__LINE__, 3, 3, 1, 6}, {__LINE__, 3, 3, 2, 3}, {__LINE__, 4, 4, 7, 4}};
  std::int32_t words[12];
  for (int i = 0; i < 12; ++i) words[i] = 100 + i;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    open_text_output(kTextUnit, "EL.ASC");
    WRTXT(kTextUnit, words, 0, r.nr, r.nc, r.ms);
    WRTXT(kTextUnit, words, 3, r.nr, r.nc, r.ms);  // no such type: nothing
    close_text(kTextUnit);
    std::string expected;
    for (std::size_t i = 0; i < r.lines; ++i) expected += integer_line(100 + static_cast<std::int32_t>(i)) + "\r\n";
    EXPECT_EQ(file_bytes("EL.ASC"), expected);

    std::int32_t back[12] = {};
    ASSERT_TRUE(open_text_input(kTextUnit, "EL.ASC"));
    RDTXT(kTextUnit, back, 0, r.nr, r.nc, r.ms);
    close_text(kTextUnit);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(back[i], i < r.lines ? 100 + static_cast<std::int32_t>(i) : 0) << i;
  }
}

}  // namespace
}  // namespace kov
