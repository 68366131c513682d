// End to end: the console probe (testing/console_probe.cc) run with a
// standard descriptor closed, with its output on /dev/full, with standard
// error merged into standard output, with lines longer than the line limit,
// and under an address-space limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arraystore/arraystore.h"
#include "arraystore/io/line_reader.h"
#include "arraystore/testing/program_runner.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::mask_datetimes;
using kov::testing::ProgramFolder;
using kov::testing::ProgramRun;
using kov::testing::RunOptions;
using kov::testing::StoreTest;

const std::string kProbe = KOV_CONSOLE_PROBE;
const std::string kShown = "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = ";
// Far more than a run of the probe needs, far less than a line of 1 GiB.
constexpr std::size_t kAddressSpace = std::size_t{256} << 20;
const std::string kTooLong =
    "a line longer than " + std::to_string(kLineLimitBytes) + " bytes";

// A file of `bytes` bytes in the folder that begins with `start` and holds
// zeros after it, and no line end: sparse, so that it costs no disk.
void write_long_line(const ProgramFolder& folder, const std::string& name, const std::string& start,
                     std::uintmax_t bytes) {
  folder.write(name, start);
  std::filesystem::resize_file(folder.path() + "/" + name, bytes);
}

class ProgramFailuresTest : public StoreTest {
 protected:
  // A database file of two arrays with versions, made by the library here.
  std::string made_database() {
    restart("OLD.DAT");
    std::int32_t loc = 0;
    DEFINE(1, Chars("MATA"), 3, 1, 3, 3, 0, loc);
    for (std::int32_t v = 1; v <= 3; ++v) {
      for (std::int32_t w = 0; w < 18; ++w) IW(loc + w) = v * 100 + w;
      SAVE(1, Chars("MATA"), v);
    }
    DEFINE(1, Chars("IVEC"), 2, 0, 5, 1, 0, loc);
    SAVE(1, Chars("IVEC"), 1);
    SAVE(1, Chars("IVEC"), 2);
    DBCLOS(1, Chars("SAVE"));
    return file_bytes("OLD.DAT");
  }
};

// A program opens a database "OLD", lists it on the console and then fails
// (DB2TXT to a folder). With standard input, output or error closed the file
// gets a descriptor above 2, so neither the listing nor the failure message
// lands on it: it is byte for byte as before. A closed standard output is a
// write failure like any other.
TEST_F(ProgramFailuresTest, AnOldDatabaseKeepsItsBytesWhenAStandardDescriptorIsClosed) {
  const std::string bytes = made_database();
  ASSERT_EQ(bytes.size() % 512, 0u);
  ASSERT_GT(bytes.size(), 1024u);
  const std::string open_failure = "KOV: OPEN on unit 16 failed: .: Is a directory\n";

  auto run = [&](void (*lay)(RunOptions&)) {
    ProgramFolder folder;
    folder.write("OLD.DAT", bytes);
    RunOptions o;
    o.environment = {{"KOV_PROBE_OLD", "OLD.DAT"}};
    lay(o);
    ProgramRun r = folder.run(kProbe, "", o);
    EXPECT_EQ(folder.read("OLD.DAT"), bytes);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"OLD.DAT"});
    return r;
  };
  const ProgramRun all_open = run([](RunOptions&) {});
  EXPECT_EQ(all_open.exit_code, 1);
  EXPECT_NE(all_open.out.find("OLD.DAT"), std::string::npos) << all_open.out;
  EXPECT_NE(all_open.out.find("MATA"), std::string::npos) << all_open.out;
  EXPECT_EQ(all_open.err, open_failure);
  {
    SCOPED_TRACE("standard input closed");
    ProgramRun r = run([](RunOptions& o) { o.input = RunOptions::Input::Closed; });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(mask_datetimes(r.out), mask_datetimes(all_open.out));
    EXPECT_EQ(r.err, open_failure);
    // The premise: standard input was closed, so a console read fails as on
    // a closed descriptor (with it open and empty, it would meet its end).
    ProgramFolder folder;
    RunOptions o;
    o.input = RunOptions::Input::Closed;
    ProgramRun read = folder.run(kProbe, "", o);
    EXPECT_EQ(read.exit_code, 1);
    EXPECT_EQ(read.err, "KOV: READ on unit * failed: Bad file descriptor\n");
  }
  {
    SCOPED_TRACE("standard output closed");
    ProgramRun r = run([](RunOptions& o) { o.output = RunOptions::Output::Closed; });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "KOV: WRITE on unit 0 failed: Bad file descriptor\n");
  }
  {
    SCOPED_TRACE("standard error closed");
    ProgramRun r = run([](RunOptions& o) { o.error = RunOptions::Error::Closed; });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(mask_datetimes(r.out), mask_datetimes(all_open.out));
    EXPECT_EQ(r.err, "");
  }
}

