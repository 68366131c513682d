// The console: its line marks and carriage control, keyboard reads, the
// real console on standard input and output, and the ends of the program
// (stop, failure, exit handler).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "arraystore/line_reader.h"
#include "arraystore/text_units.h"
#include "arraystore/textio.h"

namespace kov {
namespace {

// The open-line mark: a record has been shown and no line end has followed.
// The continued mark: the last record shown ended with the no-record-end code.
struct Marks {
  bool open_line = false;
  bool continued = false;
};

// The writing side's marks; with one shared pair also the reading side's.
Marks writing_marks;
// The reading side's own marks, used when input and output are not both
// terminals. Output never sets them, so no line end is written before a read.
Marks reading_marks_of_their_own;

// The console unit of the statement under way, for failure messages.
int console_unit_in_use = 0;

// Set while the end-of-program steps run, so that a failure inside them
// ends the program at once instead of running them again.
bool ending = false;
bool reporting_failure = false;
// Set when standard output cannot be written: nothing more is sent there.
bool console_broken = false;
// Set once an allocation failure is being reported.
bool out_of_memory_reported = false;

void exit_now(int code);
ExitHandler exit_handler = exit_now;

std::string failure_message(std::string_view statement, int unit, std::string_view cause);
void send_to_error_output(std::string_view message);

// Standard output through a buffer of its own, standard input line by line.
// On a terminal the buffer is written out before every read, as soon as it
// holds 8 KiB, and at the end. Redirected, it holds 64 KiB; before a read it
// is written out only when standard input is not a regular file (a pipe may
// come from a program that waits for each prompt), so a run with its input
// from a file makes a handful of write calls instead of one per prompt.
class RealConsole final : public Console {
 public:
  RealConsole() { reader_.attach(in_, sizeof in_); }
  // The return from main ends the program too: the console is closed (an
  // open line ended, as every other end does) and the output written out, as
  // well as it goes. After a stop or failure this finds both done.
  ~RealConsole() override;

