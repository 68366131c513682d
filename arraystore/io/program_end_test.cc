// End to end: the start and the end of a program that links the store, seen
// through the caller probe (testing/caller_probe.cc), which has exit-time
// work, files and allocations of its own, and the console probe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arraystore/testing/program_runner.h"

namespace kov {
namespace {

using kov::testing::ProgramFolder;
using kov::testing::ProgramRun;
using kov::testing::RunOptions;

const std::string kCaller = KOV_CALLER_PROBE;
const std::string kProbe = KOV_CONSOLE_PROBE;
const std::string kFull = "KOV: WRITE on unit 6 failed: No space left on device\n";

// The caller probe's files after a run in which all of its exit-time work
// was done.
void expect_exit_time_work_done(const ProgramFolder& folder) {
  EXPECT_EQ(folder.read("ATEXIT.TXT"), "atexit\n");
  EXPECT_EQ(folder.read("DESTRUCTOR.TXT"), "destructor\n");
  EXPECT_EQ(folder.read("FILE.TXT"), "file\n");
  EXPECT_EQ(folder.read("STREAM.TXT"), "stream\n");
}

// The program's atexit handler, global destructor, stdio FILE and global
// std::ofstream are all done, whether the run returns from main or stops,
// and whether the console's last write succeeds or fails.
TEST(ProgramEnd, TheProgramsExitTimeWorkRunsWhateverTheOutcome) {
  struct Case {
    int line;
    const char* mode;
    RunOptions::Output output;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {__LINE__, "return", RunOptions::Output::Collected, 0, "CALLER\r\n", ""},
      {__LINE__, "stop", RunOptions::Output::Collected, 0, "CALLER\r\nDONE.\r\n\r\n", ""},
      {__LINE__, "return", RunOptions::Output::Full, 1, "", kFull},
      {__LINE__, "stop", RunOptions::Output::Full, 1, "", kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramFolder folder;
    RunOptions o;
    o.output = c.output;
    o.environment = {{"KOV_CALLER", c.mode}};
    ProgramRun r = folder.run(kCaller, "", o);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    expect_exit_time_work_done(folder);
  }
}

// Files that the program opens in its static initializers, with standard
// output or error closed, never take descriptor 1 or 2: the console's
// output and the failure message do not land in them, and a console write
// fails as on a closed descriptor.
TEST(ProgramEnd, AFileOfTheProgramNeverTakesAStandardDescriptor) {
  struct Case {
    int line;
    const char* mode;
    RunOptions::Output output;
    RunOptions::Error error;
    std::string err;
  } cases[] = {
      {__LINE__, "return", RunOptions::Output::Closed, RunOptions::Error::Collected,
       "KOV: WRITE on unit 6 failed: Bad file descriptor\n"},
      {__LINE__, "stop", RunOptions::Output::Closed, RunOptions::Error::Collected,
       "KOV: WRITE on unit 6 failed: Bad file descriptor\n"},
      {__LINE__, "stop", RunOptions::Output::Full, RunOptions::Error::Closed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramFolder folder;
    RunOptions o;
    o.output = c.output;
    o.error = c.error;
    o.environment = {{"KOV_CALLER", c.mode}};
    ProgramRun r = folder.run(kCaller, "", o);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    expect_exit_time_work_done(folder);
  }
}

// The store leaves the program's allocations alone: a failed new reaches
// the program's catch, new (std::nothrow) gives nullptr, a failed reserve
// throws, and the program's own new-handler is the one called.
TEST(ProgramEnd, TheProgramsOwnAllocationsBehaveAsTheLanguageSays) {
  struct Case {
    int line;
    const char* mode;
    const char* shown;
  } cases[] = {
      {__LINE__, "catch", "CAUGHT"},
      {__LINE__, "nothrow", "NULL"},
      {__LINE__, "reserve", "CAUGHT"},
      {__LINE__, "handler", "CAUGHT AFTER THE HANDLER"},
  };
  if (kov::testing::built_with_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer ends the run at a failed new";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramFolder folder;
    RunOptions o;
    o.environment = {{"KOV_CALLER", c.mode}};
    ProgramRun r = folder.run(kCaller, "", o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(c.shown) + "\r\n");
    EXPECT_EQ(r.err, "");
  }
}

// The end writes out a full console buffer (64 KiB) and the line end of its
// open line without writing past the buffer.
TEST(ProgramEnd, TheLastWriteTakesTheBufferToItsLastByte) {
  for (std::size_t n : {65535u, 65536u, 65537u}) {
    SCOPED_TRACE(n);
    ProgramFolder folder;
    RunOptions o;
    o.environment = {{"KOV_CALLER", "fill"}, {"KOV_CALLER_BYTES", std::to_string(n)}};
    ProgramRun r = folder.run(kCaller, "", o);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(n, 'x') + "\r\n");
    EXPECT_EQ(r.err, "");
  }
}

// The return from main with the text unit open writes its records as a
// stop does; a failed write there is reported with exit code 1.
TEST(ProgramEnd, TheReturnFromMainWritesTheTextUnit) {
  const std::string shown = "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = ";
  {
    SCOPED_TRACE("on a file");
    ProgramFolder folder;
    ProgramRun r = folder.run(kProbe, "8\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, shown + " GOT     8\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(folder.read("X.TXT"), "       12345\r\n");
  }
  {
    SCOPED_TRACE("on /dev/full");
    ProgramFolder folder;
    ProgramRun r = folder.run(kProbe, "9\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, shown + " GOT     9\r\n");
    EXPECT_EQ(r.err, "KOV: WRITE on unit 16 failed: No space left on device\n");
  }
}

}  // namespace
}  // namespace kov
