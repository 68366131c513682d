#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "arraystore/arraystore.h"
#include "arraystore/base/file_layer.h"
#include "arraystore/base/inlining.h"
#include "arraystore/io/line_reader.h"
#include "arraystore/io/one_value_records.h"
#include "arraystore/io/textio.h"
#include "arraystore/testing/test_support.h"

// Counts the allocations made while `counting_allocations` is set, to show
// that the per-element transfers of the text unit allocate nothing.
namespace {
bool counting_allocations = false;
long allocations = 0;
}  // namespace

// Not inlined, so that the compiler does not pair this free with a new it sees.
KOV_NOINLINE void* operator new(std::size_t n) {
  if (counting_allocations) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
KOV_NOINLINE void operator delete(void* p) noexcept { std::free(p); }
KOV_NOINLINE void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kov {
namespace {

using kov::testing::StoreTest;

class TextFileTest : public StoreTest {};

// Counts the calls; each write takes at most `max_write` bytes, or fails
// with `write_error` (0: none), or takes none when `full`.
class CountingFileSystem : public PosixFileSystem {
 public:
  ssize_t read(int fd, void* buf, std::size_t n) override {
    ++reads;
    return PosixFileSystem::read(fd, buf, n);
  }
  ssize_t write(int fd, const void* buf, std::size_t n) override {
    ++writes;
    if (write_error) {
      errno = write_error;
      return -1;
    }
    if (full) return 0;
    return PosixFileSystem::write(fd, buf, n < max_write ? n : max_write);
  }
  int reads = 0, writes = 0;
  std::size_t max_write = static_cast<std::size_t>(-1);
  int write_error = 0;
  bool full = false;
};

TEST_F(TextFileTest, RecordsEndWithCrLfAndReplaceTheOldContents) {
  write_file("T3.ASC", std::string(5000, 'z'));
  static const Layout header(R"((A4, 6(1X, I10)))");
  static const Layout marked(R"((" X", \))");
  static const Layout empty(R"(())");
  open_text_output(kTextUnit, "T3.ASC   ");  // trailing blanks of the name dropped
  write_formatted(kTextUnit, header, {"AXYZ", 10, 0, 100, 1, 0, 10});
  write_list(kTextUnit, {1});
  write_formatted(kTextUnit, marked, {});
  write_formatted(kTextUnit, empty, {});
  write_formatted(kTextUnit, header, {"$$$$"});
  close_text(kTextUnit);
  EXPECT_EQ(file_bytes("T3.ASC"),
            "AXYZ         10          0        100          1          0         10\r\n"
            "           1\r\n"
            " X\r\n"
            "\r\n"
            "$$$$\r\n");
}

TEST_F(TextFileTest, ReadsLfAndCrLfLines) {
  write_file("IN.ASC", "AXYZ          2\r\n           7\n\r\n   8.5\r\n(1,2)");
  ASSERT_TRUE(open_text_input(kTextUnit, "IN.ASC"));
  static const Layout header(R"((A4, 6(1X, I10)))");
  Chars<4> name;
  std::int32_t nvmax = 0, nt = 9;
  EXPECT_TRUE(read_formatted(kTextUnit, header,
                             {InItem::chars(name), InItem::integer(nvmax), InItem::integer(nt)}, true));
  EXPECT_EQ(name.view(), "AXYZ");
  EXPECT_EQ(nvmax, 2);
  EXPECT_EQ(nt, 0);
  std::int32_t k = 0;
  double x = 0, re = 0, im = 0;
  read_list(kTextUnit, {InItem::integer(k)});
  read_list(kTextUnit, {InItem::real(x)});  // the empty line is skipped
  read_list(kTextUnit, {InItem::complex(re, im)});  // the last line has no line end
  EXPECT_EQ(k, 7);
  EXPECT_EQ(x, 8.5);
  EXPECT_EQ(re, 1.0);
  EXPECT_EQ(im, 2.0);
  EXPECT_FALSE(read_formatted(kTextUnit, header, {InItem::chars(name)}, true));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { read_list(kTextUnit, {InItem::integer(k)}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: READ on unit 16 failed: end of input\n");
}

TEST_F(TextFileTest, OpenForInputOfAMissingFile) {
  EXPECT_FALSE(open_text_input(kTextUnit, "NONE.ASC"));
  EXPECT_FALSE(file_exists("NONE.ASC"));
}

// A name that opens but is no regular file is no text input either: a
// folder, a device, or whatever the file layer says is not a regular file.
// Its descriptor is closed again.
TEST_F(TextFileTest, OpenForInputOfWhatIsNoRegularFile) {
  class NothingRegular : public CountingFileSystem {
   public:
    bool is_regular_file(int, std::string& why) override {
      why = "not a regular file";
      return false;
    }
    int close(int fd) override {
      ++closes;
      return CountingFileSystem::close(fd);
    }
    int closes = 0;
  };
  ASSERT_EQ(::mkdir("FOLDER.ASC", 0777), 0);
  EXPECT_FALSE(open_text_input(kTextUnit, "FOLDER.ASC"));
  EXPECT_FALSE(open_text_input(kTextUnit, "/dev/null"));
  write_file("IN.ASC", "1\r\n");
  NothingRegular fs;
  set_file_system(&fs);
  EXPECT_FALSE(open_text_input(kTextUnit, "IN.ASC"));
  set_file_system(nullptr);
  EXPECT_EQ(fs.closes, 1);
  EXPECT_EQ(fs.reads, 0);  // the question takes nothing from the file
  // An empty file is a text file without lines.
  write_file("EMPTY.ASC", "");
  EXPECT_TRUE(open_text_input(kTextUnit, "EMPTY.ASC"));
  close_text(kTextUnit);
}

// A regular file whose reads fail opens; its first read is the failure.
TEST_F(TextFileTest, AReadThatFailsIsAnInputFailure) {
  class FailingReads : public CountingFileSystem {
   public:
    ssize_t read(int, void*, std::size_t) override {
      errno = EIO;
      return -1;
    }
  };
  write_file("IN.ASC", "1\r\n");
  FailingReads fs;
  set_file_system(&fs);
  ASSERT_TRUE(open_text_input(kTextUnit, "IN.ASC"));
  std::int32_t k = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { read_list(kTextUnit, {InItem::integer(k)}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: READ on unit 16 failed: Input/output error\n");
  set_file_system(nullptr);
}

// A text-file line of more than kLineLimitBytes is an input failure, read
// by copy (a header line) or by view (a value line); a line of the limit,
// blanks before the value, reads.
TEST_F(TextFileTest, ALineLongerThanTheLimitIsAnInputFailure) {
  const std::string header = "IVEC          1          0          2          1          0          1\r\n";
  const std::string limit_line = std::string(kLineLimitBytes - 1, ' ') + "7\r\n";
  const std::string long_line = std::string(kLineLimitBytes, ' ') + "8\r\n";
  const std::string message =
      "KOV: READ on unit 16 failed: a line longer than " + std::to_string(kLineLimitBytes) + " bytes\n";
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // nullptr: it reads
  } cases[] = {
      {"a value line of the limit", header + limit_line + limit_line + "$$$$\r\n", nullptr},
      {"a value line one byte longer", header + limit_line + long_line + "$$$$\r\n", ""},
      {"a header line one byte longer", std::string(kLineLimitBytes + 1, ' ') + "\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart("T.DAT");
    write_file("IN.ASC", c.text);
    ::testing::internal::CaptureStderr();
    if (c.error == nullptr) {
      TXT2DB("IN.ASC", 1);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      std::int32_t loc = 0;
      GET(1, Chars("IVEC"), 1, loc);
      EXPECT_EQ(IW(loc), 7);
      EXPECT_EQ(IW(loc + 1), 7);
    } else {
      EXPECT_EQ(expect_stop([] { TXT2DB("IN.ASC", 1); }), 1);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), message);
    }
  }
}

TEST_F(TextFileTest, Failures) {
  CountingFileSystem fs;
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {"write on a unit not connected", [] { write_list(kTextUnit, {1}); },
       "KOV: WRITE on unit 16 failed: the unit is not connected\n"},
      {"read on a unit not connected",
       [] {
         std::int32_t k;
         read_list(kTextUnit, {InItem::integer(k)});
       },
       "KOV: READ on unit 16 failed: the unit is not connected\n"},
      {"write on a database unit", [] { write_list(11, {1}); },
       "KOV: WRITE on unit 11 failed: the unit is not connected\n"},
      {"file that cannot be created", [] { open_text_output(kTextUnit, "NODIR/X.ASC"); },
       "KOV: OPEN on unit 16 failed: NODIR/X.ASC: No such file or directory\n"},
      {"failed write at the close",
       [&] {
         open_text_output(kTextUnit, "X.ASC");
         write_list(kTextUnit, {1});
         fs.write_error = EIO;
         close_text(kTextUnit);
       },
       "KOV: WRITE on unit 16 failed: Input/output error\n"},
      {"write that takes nothing",
       [&] {
         open_text_output(kTextUnit, "X.ASC");
         write_list(kTextUnit, {1});
         fs.full = true;
         close_text(kTextUnit);
       },
       "KOV: WRITE on unit 16 failed: no room for the text\n"},
      {"write on a unit connected for reading",
       [&] {
         write_file("IN.ASC", "1\r\n");
         open_text_input(kTextUnit, "IN.ASC");
         write_list(kTextUnit, {1});
       },
       "KOV: WRITE on unit 16 failed: the unit is connected for reading\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_text_state();
    fs = CountingFileSystem();
    set_file_system(&fs);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop(c.run), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  }
  set_file_system(nullptr);
}

TEST_F(TextFileTest, ShortWritesAreContinued) {
  CountingFileSystem fs;
  fs.max_write = 7;
  set_file_system(&fs);
  open_text_output(kTextUnit, "X.ASC");
  write_list(kTextUnit, {5});
  write_list(kTextUnit, {1.0});
  close_text(kTextUnit);
  set_file_system(nullptr);
  EXPECT_EQ(file_bytes("X.ASC"), "           5\r\n        1.000000000000000\r\n");
}

TEST_F(TextFileTest, EndOfProgramWritesAndKeepsTheFile) {
  open_text_output(kTextUnit, "T3.ASC");
  write_list(kTextUnit, {5});
  EXPECT_EQ(expect_stop([] { STOP("DONE."); }), 0);
  EXPECT_EQ(file_bytes("T3.ASC"), "           5\r\n");
  EXPECT_EQ(console.out, "DONE.\r\n");
}

TEST_F(TextFileTest, ResetDropsWhatIsBuffered) {
  open_text_output(kTextUnit, "T3.ASC");
  write_list(kTextUnit, {5});
  reset_text_state();
  EXPECT_TRUE(file_exists("T3.ASC"));
  EXPECT_EQ(file_bytes("T3.ASC"), "");
}

// The bulk path: 200 000 real element lines out and back, in few system
// calls and without an allocation per element, through the general
// statements and through the direct path of one value per line.
TEST_F(TextFileTest, ManyElementLines) {
  constexpr int kCount = 200000;
  CountingFileSystem fs;
  set_file_system(&fs);
  auto out_and_back = [&](void (*write)(double), void (*read)(double&)) {
    fs.writes = fs.reads = 0;
    open_text_output(kTextUnit, "BIG.ASC");
    write(0.5);  // buffers made before counting
    allocations = 0;
    counting_allocations = true;
    for (int i = 1; i < kCount; ++i) write(i + 0.25);
    counting_allocations = false;
    EXPECT_EQ(allocations, 0);
    close_text(kTextUnit);
    EXPECT_LE(fs.writes, 8);
    EXPECT_EQ(file_bytes("BIG.ASC").size(), static_cast<std::size_t>(kCount) * 27);

    ASSERT_TRUE(open_text_input(kTextUnit, "BIG.ASC"));
    double x = 0;
    read(x);
    EXPECT_EQ(x, 0.5);
    int wrong = 0;
    allocations = 0;
    counting_allocations = true;
    for (int i = 1; i < kCount; ++i) {
      read(x);
      if (x != i + 0.25) ++wrong;
    }
    counting_allocations = false;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_LE(fs.reads, 8);
    close_text(kTextUnit);
  };
  {
    SCOPED_TRACE("general statements");
    out_and_back([](double v) { write_list(kTextUnit, {v}); },
                 [](double& x) { read_list(kTextUnit, {InItem::real(x)}); });
  }
  {
    SCOPED_TRACE("one value per line");
    out_and_back([](double v) { write_one_real(kTextUnit, v); },
                 [](double& x) { read_one_value(kTextUnit, InItem::real(x)); });
  }
  set_file_system(nullptr);
}

}  // namespace
}  // namespace kov
