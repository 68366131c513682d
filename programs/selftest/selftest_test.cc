// The real selftest program run end to end: a fresh folder, no input, the
// console bytes, the exit code and the files it leaves.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "arraystore/testing/program_exec.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct RunResult {
  int exit_code = -1;
  std::string out, err;
};

// Runs the program in `folder` with standard input from /dev/null and the
// standard output and error redirected to files outside the folder.
RunResult run_selftest(const fs::path& folder, const fs::path& capture) {
  const fs::path out_path = capture / "stdout", err_path = capture / "stderr";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    kov::testing::exec_program(SELFTEST_PATH, "selftest");
    _exit(127);
  }
  RunResult r;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_bytes(out_path);
  r.err = read_bytes(err_path);
  return r;
}

std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Console records shown one after another (each later one after CR LF); the
// closing of database 1 ends the last line, then the stop text.
const std::string kConsole =
    "OPEN DATA BASE ...\r\n"
    "DEFINE MATRIX ...\r\n"
    "WRITE DATA TO DISK ...\r\n"
    "READ DATA BACK ...\r\n"
    "KOV GET/SAVE TEST OK.\r\n"
    "TEST DB FILE TO TEXT FILE  CONVERSION ...\r\n"
    "TEST TXT FILE TO DB FILE  CONVERSION ...\r\n"
    "KOV DB2TXT/TXT2DB TEST OK.\r\n"
    "CLOSE DATA BASE, AND DELETE IT ...\r\n"
    "DONE.\r\n";

// The text file: the header of AXYZ, the integers 1 to 1000 as list-directed
// records, the terminator.
std::string expected_text_file() {
  std::string t;
  char line[128];
  std::snprintf(line, sizeof line, "AXYZ %10d %10d %10d %10d %10d %10d\r\n", 10, 0, 100, 1, 0, 10);
  t += line;
  for (int i = 1; i <= 1000; ++i) {
    std::snprintf(line, sizeof line, " %11d\r\n", i);
    t += line;
  }
  return t + "$$$$\r\n";
}

class SelftestRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "selftest.XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    folder = root / "run";
    fs::create_directory(folder);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void expect_correct_run() {
    RunResult r = run_selftest(folder, root);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, kConsole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files_in(folder), std::set<std::string>{"T3.ASC"});
    const std::string text = read_bytes(folder / "T3.ASC");
    EXPECT_EQ(text.size(), 72u + 1000u * 14u + 6u);
    EXPECT_TRUE(text == expected_text_file()) << "T3.ASC differs";
  }

  fs::path root, folder;
};

TEST_F(SelftestRun, FreshFolder) { expect_correct_run(); }

TEST_F(SelftestRun, OverFilesOfAnAbortedRun) {
  // A longer text file than the run writes, and database files of another
  // size and contents.
  std::string old_text;
  for (int i = 0; i < 3000; ++i) old_text += "OLD LINE OF AN EARLIER RUN " + std::to_string(i) + "\r\n";
  write_bytes(folder / "T3.ASC", old_text);
  write_bytes(folder / "T3.DAT", std::string(20 * 512, '\xff'));
  write_bytes(folder / "T3.DT2", std::string(3 * 512 + 17, '\x5a'));
  expect_correct_run();
}

TEST_F(SelftestRun, TwoRunsInARow) {
  expect_correct_run();
  expect_correct_run();
}

}  // namespace
