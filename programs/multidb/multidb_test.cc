// End to end: multidb over the DB1.DAT that dirdemo leaves, and without it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arraystore/testing/expected_listing.h"
#include "arraystore/testing/file_word.h"
#include "arraystore/testing/program_runner.h"

namespace kov::testing {
namespace {

// Dates and times change between runs, so the expected listings carry this filler and the real
// output passes through mask_datetimes.
const std::string kMasked(31, '#');

// Areas follow one another in 128-word records: 75 + 50 = 125 for MATC, then 175 - 128 = word 47
// of the next record for MATD.
const ListedEntry kMatb{2, "MATB", "REAL", 5, 5, "GEN.", 1, 0, 0, 4, 75, 50};
const ListedEntry kMatc{2, "MATC", "REAL", 5, 5, "GEN.", 1, 0, 0, 4, 125, 50};
const ListedEntry kMatd{2, "MATD", "REAL", 5, 5, "GEN.", 1, 0, 0, 5, 47, 50};
const ListedEntry kNew1{2, "NEW1", "INT ", 5, 5, "SYMM", 6, 6, 0, 2, 1, 15};
const ListedEntry kNew2{2, "NEW2", "REAL", 6, 4, "GEN.", 5, 5, 0, 2, 91, 48};
// In memory each array starts where the last one ends: 1 + 20 = 21, 21 + 15 = 36, 36 + 168 = 204.
// TS4 ends at word 251, the figure used in listing().
const ListedEntry kTs1{1, "TS1 ", "REAL", 10, 10, "DIAG", 0, 0, 1, 0, 0, 20};
const ListedEntry kTs2{1, "TS2 ", "INT ", 5, 5, "SYMM", 6, 0, 21, 2, 1, 15};
const ListedEntry kTs3{1, "TS3 ", "CMPX", 7, 6, "GEN.", 0, 0, 36, 0, 0, 168};
const ListedEntry kTs4{1, "TS4 ", "REAL", 6, 4, "GEN.", 5, 0, 204, 2, 91, 48};

std::string listing(const std::vector<ListedEntry>& entries) {
  return expected_listing(kMasked, {{1, "DB2.DAT", kMasked, 64}, {2, "DB1.DAT", kMasked, 80}}, entries, 30000,
                          251, 30000 - 251 - 144);
}

TEST(Multidb, ListsBothDatabasesBeforeAndAfterSorting) {
  ProgramFolder folder;
  ASSERT_EQ(folder.run(DIRDEMO_PATH).exit_code, 0);
  ProgramRun run = folder.run(MULTIDB_PATH);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // Later entries stand in front until SORTDR orders them by database number, then by name.
  std::string want = listing({kMatd, kMatc, kMatb, kNew1, kNew2, kTs4, kTs3, kTs2, kTs1}) +
                     listing({kTs1, kTs2, kTs3, kTs4, kMatb, kMatc, kMatd, kNew1, kNew2}) + "\r\nDONE.\r\n";
  EXPECT_EQ(mask_datetimes(run.out), want);
  EXPECT_TRUE(folder.files().empty());
}

// Output onto a full device: the failed write is seen before the first
// database is closed, so the run ends with both files as they were: DB1.DAT
// byte for byte as dirdemo left it, DB2.DAT without header or directory.
TEST(Multidb, OutputOntoAFullDeviceKeepsBothFiles) {
  ProgramFolder folder;
  ASSERT_EQ(folder.run(DIRDEMO_PATH).exit_code, 0);
  const std::string db1 = folder.read("DB1.DAT");
  RunOptions o;
  o.output = RunOptions::Output::Full;
  ProgramRun run = folder.run(MULTIDB_PATH, "", o);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "KOV: WRITE on unit 6 failed: No space left on device\n");
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"DB1.DAT", "DB2.DAT"}));
  EXPECT_EQ(folder.read("DB1.DAT"), db1);
  EXPECT_EQ(folder.read("DB2.DAT").substr(0, 512), std::string(512, '\0'));
}

// Without a usable DB1.DAT: none at all, none since a run deleted it, or a
// folder of that name, which alone is said on standard error.
TEST(Multidb, WithoutDb1StopsAtTheOpeningAndKeepsDb2Complete) {
  enum class Before { Nothing, ARun, AFolder };
  struct Row {
    int line;
    Before before;
    std::string err;
    std::vector<std::string> files;
  } rows[] = {
      {__LINE__, Before::Nothing, "", {"DB2.DAT"}},
      {__LINE__, Before::ARun, "", {"DB2.DAT"}},
      {__LINE__, Before::AFolder, "KOV: database file DB1.DAT cannot be used: Is a directory\n",
       {"DB1.DAT", "DB2.DAT"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    ProgramFolder folder;
    if (r.before == Before::ARun) {
      ASSERT_EQ(folder.run(DIRDEMO_PATH).exit_code, 0);
      ASSERT_EQ(folder.run(MULTIDB_PATH).exit_code, 0);  // deletes DB1.DAT
    }
    if (r.before == Before::AFolder) {
      ASSERT_EQ(::mkdir((folder.path() + "/DB1.DAT").c_str(), 0777), 0);
    }
    ProgramRun run = folder.run(MULTIDB_PATH);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "DATABASE FILE DB1.DAT NOT FOUND\r\nStop - Program terminated.\r\n\r\n");
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(folder.files(), r.files);
    if (r.before == Before::AFolder) {
      EXPECT_TRUE(std::filesystem::is_empty(folder.path() + "/DB1.DAT"));
    }
    // Database 1 was closed before the stop: its header and directory
    // describe TS2 and TS4 (330 words of areas from record 2, word 1).
    std::string f = folder.read("DB2.DAT");
    ASSERT_EQ(f.size(), 5u * 512);
    const int header[] = {5, 128, 16, 2, 4, 75};
    for (int w = 1; w <= 6; ++w) EXPECT_EQ(file_word(f, 1, w), header[w - 1]) << w;
    EXPECT_EQ(file_word(f, 5, 2), 'T');
    EXPECT_EQ(file_word(f, 5, 4), '4');   // TS4 first: newer entries stand in front
    EXPECT_EQ(file_word(f, 5, 20), '2');  // then TS2
    EXPECT_EQ(file_word(f, 5, 12), 2);    // TS4's area begins at (2, 91)
    EXPECT_EQ(file_word(f, 5, 13), 91);
  }
}

}  // namespace
}  // namespace kov::testing
