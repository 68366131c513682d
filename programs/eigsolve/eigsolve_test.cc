// End to end: eigsolve run in a fresh folder with its keyboard input from a
// file. Standard input and output are both redirected, so the console keeps
// separate marks for reading and writing: a record after a prompt that ended
// without a record end follows it on the same line, its control blank shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arraystore/testing/expected_listing.h"
#include "arraystore/testing/program_runner.h"

namespace kov::testing {
namespace {

const std::string kProgram = EIGSOLVE_PATH;
const std::string CRLF = "\r\n";
const std::string kMasked(31, '#');

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string padded_left(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// Everything up to the DEFINE calls.
std::string opening() {
  return " " + CRLF + "SYMMETRIC EIGEN PROBLEM SOLVER" + CRLF + " " + CRLF + "ENTER EQUATION NUMBER " +
         CRLF + "ENTER ENTRIES OF THE MATRIX" + CRLF + " " + CRLF + "DATABASE OPENED.";
}

// The heading of the matrix entry and its prompts, all on one line.
std::string entry_dialogue(int n) {
  char line[64];
  std::snprintf(line, sizeof line, "Enter 1 A, (%5d by %5d) Real Symmetric Matrix", n, n);
  std::string s = CRLF + "DEFINE MATRICES DONE." + CRLF + line + CRLF;
  bool first = true;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= j; ++i) {
      std::snprintf(line, sizeof line, " 1 A(%5d,%5d)=", i, j);
      s += first ? line + 1 : line;
      first = false;
    }
  }
  return s;
}

// A report of DEFINE for `array`, then the closing of the databases.
std::string define_report(const std::string& array, const std::string& message) {
  return CRLF + "KOV ERROR OCCURS IN SUBROUTINE - DEFINE" + CRLF + "DATABASE  1 : " + padded("TSTDAT.DAT", 60) +
         CRLF + "ARRAY: " + array + " MESSAGE: " + padded(message, 50) + CRLF + "KOV ABORTED." + CRLF;
}

// The directory listing with A and V of order n, its date-times masked, and
// the line end that the closing of database 1 writes.
std::string listing(int n) {
  const int size_a = n * (n + 1), size_v = 2 * n * n;
  return expected_listing(kMasked, {{1, "TSTDAT.DAT", kMasked, 32}},
                          {{1, "V   ", "REAL", n, n, "GEN.", 0, 0, size_a + 1, 0, 0, size_v},
                           {1, "A   ", "REAL", n, n, "SYMM", 0, 0, 1, 0, 0, size_a}},
                          30000, size_a + size_v, 30000 - size_a - size_v - 32) +
         CRLF;
}

TEST(Eigsolve, OrderOneGivesTheElementAndTheUnitVector) {
  ProgramFolder folder;
  // A file of that name from an earlier run is taken over and deleted.
  folder.write("TSTDAT.DAT", "left over");
  ProgramRun run = folder.run(kProgram, "1\n-2.5\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(mask_datetimes(run.out), opening() + entry_dialogue(1) + " EIGENVALUES:" + CRLF + "   1  -2.500    " +
                                         CRLF + "EIGENVECTORS:" + CRLF + "VECTOR           1" + CRLF +
                                         "   1.000    " + listing(1) + "DONE." + CRLF);
  EXPECT_TRUE(folder.files().empty());
}

// Each run ends with the eigenvalues descending and their vectors, as
// printed in G11.4 (a field of 11 after the control blank).
TEST(Eigsolve, OrderTwoGivesEigenvaluesDescendingWithTheirVectors) {
  struct Case {
    int line;
    const char* input;
    const char* values[2];
    const char* vectors[4];  // column by column
  };
  const Case cases[] = {
      {__LINE__, "2\n2\n1\n2\n", {"3.000    ", "1.000    "}, {".7071    ", ".7071    ", "-.7071    ", ".7071    "}},
      // A diagonal difference whose half squared overflows: the sweep used
      // to repeat for ever. The eigenvalues are 1e200 and 1 to working
      // precision, the eigenvectors (1, 1e-200) and (-1e-200, 1): A(1,2)
      // over the difference of the eigenvalues, with the signs of the
      // rotation's sine, opposite to A(1,2) as the difference is positive.
      {__LINE__, "2\n1e200\n1\n1\n", {".1000+201", "1.000    "}, {"1.000    ", ".1000-199", "-.1000-199", "1.000    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramFolder folder;
    ProgramRun run = folder.run(kProgram, c.input, 60);
    EXPECT_EQ(run.exit_code, 0);
    std::string printout = " EIGENVALUES:";
    for (int i = 0; i < 2; ++i) printout += CRLF + "   " + std::to_string(i + 1) + " " + padded_left(c.values[i], 11);
    printout += CRLF + "EIGENVECTORS:";
    for (int k = 0; k < 2; ++k) {
      printout += CRLF + "VECTOR           " + std::to_string(k + 1);
      for (int i = 0; i < 2; ++i) printout += CRLF + " " + padded_left(c.vectors[2 * k + i], 11);
    }
    EXPECT_EQ(mask_datetimes(run.out), opening() + entry_dialogue(2) + printout + listing(2) + "DONE." + CRLF);
    EXPECT_TRUE(folder.files().empty());
    EXPECT_EQ(run.err, "");
  }
}

// The report, then the database closed with its file kept: the header and
// one empty directory record written after DBOPEN's records 1 and 2.
TEST(Eigsolve, OrdersThatDoNotFitAreStoppedByDefine) {
  struct Case {
    const char* order;
    const char* array;
    const char* message;
  } cases[] = {
      {"0", "A", "NON-POSITIVE ROW DIMENSION"},
      {"-3", "A", "NON-POSITIVE ROW DIMENSION"},
      {"100", "V", "INCORE STORAGE OVERFLOW"},
      {"172", "V", "INCORE STORAGE OVERFLOW"},
      {"173", "A", "INCORE STORAGE OVERFLOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    ProgramFolder folder;
    ProgramRun run = folder.run(kProgram, std::string(c.order) + "\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, opening() + define_report(c.array, c.message));
    EXPECT_EQ(folder.files(), std::vector<std::string>{"TSTDAT.DAT"});
    std::string file = folder.read("TSTDAT.DAT");
    ASSERT_EQ(file.size(), 3u * 512);
    EXPECT_EQ(file.substr(12, 4), std::string(4, '\0'));  // header word 4: no arrays
  }
}

TEST(Eigsolve, InputThatIsNotANumberEndsTheRunWithoutClosing) {
  struct Case {
    const char* input;
    std::string out;
    bool file_left;
  } cases[] = {
      {"two\n", " " + CRLF + "SYMMETRIC EIGEN PROBLEM SOLVER" + CRLF + " " + CRLF + "ENTER EQUATION NUMBER " + CRLF,
       false},
      {"2.5\n", " " + CRLF + "SYMMETRIC EIGEN PROBLEM SOLVER" + CRLF + " " + CRLF + "ENTER EQUATION NUMBER " + CRLF,
       false},
      {"2\n2\nx\n", opening() + CRLF + "DEFINE MATRICES DONE." + CRLF +
                        "Enter 1 A, (    2 by     2) Real Symmetric Matrix" + CRLF +
                        "1 A(    1,    1)= 1 A(    1,    2)=" + CRLF,
       true},
      {"2\n2\n1\n", opening() + CRLF + "DEFINE MATRICES DONE." + CRLF +
                        "Enter 1 A, (    2 by     2) Real Symmetric Matrix" + CRLF +
                        "1 A(    1,    1)= 1 A(    1,    2)= 1 A(    2,    2)=" + CRLF,
       true},  // the end of the input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ProgramFolder folder;
    ProgramRun run = folder.run(kProgram, c.input);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.out, c.out);
    if (c.file_left) {
      // As DBOPEN left it: records 1 and 2, all zero.
      EXPECT_EQ(folder.files(), std::vector<std::string>{"TSTDAT.DAT"});
      EXPECT_EQ(folder.read("TSTDAT.DAT"), std::string(1024, '\0'));
    } else {
      EXPECT_TRUE(folder.files().empty());
    }
  }
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find(CRLF, at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  lines.push_back(text.substr(at));
  return lines;
}

double number(const std::string& field) {
  char* end = nullptr;
  double v = std::strtod(field.c_str(), &end);
  EXPECT_NE(end, field.c_str()) << field;
  return v;
}

// The second-difference matrix tridiag(-1, 2, -1) of order 99, whose
// eigenvalues are 2 - 2 cos(k pi / 100); the printout is checked against
// them, and each printed vector for unit length and a small residual.
TEST(Eigsolve, OrderNinetyNineRunsToTheEnd) {
  const int n = 99;
  std::string input = "99\n";
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= j; ++i) input += i == j ? "2\n" : i == j - 1 ? "-1\n" : "0\n";
  }
  ProgramFolder folder;
  ProgramRun run = folder.run(kProgram, input);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_TRUE(folder.files().empty());

  const std::string before = opening() + entry_dialogue(n) + " EIGENVALUES:";
  ASSERT_EQ(run.out.compare(0, before.size(), before), 0);
  const std::string after = listing(n) + "DONE." + CRLF;
  const std::string masked = mask_datetimes(run.out);
  ASSERT_GT(masked.size(), after.size());
  EXPECT_EQ(masked.substr(masked.size() - after.size()), after);

  std::string middle = run.out.substr(before.size() + 2);
  middle.resize(middle.size() - after.size());
  std::vector<std::string> lines = split_lines(middle);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(n + 1 + n * (n + 1)));

  const double pi = std::acos(-1.0);
  std::vector<double> lambda(n + 1);
  for (int k = 1; k <= n; ++k) {
    const std::string& line = lines[k - 1];
    ASSERT_EQ(line.size(), 16u) << line;
    EXPECT_EQ(std::atoi(line.substr(0, 4).c_str()), k) << line;
    lambda[k] = number(line.substr(4));
    double expected = 2.0 - 2.0 * std::cos((n + 1 - k) * pi / (n + 1));
    // Within half a unit of the fourth significant digit.
    double unit = std::pow(10.0, std::floor(std::log10(expected)) - 3);
    EXPECT_NEAR(lambda[k], expected, 0.5001 * unit) << line;
  }
  EXPECT_EQ(lines[n], "EIGENVECTORS:");
  for (int k = 1; k <= n; ++k) {
    std::size_t at = n + 1 + (k - 1) * (n + 1);
    char title[32];
    std::snprintf(title, sizeof title, "VECTOR %11d", k);
    ASSERT_EQ(lines[at], title);
    std::vector<double> v(n + 2, 0.0);
    double norm = 0;
    for (int j = 1; j <= n; ++j) {
      ASSERT_EQ(lines[at + j].size(), 12u) << lines[at + j];
      v[j] = number(lines[at + j]);
      norm += v[j] * v[j];
    }
    EXPECT_NEAR(norm, 1.0, 1e-3) << k;
    double residual = 0;
    for (int j = 1; j <= n; ++j) {
      residual = std::max(residual, std::fabs(-v[j - 1] + 2 * v[j] - v[j + 1] - lambda[k] * v[j]));
    }
    EXPECT_LT(residual, 1e-3) << k;
  }
}

// With standard output or standard error closed, the
// database file does not take its descriptor. With standard output closed
// the console's output fails before DBCLOS changes the file (exit code 1
// and the message); with standard error closed the run is as usual. A
// failure leaves TSTDAT.DAT as DBOPEN wrote it.
TEST(Eigsolve, AClosedStandardDescriptorLeavesTheDatabaseAlone) {
  using Output = RunOptions::Output;
  using Error = RunOptions::Error;
  const std::string one = "1\n-2.5\n";
  const std::string usual = mask_datetimes(ProgramFolder().run(kProgram, one).out);
  const std::vector<std::string> none;
  const std::vector<std::string> database = {"TSTDAT.DAT"};
  struct Case {
    const char* trace;
    Output output;
    Error error;
    std::string input;
    int exit_code;
    std::string out;  // dates masked; "-" for not compared
    std::string err;
    std::vector<std::string> files;  // a complete run's DBCLOS deletes TSTDAT.DAT
  } cases[] = {
      // DIRLST's unit is named: its records are the last shown.
      {"standard output closed", Output::Closed, Error::Collected, one, 1, "",
       "KOV: WRITE on unit 0 failed: Bad file descriptor\n", database},
      {"standard error closed", Output::Collected, Error::Closed, one, 0, usual, "", none},
      {"standard error closed, input that is not a number", Output::Collected, Error::Closed,
       "2\n2\nx\n", 1, "-", "", database},
      {"standard output on a full device", Output::Full, Error::Collected, one, 1, "",
       "KOV: WRITE on unit 0 failed: No space left on device\n", database},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    ProgramFolder folder;
    RunOptions o;
    o.output = c.output;
    o.error = c.error;
    ProgramRun run = folder.run(kProgram, c.input, o);
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.out != "-") {
      EXPECT_EQ(mask_datetimes(run.out), c.out);
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(folder.files(), c.files);
    // A failure with standard error closed leaves the file as DBOPEN wrote it.
    if (!c.files.empty()) {
      EXPECT_EQ(folder.read("TSTDAT.DAT"), std::string(1024, '\0'));
    }
  }
}

// A first answer of 1 GiB on one line, under an
// address-space limit of 256 MiB, is refused at the line limit: the
// prompts shown, the message, exit code 1, and no file made.
TEST(Eigsolve, AFirstAnswerLongerThanTheLineLimitIsAnInputFailure) {
  ProgramFolder folder;
  folder.write("KEYS.TXT", "  3");
  std::filesystem::resize_file(folder.path() + "/KEYS.TXT", std::uintmax_t{1} << 30);
  RunOptions o;
  o.input_file = "KEYS.TXT";
  o.address_space_bytes = std::size_t{256} << 20;
  ProgramRun run = folder.run(kProgram, "", o);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, " " + CRLF + "SYMMETRIC EIGEN PROBLEM SOLVER" + CRLF + " " + CRLF + "ENTER EQUATION NUMBER " + CRLF);
  EXPECT_EQ(run.err, "KOV: READ on unit * failed: a line longer than 4194304 bytes\n");
  EXPECT_EQ(folder.files(), std::vector<std::string>{"KEYS.TXT"});
}

}  // namespace
}  // namespace kov::testing