  void write(std::string_view bytes) override {
    const std::size_t capacity = output_is_terminal() ? kTerminalBytes : sizeof out_;
    if (bytes.size() > capacity - used_) {
      flush();
      if (bytes.size() > capacity) {
        if (!send(bytes.data(), bytes.size())) fail();
        return;
      }
    }
    std::memcpy(out_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  bool read_line(std::string& line) override {
    if (output_is_terminal() || !input_is_regular_file()) flush();
    return reader_.next(
        line,
        [](char* buf, std::size_t n) -> ssize_t {
          for (;;) {
            ssize_t r = ::read(0, buf, n);
            if (r >= 0) return r;
            if (errno == EINTR) continue;
            io_failure("READ", console_unit_in_use, std::strerror(errno));
          }
        },
        [] { text_units::line_too_long("READ", console_unit_in_use); });
  }

  bool shared_marks() const override { return output_is_terminal() && input_is_terminal(); }

  void flush() override {
    std::size_t n = used_;
    used_ = 0;  // dropped before a failure is reported, which flushes again
    if (!send(out_, n)) fail();
  }

 private:
  [[noreturn]] static void fail() {
    int error = errno;
    console_broken = true;
    io_failure("WRITE", console_unit_in_use, std::strerror(error));
  }

  // The failure of the final write, inside the exit that the return from
  // main began: reported as io_failure does, and the exit code made 1.
  [[noreturn]] static void fail_at_exit() {
    int error = errno;
    console_broken = true;
    send_to_error_output(failure_message("WRITE", console_unit_in_use, std::strerror(error)));
    _exit(1);
  }

  static bool send(const char* p, std::size_t n) {
    while (n > 0) {
      ssize_t r = ::write(1, p, n);
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (r == 0) {
        errno = EIO;
        return false;
      }
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

  static constexpr std::size_t kTerminalBytes = 8192;

  // Each asked of the system once.
  static bool output_is_terminal() {
    static const bool terminal = isatty(1) == 1;
    return terminal;
  }
  static bool input_is_terminal() {
    static const bool terminal = isatty(0) == 1;
    return terminal;
  }
  static bool input_is_regular_file() {
    static const bool regular = [] {
      struct stat st;
      return fstat(0, &st) == 0 && S_ISREG(st.st_mode);
    }();
    return regular;
  }

  char out_[65536];
  std::size_t used_ = 0;
  char in_[8192];
  LineReader reader_;
};

RealConsole::~RealConsole() {
  if (console_broken) return;
  if (writing_marks.open_line) {
    if (sizeof out_ - used_ < 2) {
      if (!send(out_, used_)) fail_at_exit();
      used_ = 0;
    }
    std::memcpy(out_ + used_, "\r\n", 2);
    used_ += 2;
    writing_marks.open_line = false;
  }
  if (!send(out_, used_)) fail_at_exit();
  used_ = 0;
}

RealConsole& real_console() {
  static RealConsole console;
  return console;
}

Console* installed_console = nullptr;

Console& console() { return installed_console ? *installed_console : real_console(); }

Marks& reading_marks() { return console().shared_marks() ? writing_marks : reading_marks_of_their_own; }

void exit_now(int code) {
  console().flush();
  std::exit(code);
}

[[noreturn]] void call_exit_handler(int code) {
  exit_handler(code);
  std::exit(code);  // a handler that returns after all
}

struct Flag {
  explicit Flag(bool& f) : flag(f) { flag = true; }
  ~Flag() { flag = false; }
  bool& flag;
};

void end_console_line() {
  if (writing_marks.open_line) {
    console().write("\r\n");
    writing_marks.open_line = false;
  }
}

// Text units flushed and disconnected, the console closed, the exit.
[[noreturn]] void end_program(int code) {
  if (ending) call_exit_handler(code);
  Flag guard(ending);
  text_units::flush_and_disconnect_text_units();
  if (!console_broken) {
    end_console_line();
    console().flush();
  }
  call_exit_handler(code);
}

void append_unit(std::string& s, int unit) {
  if (unit == kDefaultUnit) {
    s += "unit *";
  } else if (unit == text_units::kInternalText) {
    s += "a character variable";
  } else {
    s += "unit ";
    s += std::to_string(unit);
  }
}

std::string failure_message(std::string_view statement, int unit, std::string_view cause) {
  std::string message = "KOV: ";
  message += statement;
  message += " on ";
  append_unit(message, unit);
  message += " failed: ";
  message += cause;
  message += '\n';
  return message;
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

// An allocation that fails anywhere in the store or a program ends the run
// as a failed statement does: the message and exit code 1, never
// std::terminate. The message is a literal, so that nothing more is asked
// for; an allocation that fails on the way out just ends the run.
void out_of_memory() {
  if (out_of_memory_reported) call_exit_handler(1);
  out_of_memory_reported = true;
  write_error_output("KOV: memory allocation failed: out of memory\n");
  end_program(1);
}
[[maybe_unused]] const std::new_handler previous_new_handler = std::set_new_handler(out_of_memory);

}  // namespace

namespace text_units {

void console_show_record(int unit, std::string_view record, bool no_record_end) {
  console_unit_in_use = unit;
  Console& c = console();
  std::string_view r = record.empty() ? std::string_view(" ") : record;
  if (writing_marks.continued) {
    c.write(r);  // behind the previous record, control character shown
  } else {
    if (r[0] == '1') {
      c.write("\r\n\f\b \r");
    } else if (writing_marks.open_line) {
      c.write("\r\n");
    }
    c.write(r.substr(1));
  }
  writing_marks.open_line = true;
  writing_marks.continued = no_record_end;
}

void line_too_long(std::string_view statement, int unit) {
  io_failure(statement, unit, "a line longer than " + std::to_string(kLineLimitBytes) + " bytes");
}

bool console_read_line(int unit, std::string& line) {
  console_unit_in_use = unit;
  Console& c = console();
  Marks& m = reading_marks();
  if (m.open_line && !m.continued) c.write("\r\n");
  m.continued = false;
  if (!c.read_line(line)) return false;
  m.open_line = false;  // the echoed Enter key ended the line
  return true;
}

}  // namespace text_units

bool is_console_unit(int unit) { return unit == kDefaultUnit || unit == 0 || unit == 5 || unit == 6; }

void close_console_unit(int unit) {
  if (is_console_unit(unit)) end_console_line();
}

void STOP(std::string_view text) {
  Console& c = console();
  // The mark stays set: the end of the program adds one more line end.
  if (writing_marks.open_line) c.write("\r\n");
  c.write(text);
  c.write("\r\n");
  end_program(0);
}

void STOP() { STOP("Stop - Program terminated."); }

void write_error_output(std::string_view message) {
  // What was shown comes before the message. A failure of that flush is
  // reported here again, without a second flush.
  if (!reporting_failure && !console_broken) {
    Flag guard(reporting_failure);
    console().flush();
  }
  send_to_error_output(message);
}

void io_failure(std::string_view statement, int unit, std::string_view cause) {
  write_error_output(failure_message(statement, unit, cause));
  end_program(1);
}

void set_console(Console* c) { installed_console = c; }

void set_exit_handler(ExitHandler handler) { exit_handler = handler ? handler : exit_now; }

void reset_text_state() {
  writing_marks = {};
  reading_marks_of_their_own = {};
  ending = false;
  reporting_failure = false;
  console_broken = false;
  out_of_memory_reported = false;
  text_units::drop_text_units();
}

}  // namespace kov
