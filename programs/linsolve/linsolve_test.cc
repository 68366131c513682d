// End to end: linsolve run in a fresh folder with its keyboard input from a
// file. Standard input and output are both redirected, so the console keeps
// separate marks for reading and writing: a record after a prompt that ended
// without a record end follows it on the same line, its control blank shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arraystore/testing/program_runner.h"

namespace kov::testing {
namespace {

const std::string kProgram = LINSOLVE_PATH;
const std::string CRLF = "\r\n";

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Lines 1 to 5 of the dialogue.
std::string opening() {
  return " " + CRLF + "SIMULTANEOUS LINEAR EQUATIONS SOLVER:  A X = B" + CRLF + " " + CRLF +
         "ENTER NUMBER OF EQUATIONS ? " + CRLF + "IS MATRIX A SYMMETRIC <Y/N> ?";
}

// The entry heading of `name` on a line of its own, then its prompts on one
// line, in storage order; `count` limits the prompts shown.
std::string entry(const char* name, int nr, int nc, bool symmetric, int count = -1) {
  char line[64];
  std::snprintf(line, sizeof line, "Enter 1 %s, (%5d by %5d) Real %s Matrix", name, nr, nc,
                symmetric ? "Symmetric" : "General");
  std::string s = CRLF + line + CRLF;
  int shown = 0;
  for (int j = 1; j <= nc; ++j) {
    for (int i = 1; i <= (symmetric ? j : nr); ++i) {
      if (shown == count) return s;
      std::snprintf(line, sizeof line, " 1 %s(%5d,%5d)=", name, i, j);
      s += shown++ == 0 ? line + 1 : line;
    }
  }
  return s;
}

// Everything from the first line to the last prompt of B.
std::string dialogue(int n, bool symmetric) {
  return opening() + CRLF + "NOW ENTER THE MATRIX A" + entry("A", n, n, symmetric) +
         " NOW ENTER THE RIGHT-HAND-SIDE VECTOR B" + entry("B", n, 1, false);
}

// The solution printout (each element line as MATOUT shows it) and the end.
std::string solution(const std::vector<std::string>& elements) {
  char line[64];
  std::snprintf(line, sizeof line, "Output of 1 B, (%5d by     1) Real General Matrix",
                static_cast<int>(elements.size()));
  std::string s = " THE SOLUTION VECTOR X" + CRLF + line;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    std::snprintf(line, sizeof line, "1 B(%5d,    1)=", static_cast<int>(i + 1));
    s += CRLF + line + elements[i];
  }
  return s + CRLF + "DONE." + CRLF;
}

std::string define_report(const std::string& array, const std::string& message) {
  return "KOV ERROR OCCURS IN SUBROUTINE - DEFINE" + CRLF + "DATABASE  1 : " + padded("TSTDAT.DAT", 60) + CRLF +
         "ARRAY: " + array + " MESSAGE: " + padded(message, 50) + CRLF + "KOV ABORTED." + CRLF;
}

// The matrix entered column by column (the upper triangle when symmetric),
// then the right-hand side.
std::string input(int n, const char* answer, const std::vector<double>& a, const std::vector<double>& b) {
  std::string s = std::to_string(n) + "\n" + answer + "\n";
  char value[32];
  for (double x : a) {
    std::snprintf(value, sizeof value, "%.17g\n", x);
    s += value;
  }
  for (double x : b) {
    std::snprintf(value, sizeof value, "%.17g\n", x);
    s += value;
  }
  return s;
}

TEST(Linsolve, SolvesAGeneralSystem) {
  ProgramFolder folder;
  ProgramRun run = folder.run(kProgram, input(2, "N", {1, 2, 2, 2}, {3, 4}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, dialogue(2, false) + solution({"   1.00000E+00", "   1.00000E+00"}));
  EXPECT_TRUE(folder.files().empty());
  EXPECT_EQ(run.err, "");
}

// Input from a file and output into a file: the console holds its output
// and writes it out in a handful of calls, not once per prompt (the
// order-121 general system shows 14,762 prompts). The count holds every
// write of the run, the database's records included.
TEST(Linsolve, OutputIntoAFileIsWrittenInFewCalls) {
  const int n = 121;
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0), b(n, 2.0);
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i) * n + i] = 2.0;
  ProgramFolder folder;
  RunOptions o;
  o.count_write_calls = true;
  ProgramRun run = folder.run(kProgram, input(n, "N", a, b), o);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, dialogue(n, false) + solution(std::vector<std::string>(n, "   1.00000E+00")));
  EXPECT_EQ(run.err, "");
  ASSERT_GE(run.write_calls, 0) << "no count of write calls here";
  EXPECT_LT(run.write_calls, 50);
}

