// Test scaffolding: a fresh store for each test, the console captured, the
// program stop caught, the clock fixed and a temporary working folder.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "arraystore/base/file_layer.h"
#include "arraystore/io/textio.h"
#include "arraystore/memory/store.h"
#include "arraystore/testing/file_word.h"

namespace kov::testing {

// Thrown by the test exit handler in place of ending the process.
struct ProgramExit {
  int code;
};

class CaptureConsole : public Console {
 public:
  void write(std::string_view bytes) override { out.append(bytes); }
  bool read_line(std::string& line) override {
    if (input.empty()) return false;
    line = input.front();
    input.pop_front();
    return true;
  }
  bool shared_marks() const override { return shared; }

  std::string out;
  std::deque<std::string> input;
  bool shared = false;
};

// The clock every test sees: 2026-12-21 13:05:09.
inline constexpr DateTime kTestTime = {2026, 12, 21, 13, 5, 9};

// One error case: the call, and the report it must end the run with.
struct ReportCase {
  int line;
  std::function<void()> call;
  std::string routine;
  int idb;
  std::string third;  // the report's third record, as message_line makes it
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Back to program start (the folder's files stay), MAXMEM 30000; with a
  // file name, that file opened as database 1 with "NEW".
  void restart(const std::string& master = "");

  // Runs each case on a store restarted with `master` and readied by
  // `prepare`, and compares the console with the case's report. The report
  // shows `master` for database 1, 60 characters of code 0 for a database
  // never opened, and no name outside 1 to 5.
  void expect_reports(const std::vector<ReportCase>& cases, const std::string& master,
                      const std::function<void()>& prepare = [] {});

  // Runs `f`, which must stop the program; returns the exit code.
  int expect_stop(const std::function<void()>& f);

  // The bytes of a file of the working folder ("" when it does not exist).
  std::string file_bytes(const std::string& name) const;
  bool file_exists(const std::string& name) const;
  void write_file(const std::string& name, const std::string& bytes) const;

  CaptureConsole console;
  std::string folder;

 private:
  std::string old_cwd_;
};

// The console bytes of an error report that is the first output of the run:
// its three records (the third as given, without its carriage-control
// blank), the closing of the console and the stop text. A non-empty
// `dbname` is padded with blanks to 60 characters.
std::string report_bytes(std::string_view routine, int idb, std::string_view dbname,
                         std::string_view third_line);
// The third record of a report for message `msgno`: with `name` ("" for
// none) and `version` (0 for none) as ERRMSG shows them.
std::string message_line(int msgno, std::string_view name = {}, int version = 0);

// Records every record transfer ('R' or 'W', record number) of the database
// files and can make writes fail.
class RecordingFileSystem : public PosixFileSystem {
 public:
  ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t offset) override;

  std::vector<std::pair<char, int>> transfers;
  bool fail_writes = false;  // pwrite fails with ENOSPC
};

// Refuses every open, as for a file that may not be opened (the tests run
// as root, for whom no permission bit refuses).
class RefusingFileSystem : public PosixFileSystem {
 public:
  int open(const char*, int, int) override {
    errno = EACCES;
    return -1;
  }
};

}  // namespace kov::testing