// A new database and the text file of the conversion, opened with standard
// output closed, do not take descriptor 1 either: the failed console write
// is reported, and the database holds what DBOPEN wrote.
TEST_F(ProgramFailuresTest, NewFilesDoNotTakeAClosedStandardOutput) {
  ProgramFolder folder;
  folder.write("IN.ASC", "$$$$\r\n");
  RunOptions o;
  o.output = RunOptions::Output::Closed;
  o.environment = {{"KOV_PROBE_TEXT", "IN.ASC"}};
  ProgramRun r = folder.run(kProbe, "", o);
  EXPECT_EQ(r.exit_code, 1);
  // The stop's text is the only record: the unit is the console's first.
  EXPECT_EQ(r.err, "KOV: WRITE on unit 0 failed: Bad file descriptor\n");
  EXPECT_EQ(folder.read("PROBE.DAT"), std::string(1024, '\0'));
  EXPECT_EQ(folder.read("IN.ASC"), "$$$$\r\n");
}

// Every way the probe ends, with its output on a full device, reports the
// failed write and ends with exit code 1. The input comes from a file, so the
// output waits in the buffer to the end; the message names the console unit of
// the last record written.
TEST_F(ProgramFailuresTest, EveryEndReportsAFullDevice) {
  struct Case {
    int line;
    const char* input;
    const char* unit;
  } cases[] = {
      {__LINE__, "1", "6"},   // the stop of INSPCT
      {__LINE__, "2", "6"},   // the stop of NUMSTR
      {__LINE__, "3", "0"},   // the not-found stop of DBOPEN, after its line
      {__LINE__, "4", "0"},   // the fatal report
      {__LINE__, "5", "6"},   // the return from main
      {__LINE__, "8", "6"},   // the return from main, the text unit open
      {__LINE__, "6", "*"},   // a failure: the read after the end of the input
      {__LINE__, "42", "6"},  // the stop "DONE."
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramFolder folder;
    RunOptions o;
    o.output = RunOptions::Output::Full;
    ProgramRun r = folder.run(kProbe, std::string(c.input) + "\n", o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string("KOV: WRITE on unit ") + c.unit + " failed: No space left on device\n");
  }
}

