// End to end: dirdemo's seven listings and the DB1.DAT it leaves.
#include <gtest/gtest.h>

#include <map>

#include "arraystore/testing/expected_listing.h"
#include "arraystore/testing/file_word.h"
#include "arraystore/testing/program_runner.h"

namespace kov::testing {
namespace {

// Takes the place of each date-time in the expected text, so it has to equal what mask_datetimes
// puts into the real output.
const std::string kMasked(31, '#');

// The arrays' attributes: type, rows, columns, mode, NVMAX, REC., OFFSET, SIZE.
struct Shape {
  std::string type;
  int nr, nc;
  std::string mode;
  // nsize counts 4-byte words of one version: a REAL element takes two and a CMPX four, SYMM
  // stores one triangle and DIAG the diagonal. So SSSS has 7 * 6 * 4 = 168, BCDE 5 * 6 / 2 = 15
  // and DFGH 10 * 2 = 20.
  int nvmax, irec, ioff, nsize;
};
// File places follow from NVMAX * SIZE, in records of 128 words. BCDE starts at record 2, word 1
// and takes 6 * 15 = 90 words, so QQQ starts at word 91. Its 5 * 48 = 240 words end at word 330,
// which puts MATB at record 4, word 75. NEW1 and NEW2 repeat BCDE and QQQ because a rename keeps
// shape and place.
const std::map<std::string, Shape> kShapes = {
    {"MATA", {"REAL", 3, 3, "GEN.", 0, 0, 0, 18}},   {"BCDE", {"INT ", 5, 5, "SYMM", 6, 2, 1, 15}},
    {"SSSS", {"CMPX", 7, 6, "GEN.", 0, 0, 0, 168}},  {"QQQ ", {"REAL", 6, 4, "GEN.", 5, 2, 91, 48}},
    {"DFGH", {"REAL", 10, 10, "DIAG", 0, 0, 0, 20}}, {"A   ", {"REAL", 10, 10, "DIAG", 0, 0, 0, 20}},
    {"MATB", {"REAL", 5, 5, "GEN.", 1, 4, 75, 50}},  {"MATC", {"REAL", 5, 5, "GEN.", 1, 4, 125, 50}},
    {"MATD", {"REAL", 5, 5, "GEN.", 1, 5, 47, 50}},  {"NEW1", {"INT ", 5, 5, "SYMM", 6, 2, 1, 15}},
    {"NEW2", {"REAL", 6, 4, "GEN.", 5, 2, 91, 48}},
};

// One listing: the entries in order with their LOC., the words used by
// arrays and the directory words.
std::string listing(std::vector<std::pair<std::string, int>> entries, int used, int directory) {
  std::vector<ListedEntry> listed;
  for (auto& [name, loc] : entries) {
    std::string n = name;
    // Keys of kShapes are padded to four characters; an unpadded "A" would make at() throw.
    n.resize(4, ' ');
    const Shape& s = kShapes.at(n);
    // Versions are saved just before the renames with no listing between, so a count above zero
    // shows only under the new names.
    int nvw = n == "NEW1" ? 6 : n == "NEW2" ? 5 : 0;
    listed.push_back({1, n, s.type, s.nr, s.nc, s.mode, s.nvmax, nvw, loc, s.irec, s.ioff, s.nsize});
  }
  return expected_listing(kMasked, {{1, "DB1.DAT", kMasked, directory}}, listed, 30000, used,
                          30000 - used - directory);
}

std::string expected_output() {
  // LOC. values are running sums of the sizes in order of definition, and each entry adds 16
  // directory words (6 * 16 = 96). Deleting DFGH moves what lies above it down by 20 words, so A
  // goes from 270 to 250; deleting SSSS moves it by 168 more, to 82. The last listing keeps just
  // the arrays with NVMAX above zero, at LOC. 0.
  return listing({{"A", 270}, {"DFGH", 250}, {"QQQ", 202}, {"SSSS", 34}, {"BCDE", 19}, {"MATA", 1}}, 289, 96) +
         listing({{"A", 270}, {"BCDE", 19}, {"DFGH", 250}, {"MATA", 1}, {"QQQ", 202}, {"SSSS", 34}}, 289, 96) +
         listing({{"MATD", 390}, {"MATC", 340}, {"MATB", 290}, {"A", 270}, {"BCDE", 19}, {"DFGH", 250},
                  {"MATA", 1}, {"QQQ", 202}, {"SSSS", 34}},
                 439, 144) +
         listing({{"MATD", 390}, {"MATC", 340}, {"MATB", 290}, {"A", 270}, {"NEW1", 19}, {"DFGH", 250},
                  {"MATA", 1}, {"NEW2", 202}, {"SSSS", 34}},
                 439, 144) +
         listing({{"MATD", 370}, {"MATC", 320}, {"MATB", 270}, {"A", 250}, {"NEW1", 19}, {"MATA", 1},
                  {"NEW2", 202}, {"SSSS", 34}},
                 419, 128) +
         listing({{"MATD", 202}, {"MATC", 152}, {"MATB", 102}, {"A", 82}, {"NEW1", 19}, {"MATA", 1}, {"NEW2", 34}},
                 251, 112) +
         listing({{"MATD", 0}, {"MATC", 0}, {"MATB", 0}, {"NEW1", 0}, {"NEW2", 0}}, 0, 80) +
         "\r\nDONE.\r\n";
}

void expect_db1_file(const std::string& f) {
  // A fatal failure leaves only this helper, and the calling test goes on.
  ASSERT_EQ(f.size(), 6u * 512);
  const int header[] = {6, 128, 16, 5, 5, 97};
  // The last two values, 5 and 97, are the first free place after MATD: record 5, word 47 + 50.
  // Words 7 to 18 are skipped because they hold the date-times.
  for (int w = 1; w <= 6; ++w) EXPECT_EQ(file_word(f, 1, w), header[w - 1]) << w;
  for (int w = 19; w <= 128; ++w) EXPECT_EQ(file_word(f, 1, w), 0) << w;
  EXPECT_EQ(f.substr(512, 4 * 512), std::string(4 * 512, '\0'));  // records 2 to 5
  const struct {
    const char* name;
    int nt, nr, nc, ms, nvmax, nvw, irec, ioff, nsize;
  } entries[] = {
      {"MATD", 1, 5, 5, 0, 1, 0, 5, 47, 50}, {"MATC", 1, 5, 5, 0, 1, 0, 4, 125, 50},
      {"MATB", 1, 5, 5, 0, 1, 0, 4, 75, 50}, {"NEW1", 0, 5, 5, 1, 6, 6, 2, 1, 15},
      {"NEW2", 1, 6, 4, 0, 5, 5, 2, 91, 48},
  };
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(entries[k].name);
    const int b = 16 * k;
    const auto& e = entries[k];
    // The name takes four words, one character code in each.
    const int want[16] = {1, e.name[0], e.name[1], e.name[2], e.name[3], e.nt, e.nr, e.nc,
                          e.ms, e.nvmax, e.nvw, e.irec, e.ioff, 0, e.nsize, 0};
    for (int w = 0; w < 16; ++w) EXPECT_EQ(file_word(f, 6, b + w + 1), want[w]) << w;
  }
  // Five entries of 16 words fill words 1 to 80.
  for (int w = 81; w <= 128; ++w) EXPECT_EQ(file_word(f, 6, w), 0) << w;
}

TEST(Dirdemo, SevenListingsAndTheFileItLeaves) {
  ProgramFolder folder;
  ProgramRun run = folder.run(DIRDEMO_PATH);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(mask_datetimes(run.out), expected_output());
  EXPECT_EQ(folder.files(), std::vector<std::string>{"DB1.DAT"});
  expect_db1_file(folder.read("DB1.DAT"));
}

TEST(Dirdemo, ASecondRunLeavesTheSameFileButForTheDates) {
  ProgramFolder folder;
  ASSERT_EQ(folder.run(DIRDEMO_PATH).exit_code, 0);
  // Read before the second run, which writes DB1.DAT in the same folder again.
  std::string first = folder.read("DB1.DAT");
  ProgramRun run = folder.run(DIRDEMO_PATH);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(mask_datetimes(run.out), expected_output());
  std::string second = folder.read("DB1.DAT");
  expect_db1_file(second);
  // Only header words 7 to 18, the two date-times, may differ.
  first.replace(6 * 4, 12 * 4, 12 * 4, '\0');
  // Word 7 starts at byte 24, and twelve words are 48 bytes.
  second.replace(6 * 4, 12 * 4, 12 * 4, '\0');
  EXPECT_EQ(first, second);
}

TEST(Dirdemo, ReusesAnExistingLongerFile) {
  ProgramFolder folder;
  // A non-zero fill tells old bytes from the zeros that expect_db1_file wants in records 2 to 5.
  folder.write("DB1.DAT", std::string(9 * 512, '\x11'));
  ASSERT_EQ(folder.run(DIRDEMO_PATH).exit_code, 0);
  std::string f = folder.read("DB1.DAT");
  ASSERT_EQ(f.size(), 9u * 512);  // records 7 to 9 keep their old bytes
  EXPECT_EQ(f.substr(6 * 512), std::string(3 * 512, '\x11'));
  expect_db1_file(f.substr(0, 6 * 512));
}

// Output onto a full device: the failed write is seen before the closing
// writes the header and the directory, so the file keeps the zero header
// that the opening wrote.
TEST(Dirdemo, OutputOntoAFullDeviceEndsBeforeTheHeaderIsWritten) {
  ProgramFolder folder;
  RunOptions o;
  o.output = RunOptions::Output::Full;
  ProgramRun run = folder.run(DIRDEMO_PATH, "", o);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "KOV: WRITE on unit 0 failed: No space left on device\n");
  EXPECT_EQ(folder.files(), std::vector<std::string>{"DB1.DAT"});
  EXPECT_EQ(folder.read("DB1.DAT").substr(0, 512), std::string(512, '\0'));
}

}  // namespace
}  // namespace kov::testing
