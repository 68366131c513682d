/*
 * Gives each test a reset store in a new temporary folder, and builds the texts that its output is
 * compared with. SetUp resets the store's global state and installs the test's console, a fixed
 * clock and an exit handler that throws; TearDown takes them out again. expect_reports restarts
 * the store for each case, catches the stop through expect_stop and compares the console with
 * report_bytes. RecordingFileSystem notes each positioned transfer and can refuse writes.
 */
#include "arraystore/testing/test_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "arraystore/arraystore.h"
#include "arraystore/base/file_layer.h"
#include "arraystore/files/database_file.h"
#include "arraystore/files/file_format.h"

// The unit tests' working memory.
KOV_PROGRAM_POOL(50000)

namespace kov::testing {
namespace {

// Unwinds to expect_stop instead of ending the test process.
[[noreturn]] void throw_exit(int code) { throw ProgramExit{code}; }

// Each reading gives the same time, so output that shows it can be compared byte for byte.
void fixed_clock(DateTime& t) { t = kTestTime; }

}  // namespace

void StoreTest::SetUp() {
  reset_database_units();
  reset_global_areas();
  reset_text_state();
  set_console(&console);
  set_exit_handler(throw_exit);
  set_clock(fixed_clock);
  set_file_system(nullptr);
  char buf[4096];
  // Remembered before the chdir below, so that TearDown can go back; from there on, relative file
  // names fall in the test's folder.
  old_cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
  std::string tmpl = (std::filesystem::temp_directory_path() / "kovtest.XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer.
  char* made = mkdtemp(tmpl.data());
  ASSERT_NE(made, nullptr);
  folder = made;
  ASSERT_EQ(chdir(folder.c_str()), 0);
}

void StoreTest::TearDown() {
  // A test's own file system is gone by now: close through the real one.
  set_file_system(nullptr);
  // Runs while the console and exit handler are still set and the folder still exists.
  reset_database_units();
  reset_text_state();
  set_console(nullptr);
  set_clock(nullptr);
  set_exit_handler(nullptr);
  if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_cwd_;
  std::error_code ec;
  // With an error code, a failed removal is ignored instead of throwing out of TearDown.
  std::filesystem::remove_all(folder, ec);
}

// Acts like a new program run in the same folder: the store's state is reset, while files on disk
// and the installed console, clock and exit handler stay. An empty `master` opens no database.
void StoreTest::restart(const std::string& master) {
  set_file_system(nullptr);
  reset_database_units();
  reset_global_areas();
  reset_text_state();
  console.out.clear();
  // Comes after reset_global_areas, so that the reset cannot undo it.
  MAXMEM = 30000;
  if (!master.empty()) {
    std::string name = master, status = "NEW";
    DBOPEN(1, CharArg(name), CharArg(status));
  }
}

void StoreTest::expect_reports(const std::vector<ReportCase>& cases, const std::string& master,
                               const std::function<void()>& prepare) {
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.line);
    restart(master);
    prepare();
    // Drops what the restart and `prepare` printed, leaving only the report to compare.
    console.out.clear();
    EXPECT_EQ(expect_stop(c.call), 0);
    std::string dbname;
    if (c.idb == 1) {
      dbname = master;
    } else if (c.idb >= 2 && c.idb <= kMaxDb) {
      // For a number in range other than the master's, the report is expected to show 60 NUL bytes
      // as the name; out of range, the name is empty.
      dbname = std::string(60, '\0');
    }
    EXPECT_EQ(console.out, report_bytes(c.routine, c.idb, dbname, c.third));
  }
}

// Other exceptions pass through. A normal return is a test failure, and the -1 only gives the
// caller a value.
int StoreTest::expect_stop(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "the program did not stop";
  return -1;
}

// Binary mode keeps the CR LF pairs as they are; a missing file gives an empty string.
std::string StoreTest::file_bytes(const std::string& name) const {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool StoreTest::file_exists(const std::string& name) const { return std::filesystem::exists(name); }

void StoreTest::write_file(const std::string& name, const std::string& bytes) const {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string report_bytes(std::string_view routine, int idb, std::string_view dbname,
                         std::string_view third_line) {
  std::string r = "KOV ERROR OCCURS IN SUBROUTINE - ";
  std::string rout(routine);
  // Pads or cuts the routine name to exactly 6 characters.
  rout.resize(6, ' ');
  r += rout + "\r\n";
  char num[8];
  std::snprintf(num, sizeof num, "%2d", idb);
  std::string name(dbname);
  // An empty name stays empty, without the blanks; others are padded or cut to 60.
  if (!name.empty()) name.resize(60, ' ');
  r += std::string("DATABASE ") + num + " : " + name + "\r\n";
  r += std::string(third_line) + "\r\n";
  r += "KOV ABORTED.\r\n";
  return r;
}

std::string message_line(int msgno, std::string_view name, int version) {
  static const char* const texts[] = {
      "ILLEGAL MATRIX DATA TYPE", "ILLEGAL MATRIX STORAGE MODE", "NON-POSITIVE ROW DIMENSION",
      "NON-POSITIVE COLUMN DIMENSION", "APPLICABLE ONLY TO SQUARE MATRIX", "MATRIX ALREADY EXITS",
      "ILLEGAL VERSION NUMBER", "MATRIX NOT FOUND", "MATRIX IS NOT IN DATABASE FILE",
      "NO SUCH VERSION", "INCORE STORAGE OVERFLOW", "CAN NOT SAVE IT INTO FILE, NVMAX=0",
      "VERSION EXEEDS RESERVED", "MATRIX IS NOT IN MAIN MEMORY", "DATABASE NOT OPENED",
      "DATABASE NUMBER IS OUT OF RANGE", "MASTER DATABASE MUST BE OPENED FIRST",
      "RENAME TO AN EXISTING ARRAY", "OUT-OF-CORE VERSIONS ARE REMOVED",
      "ARRAYS ARE NOT CONSISTENT", "TEXT FILE NOT FOUND"};
  // `msgno` counts from 1 and must lie in 1 to 21, as it is not checked here.
  std::string message = texts[msgno - 1];
  message.resize(50, ' ');
  if (name.empty()) return "MESSAGE: " + message;
  std::string line = "ARRAY: " + std::string(name);
  if (version != 0) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d", version);
    // Versions take three columns: 12 gives " 12", while 1000 does not fit and gives "***".
    line += std::string(", VERSION ") + (std::string(num).size() > 3 ? "***" : num);
  }
  return line + " MESSAGE: " + message;
}

ssize_t RecordingFileSystem::pread(int fd, void* buf, std::size_t n, off_t offset) {
  // Records count from 1, so offset 0 is record 1. A transfer longer than one record is noted
  // once, by the record it starts in.
  transfers.emplace_back('R', static_cast<int>(offset / dbfile::kRecordBytes) + 1);
  return PosixFileSystem::pread(fd, buf, n, offset);
}

ssize_t RecordingFileSystem::pwrite(int fd, const void* buf, std::size_t n, off_t offset) {
  // Noted before the failure check, so refused writes are listed too, though they leave the file
  // untouched.
  transfers.emplace_back('W', static_cast<int>(offset / dbfile::kRecordBytes) + 1);
  if (fail_writes) {
    errno = ENOSPC;
    return -1;
  }
  return PosixFileSystem::pwrite(fd, buf, n, offset);
}

}  // namespace kov::testing
