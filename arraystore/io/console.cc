// The console device: its line marks and carriage control, keyboard reads,
// and the real console on standard input and output.
#include "arraystore/io/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "arraystore/base/never_destroyed.h"
#include "arraystore/io/line_reader.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/text_items.h"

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

// Set when standard output cannot be written: nothing more is sent there.
bool console_broken = false;

[[noreturn]] void write_failed(int error) {
  io_failure("WRITE", console_unit_in_use, std::strerror(error));
}

// Standard output through a buffer of its own, standard input line by line.
// On a terminal the buffer is written out before every read, as soon as it
// holds 8 KiB, and at the end. Redirected, it holds 64 KiB; before a read it
// is written out only when standard input is not a regular file (a pipe may
// come from a program that waits for each prompt), so a run with its input
// from a file makes a handful of write calls instead of one per prompt.
class RealConsole final : public Console {
 public:
  RealConsole() { reader_.attach(in_, sizeof in_); }

  void write(std::string_view bytes) override {
    if (!try_write(bytes)) write_failed(errno);
  }

  bool try_write(std::string_view bytes) override {
    if (console_broken) return true;
    const std::size_t capacity = output_is_terminal() ? kTerminalBytes : sizeof out_;
    if (bytes.size() > capacity - used_) {
      if (!flush()) return false;
      if (bytes.size() > capacity) return sent(bytes.data(), bytes.size());
    }
    std::memcpy(out_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
  }

  bool read_line(std::string& line) override {
    if ((output_is_terminal() || !input_is_regular_file()) && !flush()) write_failed(errno);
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
        [] { line_too_long("READ", console_unit_in_use); });
  }

  bool shared_marks() const override { return output_is_terminal() && input_is_terminal(); }

  bool flush() override {
    if (console_broken) return true;
    std::size_t n = used_;
    used_ = 0;
    return sent(out_, n);
  }

 private:
  // Sends n bytes to standard output; on failure the console is broken and
  // false is returned with errno set.
  static bool sent(const char* p, std::size_t n) {
    while (n > 0) {
      ssize_t r = ::write(1, p, n);
      if (r < 0) {
        if (errno == EINTR) continue;
        console_broken = true;
        return false;
      }
      if (r == 0) {
        console_broken = true;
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

// Never destroyed: the end of the run comes after every destructor of the
// program and still writes out what the console holds.
RealConsole& real_console() {
  static NeverDestroyed<RealConsole> console;
  return console.value;
}

Console* installed_console = nullptr;

Console& console() { return installed_console ? *installed_console : real_console(); }

Marks& reading_marks() { return console().shared_marks() ? writing_marks : reading_marks_of_their_own; }

void end_console_line() {
  if (writing_marks.open_line) {
    console().write("\r\n");
    writing_marks.open_line = false;
  }
}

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

void console_show_stop_text(std::string_view text) {
  Console& c = console();
  // The mark stays set: the end of the program adds one more line end.
  if (writing_marks.open_line) c.write("\r\n");
  c.write(text);
  c.write("\r\n");
}

bool console_write_out(ConsoleFailure& failure) {
  if (console().flush()) return true;
  failure = {console_unit_in_use, errno};
  return false;
}

bool close_console(ConsoleFailure& failure) {
  Console& c = console();
  if (writing_marks.open_line) {
    writing_marks.open_line = false;
    if (!c.try_write("\r\n")) {
      failure = {console_unit_in_use, errno};
      return false;
    }
  }
  return console_write_out(failure);
}

void reset_console_state() {
  writing_marks = {};
  reading_marks_of_their_own = {};
  console_broken = false;
}

}  // namespace text_units

bool is_console_unit(int unit) { return unit == kDefaultUnit || unit == 0 || unit == 5 || unit == 6; }

void close_console_unit(int unit) {
  if (is_console_unit(unit)) end_console_line();
}

void write_out_console() {
  if (!console().flush()) write_failed(errno);
}

void set_console(Console* c) { installed_console = c; }

}  // namespace kov
