// The start and the end of a program that links the store: the standard
// descriptors occupied, the one sequence of end steps, the reports of
// failures and of the store's failed allocations.
#include "arraystore/io/program_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "arraystore/io/console.h"
#include "arraystore/io/line_reader.h"
#include "arraystore/io/text_file.h"
#include "arraystore/io/text_items.h"
#include "arraystore/io/units.h"

namespace kov {
namespace {

// Set while the end steps run: a second end inside them only exits.
bool ending = false;
// Set once an allocation failure is being reported.
bool out_of_memory_reported = false;

// The StoreCalls alive, and the program's own new-handler that the
// outermost one replaced.
int store_calls = 0;
std::new_handler programs_new_handler = nullptr;


[[noreturn]] void exit_with(int code) { std::exit(code); }
ExitHandler exit_handler = exit_with;

[[noreturn]] void call_exit_handler(int code) {
  exit_handler(code);
  std::exit(code);  // a handler that returns after all
}

// Writes `message` on standard error as it stands.
void send_to_error_output(std::string_view message) {
  const char* p = message.data();
  std::size_t n = message.size();
  while (n > 0) {
    ssize_t r = ::write(2, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // nothing more can be said when standard error fails
    p += r;
    n -= static_cast<std::size_t>(r);
  }
}

// A message for standard error put together without allocating (it may
// report that memory ran out, or run inside the last exit-time handler):
// written in one piece unless it is longer than its buffer.
class ErrorMessage {
 public:
  ~ErrorMessage() { send(); }
  ErrorMessage& operator<<(std::string_view s) {
    while (!s.empty()) {
      if (used_ == sizeof text_) send();
      const std::size_t n = std::min(s.size(), sizeof text_ - used_);
      std::memcpy(text_ + used_, s.data(), n);
      used_ += n;
      s.remove_prefix(n);
    }
    return *this;
  }
  ErrorMessage& operator<<(int number) {
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, number);
    return *this << std::string_view(digits, static_cast<std::size_t>(r.ptr - digits));
  }

 private:
  void send() {
    send_to_error_output({text_, used_});
    used_ = 0;
  }
  char text_[512];
  std::size_t used_ = 0;
};

// "KOV: READ on unit 16 failed: end of input" and a line end.
void send_failure_message(std::string_view statement, int unit, std::string_view cause) {
  ErrorMessage m;
  m << "KOV: " << statement << " on ";
  if (unit == kDefaultUnit) {
    m << "unit *";
  } else if (unit == text_units::kInternalText) {
    m << "a character variable";
  } else {
    m << "unit " << unit;
  }
  m << " failed: " << cause << "\n";
}

// What the console shows comes before a message on standard error. False
// when it cannot be written out: that failed write is reported instead.
bool console_written_out_before_message() {
  text_units::ConsoleFailure failure;
  if (text_units::console_write_out(failure)) return true;
  send_failure_message("WRITE", failure.unit, std::strerror(failure.error));
  return false;
}

// The end steps: the exit code, `code` or 1 when a step fails. Run again
// (after STOP, from the last exit-time handler) they find nothing to do
// unless the program's exit-time work used the console after all.
int run_end_steps(int code) {
  if (ending) return code;
  struct Guard {
    Guard() { ending = true; }
    ~Guard() { ending = false; }
  } guard;
  text_units::TextUnitFailure text_failure;
  if (!text_units::disconnect_text_units(text_failure)) {
    code = 1;
    if (console_written_out_before_message()) {
      send_failure_message(text_failure.statement, text_failure.unit, text_failure.cause);
    }
  }
  text_units::ConsoleFailure console_failure;
  if (!text_units::close_console(console_failure)) {
    code = 1;
    send_failure_message("WRITE", console_failure.unit, std::strerror(console_failure.error));
  }
  return code;
}

// The last exit-time handler: the end of a run that returned from main or
// called exit. Everything the program set up to run at exit has run.
void end_at_exit() {
  const int code = run_end_steps(0);
  if (code != 0) {
    std::fflush(nullptr);
    _exit(code);
  }
}

// Occupies each closed standard descriptor with /dev/null; the lowest free
// descriptor is the one closed, as they are taken in order.
void occupy_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int taken = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (taken >= 0 && taken != fd) {
      dup2(taken, fd);
      close(taken);
    }
  }
}

// Before every static initializer of default priority, the program's own
// among them; the handler registered here is therefore the last to run.
__attribute__((constructor(101))) void start_program() {
  occupy_closed_standard_descriptors();
  std::atexit(end_at_exit);
}

}  // namespace

void end_program(int code) {
  code = run_end_steps(code);
  // The program's exit-time work runs under its own new-handler.
  if (store_calls > 0) std::set_new_handler(programs_new_handler);
  call_exit_handler(code);
}

StoreCall::StoreCall() noexcept : outer_(std::set_new_handler(store_out_of_memory)) {
  if (store_calls++ == 0) programs_new_handler = outer_;
}

StoreCall::~StoreCall() {
  --store_calls;
  std::set_new_handler(outer_);
}

void store_out_of_memory() {
  if (out_of_memory_reported) call_exit_handler(1);
  out_of_memory_reported = true;
  write_error_output("KOV: memory allocation failed: out of memory\n");
  end_program(1);
}

void STOP(std::string_view text) {
  text_units::console_show_stop_text(text);
  end_program(0);
}

void STOP() { STOP("Stop - Program terminated."); }

void write_error_output(std::string_view message) {
  if (!console_written_out_before_message()) end_program(1);
  send_to_error_output(message);
}

void io_failure(std::string_view statement, int unit, std::string_view cause) {
  if (console_written_out_before_message()) send_failure_message(statement, unit, cause);
  end_program(1);
}

void line_too_long(std::string_view statement, int unit) {
  io_failure(statement, unit, "a line longer than " + std::to_string(kLineLimitBytes) + " bytes");
}

void set_exit_handler(ExitHandler handler) { exit_handler = handler ? handler : exit_with; }

void reset_text_state() {
  text_units::reset_console_state();
  text_units::drop_text_units();
  ending = false;
  out_of_memory_reported = false;
}

}  // namespace kov
