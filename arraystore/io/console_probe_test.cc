// End to end: the console probe run under a pseudo-terminal (one shared pair
// of line marks) and with standard input and output redirected to files (two
// pairs), compared byte for byte.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "arraystore/testing/program_exec.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

struct ProbeRun {
  std::string out;
  int exit_code = -1;
};

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// A terminal in raw mode for one side of the probe: neither echo nor any
// change of the bytes. False when none can be had.
bool raw_terminal(int& master, int& slave) {
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return false;
  }
  termios t{};
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &t);
  return true;
}

// The probe on a terminal in raw mode: the line discipline neither echoes
// the input nor changes the output, so `out` holds exactly what the program
// wrote.
ProbeRun run_on_terminal(const std::string& input) {
  ProbeRun run;
  int master = -1, slave = -1;
  if (!raw_terminal(master, slave)) return run;
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(126);
    kov::testing::exec_program(KOV_CONSOLE_PROBE, "console_probe");
    _exit(127);
  }
  close(slave);
  if (write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "cannot type the input";
  }
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    int ready = poll(&p, 1, 10000);
    if (ready == 0) {  // the program hangs: stop it rather than the test run
      kill(pid, SIGKILL);
      ADD_FAILURE() << "the probe did not end; output so far: " << run.out;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t r = read(master, buf, sizeof buf);
    if (r > 0) {
      run.out.append(buf, static_cast<std::size_t>(r));
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has ended and closed the terminal
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = exit_code_of(status);
  return run;
}

// The probe with standard input from IN.TXT and standard output to OUT.TXT,
// standard error to ERR.TXT, in the current folder.
int run_redirected() {
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("IN.TXT", O_RDONLY);
    int out = open("OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("ERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    kov::testing::exec_program(KOV_CONSOLE_PROBE, "console_probe");
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return exit_code_of(status);
}

class ConsoleProbeTest : public StoreTest {};

TEST_F(ConsoleProbeTest, OnATerminalTheAnswerStaysOnThePromptLine) {
  ProbeRun run = run_on_terminal("42\n");
  EXPECT_EQ(run.exit_code, 0);
  // On the screen the echoed "42" and Enter stand between "= " and "GOT".
  EXPECT_EQ(run.out,
            "CONSOLE PROBE\r\n"
            "TWO RECORDS\r\n"
            "ENTER A NUMBER = GOT    42\r\n"
            "DONE.\r\n"
            "\r\n");
}

TEST_F(ConsoleProbeTest, RedirectedTheEchoFollowsThePromptWithItsBlank) {
  write_file("IN.TXT", "42\r\n");
  EXPECT_EQ(run_redirected(), 0);
  EXPECT_EQ(file_bytes("OUT.TXT"),
            "CONSOLE PROBE\r\n"
            "TWO RECORDS\r\n"
            "ENTER A NUMBER =  GOT    42\r\n"
            "DONE.\r\n"
            "\r\n");
  EXPECT_EQ(file_bytes("ERR.TXT"), "");
}

TEST_F(ConsoleProbeTest, RedirectedBadAnswer) {
  struct Case {
    const char* input;
    const char* error;
  } cases[] = {
      {"abc\n", "KOV: READ on unit * failed: not an integer: \"abc\"\n"},
      {"", "KOV: READ on unit * failed: end of input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    write_file("IN.TXT", c.input);
    EXPECT_EQ(run_redirected(), 1);
    // No stop text; the end of the program ends the prompt's line.
    EXPECT_EQ(file_bytes("OUT.TXT"), "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = \r\n");
    EXPECT_EQ(file_bytes("ERR.TXT"), c.error);
  }
}

// The ends of the program, chosen by the number typed: each shows all the
// output before it and its own texts, on a terminal and redirected (where
// the output waits in its buffer to the end of the run).
TEST_F(ConsoleProbeTest, EveryEndShowsTheWholeOutput) {
  struct Case {
    int line;
    const char* input;
    std::string end;  // after the echo of the number
    int exit_code;
    const char* error;  // redirected only
  } cases[] = {
      {__LINE__, "1", "\r\nINSPCT\r\n\r\n", 0, ""},
      {__LINE__, "2", "\r\nNUMSTR ERROR\r\n\r\n", 0, ""},
      {__LINE__, "3", "\r\nDATABASE FILE MISSING.DAT NOT FOUND\r\nStop - Program terminated.\r\n\r\n", 0, ""},
      {__LINE__, "4", "\r\n" + kov::testing::report_bytes("DEFINE", 1, "PROBE.DAT", kov::testing::message_line(1, "A")),
       0, ""},
      {__LINE__, "5", "\r\n", 0, ""},
      {__LINE__, "6", "\r\n", 1, "KOV: READ on unit * failed: end of input\n"},
      {__LINE__, "8", "\r\n", 0, ""},  // the return from main, the text unit open
      {__LINE__, "9", "\r\n", 1, "KOV: WRITE on unit 16 failed: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string echo = std::string(" GOT     ") + c.input;
    write_file("IN.TXT", std::string(c.input) + "\n");
    EXPECT_EQ(run_redirected(), c.exit_code);
    EXPECT_EQ(file_bytes("OUT.TXT"), "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = " + echo + c.end);
    EXPECT_EQ(file_bytes("ERR.TXT"), c.error);
    if (c.exit_code != 0) continue;  // a terminal gives no end of input
    ProbeRun run = run_on_terminal(std::string(c.input) + "\n");
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER =" + echo + c.end);
  }
}

// Reads what the probe has written to `fd` (a pipe, or the file it writes)
// until it ends with `text`; false after ten seconds.
bool wait_for_output(int fd, bool is_pipe, const std::string& text, std::string& out) {
  for (int waited = 0; waited < 10000; waited += 10) {
    if (out.size() >= text.size() && out.compare(out.size() - text.size(), text.size(), text) == 0) return true;
    char buf[4096];
    if (is_pipe) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      ssize_t r = read(fd, buf, sizeof buf);
      if (r <= 0) return false;
      out.append(buf, static_cast<std::size_t>(r));
    } else {
      ssize_t r = pread(fd, buf, sizeof buf, static_cast<off_t>(out.size()));
      if (r > 0) {
        out.append(buf, static_cast<std::size_t>(r));
      } else {
        usleep(10000);
      }
    }
  }
  return false;
}

// Standard input from a pipe whose writer answers only once it has seen the
// prompt: the prompt must be written out before the read, whether standard
// output is a pipe or a file.
TEST_F(ConsoleProbeTest, APromptReachesItsReaderBeforeTheRead) {
  for (bool output_to_pipe : {true, false}) {
    SCOPED_TRACE(output_to_pipe ? "output to a pipe" : "output to a file");
    int in[2], out[2] = {-1, -1};
    ASSERT_EQ(pipe(in), 0);
    if (output_to_pipe) {
      ASSERT_EQ(pipe(out), 0);
    } else {
      out[1] = open("OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      out[0] = open("OUT.TXT", O_RDONLY);
      ASSERT_GE(out[1], 0);
      ASSERT_GE(out[0], 0);
    }
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      kov::testing::exec_program(KOV_CONSOLE_PROBE, "console_probe");
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string shown;
    const bool prompted = wait_for_output(out[0], output_to_pipe, "ENTER A NUMBER = ", shown);
    EXPECT_TRUE(prompted) << "no prompt before the read; output so far: " << shown;
    if (prompted) {
      EXPECT_EQ(write(in[1], "42\n", 3), 3);
    } else {
      kill(pid, SIGKILL);
    }
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (prompted) {
      EXPECT_EQ(exit_code_of(status), 0);
      wait_for_output(out[0], output_to_pipe, "DONE.\r\n\r\n", shown);
      EXPECT_EQ(shown, "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER =  GOT    42\r\nDONE.\r\n\r\n");
    }
    close(out[0]);
  }
}

// Exactly one of standard input and standard output on a terminal: the
// console keeps two pairs of marks, as when both are redirected, so the
// echo follows the prompt with its control blank shown. With the keyboard
// on a terminal and the output in a file, the prompt must be in the file
// before the read; with the output on a terminal it is shown there.
TEST_F(ConsoleProbeTest, InputOnATerminalAndOutputInAFile) {
  struct Case {
    const char* typed;
    const char* after_prompt;
    int exit_code;
    const char* error;
  } cases[] = {
      {"42\n", " GOT    42\r\nDONE.\r\n\r\n", 0, ""},
      {"abc\n", "\r\n", 1, "KOV: READ on unit * failed: not an integer: \"abc\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int master = -1, slave = -1;
    if (!raw_terminal(master, slave)) return;
    int out = open("OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("ERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int watch = open("OUT.TXT", O_RDONLY);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    ASSERT_GE(watch, 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(master);
      if (dup2(slave, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
      kov::testing::exec_program(KOV_CONSOLE_PROBE, "console_probe");
      _exit(127);
    }
    close(slave);
    close(out);
    close(err);
    std::string shown;
    const bool prompted = wait_for_output(watch, false, "ENTER A NUMBER = ", shown);
    EXPECT_TRUE(prompted) << "no prompt before the read; output so far: " << shown;
    EXPECT_EQ(shown, "CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = ");
    if (prompted) {
      const std::size_t n = std::strlen(c.typed);
      EXPECT_EQ(write(master, c.typed, n), static_cast<ssize_t>(n));
    } else {
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(watch);
    close(master);
    if (!prompted) continue;
    EXPECT_EQ(exit_code_of(status), c.exit_code);
    EXPECT_EQ(file_bytes("OUT.TXT"), std::string("CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = ") + c.after_prompt);
    EXPECT_EQ(file_bytes("ERR.TXT"), c.error);
  }
}

TEST_F(ConsoleProbeTest, OutputOnATerminalAndInputFromAFile) {
  struct Case {
    const char* input;
    const char* after_prompt;
    int exit_code;
    const char* error;
  } cases[] = {
      {"42\n", " GOT    42\r\nDONE.\r\n\r\n", 0, ""},
      {"6\n", " GOT     6\r\n", 1, "KOV: READ on unit * failed: end of input\n"},
      {"5\n", " GOT     5\r\n", 0, ""},  // the return from main
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    write_file("IN.TXT", c.input);
    int master = -1, slave = -1;
    if (!raw_terminal(master, slave)) return;
    pid_t pid = fork();
    if (pid == 0) {
      close(master);
      int in = open("IN.TXT", O_RDONLY);
      int err = open("ERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(slave, 1) < 0 || dup2(err, 2) < 0) _exit(126);
      kov::testing::exec_program(KOV_CONSOLE_PROBE, "console_probe");
      _exit(127);
    }
    close(slave);
    std::string shown;
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      int ready = poll(&p, 1, 10000);
      if (ready == 0) {
        kill(pid, SIGKILL);
        ADD_FAILURE() << "the probe did not end; output so far: " << shown;
        break;
      }
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      ssize_t r = read(master, buf, sizeof buf);
      if (r > 0) {
        shown.append(buf, static_cast<std::size_t>(r));
      } else if (r < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // EIO once the program has ended
      }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(exit_code_of(status), c.exit_code);
    EXPECT_EQ(shown, std::string("CONSOLE PROBE\r\nTWO RECORDS\r\nENTER A NUMBER = ") + c.after_prompt);
    EXPECT_EQ(file_bytes("ERR.TXT"), c.error);
  }
}

}  // namespace
}  // namespace kov
