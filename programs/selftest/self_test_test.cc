// The self-test's steps inside the store's test fixture: the verdict lines
// when a database file gives back other words than were written.
#include "programs/selftest/self_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arraystore/files/database_file.h"
#include "arraystore/memory/store.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using testing::StoreTest;

// Every read of record 2 (the first words of version 1) of the chosen
// database files comes back with its first word changed, by another amount
// in each file.
class CorruptingFileSystem : public PosixFileSystem {
 public:
  CorruptingFileSystem(bool first, bool second) : corrupt_{first, second} {}

  int open(const char* path, int flags, int mode) override {
    int fd = PosixFileSystem::open(path, flags, mode);
    if (fd >= 0 && fd < kFds) {
      const std::string p = path;
      which_[fd] = p == "T3.DAT" ? 1 : p == "T3.DT2" ? 2 : 0;
    }
    return fd;
  }
  int close(int fd) override {
    if (fd >= 0 && fd < kFds) which_[fd] = 0;
    return PosixFileSystem::close(fd);
  }
  ssize_t pread(int fd, void* buf, std::size_t n, off_t offset) override {
    ssize_t r = PosixFileSystem::pread(fd, buf, n, offset);
    const int db = fd >= 0 && fd < kFds ? which_[fd] : 0;
    if (db != 0 && corrupt_[db - 1] && offset == 512 && r >= 4) {
      // A change that never undoes itself: a corrupted word that a later
      // write of the record carries back into the file reads wrong again.
      unsigned char& low = static_cast<unsigned char*>(buf)[0];
      low = static_cast<unsigned char>(low + (db == 1 ? 64 : 32));
      ++corrupted_reads;
    }
    return r;
  }

  int corrupted_reads = 0;

 private:
  static constexpr int kFds = 1024;
  bool corrupt_[2];
  int which_[kFds] = {};
};

std::string console_of(const char* first_verdict, const char* second_verdict) {
  return std::string("OPEN DATA BASE ...\r\n"
                     "DEFINE MATRIX ...\r\n"
                     "WRITE DATA TO DISK ...\r\n"
                     "READ DATA BACK ...\r\n") +
         first_verdict + "\r\n" +
         "TEST DB FILE TO TEXT FILE  CONVERSION ...\r\n"
         "TEST TXT FILE TO DB FILE  CONVERSION ...\r\n" +
         second_verdict + "\r\n" + "CLOSE DATA BASE, AND DELETE IT ...\r\nDONE.\r\n";
}

class SelfTestSteps : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    MAXMEM = 50000;
  }
};

TEST_F(SelfTestSteps, VerdictsFollowTheComparisons) {
  struct Row {
    int line;
    bool corrupt_first, corrupt_second;
    const char* first_verdict;
    const char* second_verdict;
  } rows[] = {
      {__LINE__, false, false, "KOV GET/SAVE TEST OK.", "KOV DB2TXT/TXT2DB TEST OK."},
      // The first database reads back wrong, and so does its export; the
      // copy then carries the same wrong word, so the second test passes.
      {__LINE__, true, false, "KOV GET/SAVE ERROR.", "KOV DB2TXT/TXT2DB TEST OK."},
      {__LINE__, false, true, "KOV GET/SAVE TEST OK.", "KOV DB2TXT/TXT2DB ERROR."},
      {__LINE__, true, true, "KOV GET/SAVE ERROR.", "KOV DB2TXT/TXT2DB ERROR."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    reset_database_units();
    reset_global_areas();
    reset_text_state();
    console.out.clear();
    MAXMEM = 50000;
    CorruptingFileSystem files(r.corrupt_first, r.corrupt_second);
    set_file_system(&files);
    EXPECT_EQ(expect_stop([] { selftest::run_self_test(); }), 0);
    set_file_system(nullptr);
    EXPECT_EQ(console.out, console_of(r.first_verdict, r.second_verdict));
    if (r.corrupt_first || r.corrupt_second) {
      EXPECT_GT(files.corrupted_reads, 0);
    }
    EXPECT_FALSE(file_exists("T3.DAT"));
    EXPECT_FALSE(file_exists("T3.DT2"));
    EXPECT_TRUE(file_exists("T3.ASC"));
  }
}

}  // namespace
}  // namespace kov
