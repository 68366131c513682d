#include "arraystore/testing/program_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "arraystore/testing/program_exec.h"

namespace kov::testing {

ProgramFolder::ProgramFolder() {
  // mkdtemp replaces the six X in place, so it needs a writable string, and path_ is taken from it
  // afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kovrun.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Whether this build has AddressSanitizer (g++ says so with a macro, clang
// with a feature); the programs are built with the same options.
#if defined(__SANITIZE_ADDRESS__)
#define KOV_RUNNER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOV_RUNNER_ASAN 1
#endif
#endif

namespace {

// In the child, before the exec: the descriptors and limits of `options`
// laid over the collected ones. False when one cannot be laid.
bool lay_options(const RunOptions& o, const std::string& folder) {
  if (!o.input_file.empty()) {
    int f = open((folder + "/" + o.input_file).c_str(), O_RDONLY);
    if (f < 0 || dup2(f, 0) < 0) return false;
    close(f);
  }
  if (o.input == RunOptions::Input::Closed) close(0);
  if (o.output == RunOptions::Output::Closed) close(1);
  if (o.output == RunOptions::Output::Full) {
    int f = open("/dev/full", O_WRONLY);
    if (f < 0 || dup2(f, 1) < 0) return false;
    close(f);
  }
  if (o.error == RunOptions::Error::Closed) close(2);
  if (o.error == RunOptions::Error::IntoOutput && dup2(1, 2) < 0) return false;
  for (const auto& [name, value] : o.environment) {
    if (setenv(name.c_str(), value.c_str(), 1) != 0) return false;
  }
  if (o.address_space_bytes > 0 && address_space_limit_works()) {
    rlimit limit{o.address_space_bytes, o.address_space_bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  }
  return true;
}

// Waits for the child to end without reaping it, and reads the count of
// its write system calls ("syscw") from /proc; -1 when there is none.
long write_calls_of_ended(pid_t pid) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return -1;
  }
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "syscw:") return value;
  }
  return -1;
}

}  // namespace

bool built_with_address_sanitizer() {
#ifdef KOV_RUNNER_ASAN
  return true;
#else
  return false;
#endif
}

bool address_space_limit_works() {
  // AddressSanitizer reserves terabytes of shadow memory; an emulator needs
  // far more address space than the program it runs.
  return !built_with_address_sanitizer() && !running_under_emulator();
}

ProgramRun ProgramFolder::run(const std::string& binary, const std::string& input,
                              unsigned timeout_seconds) const {
  RunOptions options;
  options.timeout_seconds = timeout_seconds;
  return run(binary, input, options);
}

ProgramRun ProgramFolder::run(const std::string& binary, const std::string& input,
                              const RunOptions& options) const {
  const unsigned timeout_seconds = options.timeout_seconds;
  const std::string in = path_ + "/.stdin", out = path_ + "/.stdout", err = path_ + "/.stderr";
  write(".stdin", input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int fi = open(in.c_str(), O_RDONLY);
    int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0 || fe < 0 || chdir(path_.c_str()) != 0) _exit(127);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    // The program gets descriptors 0 to 2 only.
    for (int f : {fi, fo, fe}) {
      if (f > 2) close(f);
    }
    if (!lay_options(options, path_)) _exit(127);
    // The alarm outlives the exec; its signal ends the program.
    if (timeout_seconds > 0) alarm(timeout_seconds);
    exec_program(binary.c_str(), binary.c_str());
    _exit(127);
  }
  ProgramRun r;
  if (options.count_write_calls) r.write_calls = write_calls_of_ended(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read(".stdout");
  r.err = read(".stderr");
  for (const char* f : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(path_ + "/" + f);
  return r;
}

std::string ProgramFolder::read(const std::string& name) const {
  std::ifstream f(path_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool ProgramFolder::exists(const std::string& name) const {
  return std::filesystem::exists(path_ + "/" + name);
}

void ProgramFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::vector<std::string> ProgramFolder::files() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The length of the date-time text ("hh:mm:ss AM, MONTH dd, yyyy" and the
// blanks after it) that starts at `p`, or 0.
std::size_t datetime_at(const std::string& t, std::size_t p) {
  // Both tests are false past the end of the text, so a date cut short is simply no match.
  auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  auto is = [&](std::size_t i, char c) { return i < t.size() && t[i] == c; };
  std::size_t i = p;
  for (int part = 0; part < 3; ++part) {
    if (!digit(i) || !digit(i + 1)) return 0;
    i += 2;
    if (part < 2) {
      if (!is(i, ':')) return 0;
      ++i;
    }
  }
  if (!is(i, ' ') || !(is(i + 1, 'A') || is(i + 1, 'P')) || !is(i + 2, 'M') || !is(i + 3, ',') || !is(i + 4, ' ')) {
    return 0;
  }
  i += 5;
  std::size_t month = i;
  while (i < t.size() && t[i] >= 'A' && t[i] <= 'Z') ++i;
  if (i == month || !is(i, ' ')) return 0;
  ++i;
  if (!(is(i, ' ') || digit(i)) || !digit(i + 1) || !is(i + 2, ',') || !is(i + 3, ' ')) return 0;
  i += 4;
  for (int k = 0; k < 4; ++k, ++i) {
    if (!digit(i)) return 0;
  }
  while (is(i, ' ')) ++i;
  // Just the shape is checked, not the month's name or the ranges. "01:05:09 PM, DECEMBER 21,
  // 2026" is 30 characters, so with one blank after it the result is 31.
  return i - p;
}

}  // namespace

std::string mask_datetimes(const std::string& text) {
  std::string result = text;
  for (std::size_t p = 0; p < result.size(); ++p) {
    std::size_t n = datetime_at(result, p);
    if (n > 0) {
      // The length stays the same, so columns still line up; n - 1 and the loop's own step lead to
      // the first character after the mask.
      result.replace(p, n, n, '#');
      p += n - 1;
    }
  }
  return result;
}

}  // namespace kov::testing
