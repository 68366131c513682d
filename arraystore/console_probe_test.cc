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

#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

struct ProbeRun {
  std::string out;
  int exit_code = -1;
};

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The probe on a terminal in raw mode: the line discipline neither echoes
// the input nor changes the output, so `out` holds exactly what the program
// wrote.
ProbeRun run_on_terminal(const std::string& input) {
  ProbeRun run;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return run;
  }
  termios t{};
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &t);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(126);
    execl(KOV_CONSOLE_PROBE, "console_probe", static_cast<char*>(nullptr));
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
    execl(KOV_CONSOLE_PROBE, "console_probe", static_cast<char*>(nullptr));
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

}  // namespace
}  // namespace kov