TEST(Linsolve, SolvesASymmetricSystem) {
  ProgramFolder folder;
  // A file of that name from an earlier run is taken over and deleted.
  folder.write("TSTDAT.DAT", "left over");
  ProgramRun run = folder.run(kProgram, input(2, "Y", {1, 2, 8}, {2, 8}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, dialogue(2, true) + solution({"   0.00000E+00", "   1.00000E+00"}));
  EXPECT_TRUE(folder.files().empty());
}

TEST(Linsolve, OrderOneGeneralDividesByTheElement) {
  ProgramFolder folder;
  ProgramRun run = folder.run(kProgram, input(1, "n", {4}, {2}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, dialogue(1, false) + solution({"   5.00000E-01"}));
  EXPECT_TRUE(folder.files().empty());
}

// A result code other than 0 prints it and stops at once: nothing is closed,
// so the file holds DBOPEN's two zero records.
TEST(Linsolve, ANonZeroResultStopsWithoutTheSolution) {
  struct Case {
    const char* what;
    const char* answer;
    std::vector<double> a, b;
    const char* code;
  } cases[] = {
      {"singular general", "N", {1, 2, 2, 4}, {3, 6}, "         -1"},
      {"small second pivot", "N", {1, 0, 0, 1.0E-8}, {1, 1}, "          1"},
      {"symmetric without a diagonal pivot", "Y", {0, 1, 0}, {1, 1}, "         -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool symmetric = c.answer[0] == 'Y';
    ProgramFolder folder;
    ProgramRun run = folder.run(kProgram, input(2, c.answer, c.a, c.b));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, dialogue(2, symmetric) + " " + c.code + "-TH PIVOT IS ZERO." + CRLF +
                           "Stop - Program terminated." + CRLF + CRLF);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"TSTDAT.DAT"});
    EXPECT_EQ(folder.read("TSTDAT.DAT"), std::string(1024, '\0'));
  }
}