// Standard error merged into standard output: the message of a failure
// follows everything shown before it, and the end of the program's line end
// comes after the message.
TEST_F(ProgramFailuresTest, TheMessageFollowsTheOutputShownBeforeIt) {
  struct Case {
    int line;
    const char* input;
    std::string merged;
  } cases[] = {
      {__LINE__, "abc\n", kShown + "KOV: READ on unit * failed: not an integer: \"abc\"\n\r\n"},
      {__LINE__, "6\n", kShown + " GOT     6KOV: READ on unit * failed: end of input\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramFolder folder;
    RunOptions o;
    o.error = RunOptions::Error::IntoOutput;
    ProgramRun r = folder.run(kProbe, c.input, o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.merged);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(ProgramFailuresTest, TheMessageFollowsAListingShownBeforeIt) {
  const std::string bytes = made_database();
  ProgramFolder folder;
  folder.write("OLD.DAT", bytes);
  RunOptions o;
  o.environment = {{"KOV_PROBE_OLD", "OLD.DAT"}};
  const ProgramRun apart = folder.run(kProbe, "", o);
  o.error = RunOptions::Error::IntoOutput;
  const ProgramRun merged = folder.run(kProbe, "", o);
  EXPECT_EQ(merged.exit_code, 1);
  ASSERT_GE(apart.out.size(), 2u);
  // The listing, the message, then the line end of the program's end.
  EXPECT_EQ(mask_datetimes(merged.out),
            mask_datetimes(apart.out.substr(0, apart.out.size() - 2) + apart.err + "\r\n"));
  EXPECT_EQ(folder.read("OLD.DAT"), bytes);
}

// A keyboard line of 1 GiB under an address-space limit of 256 MiB is refused
// once it passes the line limit: the message, exit code 1 and the prompt
// shown, no abort for want of memory.
TEST_F(ProgramFailuresTest, AKeyboardLineOverTheLimitIsAnInputFailure) {
  ProgramFolder folder;
  write_long_line(folder, "KEYS.TXT", "42", std::uintmax_t{1} << 30);
  RunOptions o;
  o.input_file = "KEYS.TXT";
  o.address_space_bytes = kAddressSpace;
  ProgramRun r = folder.run(kProbe, "", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kShown + "\r\n");
  EXPECT_EQ(r.err, "KOV: READ on unit * failed: " + kTooLong + "\n");
}

// A line of exactly the limit reads (here blanks before the number, with
// LF or CR LF); one byte more is refused.
TEST_F(ProgramFailuresTest, AKeyboardLineOfTheLimitReads) {
  struct Case {
    std::size_t blanks;
    const char* end;
    bool reads;
  } cases[] = {
      {kLineLimitBytes - 2, "\n", true},
      {kLineLimitBytes - 2, "\r\n", true},
      {kLineLimitBytes - 1, "\n", false},
      {kLineLimitBytes - 1, "\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.blanks) + (c.end[0] == '\r' ? " CR LF" : " LF"));
    ProgramFolder folder;
    ProgramRun r = folder.run(kProbe, std::string(c.blanks, ' ') + "42" + c.end);
    if (c.reads) {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.out, kShown + " GOT    42\r\nDONE.\r\n\r\n");
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "KOV: READ on unit * failed: " + kTooLong + "\n");
    }
  }
}

// The same in a text file read by TXT2DB, as its first line and after a
// whole array: the database stays as the last completed transfer left it,
// the text file is not touched.
TEST_F(ProgramFailuresTest, ATextFileLineOverTheLimitIsAnInputFailure) {
  const std::string array = "IVEC          1          0          2          1          0          1\r\n"
                            "          7\r\n          8\r\n";
  // The database after the array alone: the same run with the terminator.
  ProgramFolder whole;
  whole.write("IN.ASC", array + "$$$$\r\n");
  RunOptions o;
  o.environment = {{"KOV_PROBE_TEXT", "IN.ASC"}};
  ProgramRun complete = whole.run(kProbe, "", o);
  ASSERT_EQ(complete.exit_code, 0) << complete.err;
  const std::string after_array = whole.read("PROBE.DAT");
  struct Case {
    const char* what;
    std::string before;
    std::string database;
  } cases[] = {
      {"first line", "", std::string(1024, '\0')},
      {"after an array", array, after_array},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    write_long_line(folder, "IN.ASC", c.before + "IVEC", std::uintmax_t{1} << 30);
    o.address_space_bytes = kAddressSpace;
    ProgramRun r = folder.run(kProbe, "", o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "KOV: READ on unit 16 failed: " + kTooLong + "\n");
    EXPECT_EQ(folder.read("PROBE.DAT"), c.database);
    EXPECT_EQ(std::filesystem::file_size(folder.path() + "/IN.ASC"), std::uintmax_t{1} << 30);
  }
}

// An allocation that cannot be had ends the run with a message and exit
// code 1, after the output shown before it; not with std::terminate.
// Only where an address-space limit can be set: nothing else makes a
// modest allocation fail for sure.
TEST_F(ProgramFailuresTest, AnAllocationFailureIsReportedWithExitCodeOne) {
  if (!kov::testing::address_space_limit_works()) GTEST_SKIP() << "no address-space limit here";
  ProgramFolder folder;
  RunOptions o;
  o.address_space_bytes = kAddressSpace;
  ProgramRun r = folder.run(kProbe, "7\n", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kShown + " GOT     7\r\n");
  EXPECT_EQ(r.err, "KOV: memory allocation failed: out of memory\n");
  // Merged: the message after the output shown.
  o.error = RunOptions::Error::IntoOutput;
  r = folder.run(kProbe, "7\n", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kShown + " GOT     7KOV: memory allocation failed: out of memory\n\r\n");
}

}  // namespace
}  // namespace kov