// The report, then the database closed with its file kept: the header and
// one empty directory record written after DBOPEN's records 1 and 2.
TEST(Linsolve, OrdersThatDoNotFitAreStoppedByDefine) {
  struct Case {
    int n;
    const char* answer;
    bool entered;  // A and B entered before the failing DEFINE
    const char* array;
    const char* message;
  } cases[] = {
      {0, "N", false, "A", "NON-POSITIVE ROW DIMENSION"},
      {0, "Y", false, "A", "NON-POSITIVE ROW DIMENSION"},
      {1, "Y", true, "AUX", "NON-POSITIVE ROW DIMENSION"},
      {122, "N", false, "B", "INCORE STORAGE OVERFLOW"},
      {123, "N", false, "A", "INCORE STORAGE OVERFLOW"},
      {171, "Y", true, "AUX", "INCORE STORAGE OVERFLOW"},
      {172, "Y", false, "B", "INCORE STORAGE OVERFLOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + c.answer);
    bool symmetric = c.answer[0] == 'Y';
    std::vector<double> a(c.entered ? (symmetric ? c.n * (c.n + 1) / 2 : c.n * c.n) : 0, 1.0);
    std::vector<double> b(c.entered ? c.n : 0, 1.0);
    ProgramFolder folder;
    ProgramRun run = folder.run(kProgram, input(c.n, c.answer, a, b));
    EXPECT_EQ(run.exit_code, 0);
    std::string before = c.entered ? dialogue(c.n, symmetric) + " " : opening() + CRLF;
    EXPECT_EQ(run.out, before + define_report(c.array, c.message));
    EXPECT_EQ(folder.files(), std::vector<std::string>{"TSTDAT.DAT"});
    std::string file = folder.read("TSTDAT.DAT");
    ASSERT_EQ(file.size(), 3u * 512);
    EXPECT_EQ(file.substr(12, 4), std::string(4, '\0'));  // header word 4: no arrays
  }
}

// Only a first character Y or y chooses the symmetric path.
TEST(Linsolve, TheAnswerLineChoosesTheSolver) {
  struct Case {
    const char* answer;
    bool symmetric;
  } cases[] = {
      {"yes", true}, {"Y", true}, {"YES", true}, {"y", true},  {" Y", false},
      {"", false},   {"n", false}, {"N", false}, {"x", false}, {"\tY", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.answer + "]");
    ProgramFolder folder;
    ProgramRun run = c.symmetric ? folder.run(kProgram, input(2, c.answer, {1, 2, 8}, {2, 8}))
                                 : folder.run(kProgram, input(2, c.answer, {1, 2, 2, 2}, {3, 4}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, dialogue(2, c.symmetric) +
                           solution({c.symmetric ? "   0.00000E+00" : "   1.00000E+00", "   1.00000E+00"}));
  }
}

TEST(Linsolve, InputThatIsNotANumberEndsTheRunWithoutClosing) {
  struct Case {
    const char* input;
    std::string out;
    bool file_left;
  } cases[] = {
      {"x\n", " " + CRLF + "SIMULTANEOUS LINEAR EQUATIONS SOLVER:  A X = B" + CRLF + " " + CRLF +
                  "ENTER NUMBER OF EQUATIONS ? " + CRLF,
       false},
      {"2\nN\n1\nabc\n", opening() + CRLF + "NOW ENTER THE MATRIX A" + entry("A", 2, 2, false, 2) + CRLF, true},
      {"2\nN\n1\n2\n2\n2\n3\n", dialogue(2, false) + CRLF, true},  // the end of the input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ProgramFolder folder;
    ProgramRun run = folder.run(kProgram, c.input);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.out, c.out);
    if (c.file_left) {
      EXPECT_EQ(folder.files(), std::vector<std::string>{"TSTDAT.DAT"});
      EXPECT_EQ(folder.read("TSTDAT.DAT"), std::string(1024, '\0'));
    } else {
      EXPECT_TRUE(folder.files().empty());
    }
  }
}

// With standard output or standard error closed, the
// database file does not take its descriptor. The singular system
// stops at the pivot: with standard output closed the stop's write
// fails (exit code 1 and the message), with standard error closed the run
// is as usual; either way TSTDAT.DAT holds DBOPEN's two zero records.
TEST(Linsolve, AClosedStandardDescriptorLeavesTheDatabaseAlone) {
  using Output = RunOptions::Output;
  using Error = RunOptions::Error;
  const std::string singular = "2\nN\n1\n2\n2\n4\n1\n1\n";
  const std::string shown = dialogue(2, false) + "          -1-TH PIVOT IS ZERO." + CRLF +
                            "Stop - Program terminated." + CRLF + CRLF;
  struct Case {
    const char* trace;
    Output output;
    Error error;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"all open", Output::Collected, Error::Collected, singular, 0, shown, ""},
      {"standard output closed", Output::Closed, Error::Collected, singular, 1, "",
       "KOV: WRITE on unit * failed: Bad file descriptor\n"},
      {"standard error closed", Output::Collected, Error::Closed, singular, 0, shown, ""},
      // A failure whose message has nowhere to go: the file stays as it was.
      {"standard error closed, input that is not a number", Output::Collected, Error::Closed,
       "2\nN\n1\nabc\n", 1, opening() + CRLF + "NOW ENTER THE MATRIX A" + entry("A", 2, 2, false, 2) + CRLF,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    ProgramFolder folder;
    RunOptions o;
    o.output = c.output;
    o.error = c.error;
    ProgramRun run = folder.run(kProgram, c.input, o);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"TSTDAT.DAT"});
    EXPECT_EQ(folder.read("TSTDAT.DAT"), std::string(1024, '\0'));
  }
}

// With standard output on a full device, both ends of
// the program (the solution's "DONE." and the pivot stop) report the
// failed write with exit code 1, naming the unit of the last record (the
// solution is shown on unit 0, the pivot line on the default unit).
TEST(Linsolve, AFullDeviceIsReportedAtEveryEnd) {
  struct Case {
    const char* input;
    const char* unit;
  } cases[] = {
      {"2\nN\n1\n2\n2\n2\n3\n4\n", "0"},
      {"2\nN\n1\n2\n2\n4\n1\n1\n", "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ProgramFolder folder;
    RunOptions o;
    o.output = RunOptions::Output::Full;
    ProgramRun run = folder.run(kProgram, c.input, o);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, std::string("KOV: WRITE on unit ") + c.unit + " failed: No space left on device\n");
  }
}

}  // namespace
}  // namespace kov::testing
