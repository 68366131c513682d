// Text input and output: units, console records, layouts, list-directed
// records, text files, and the ways a program stops.
//
// Console units (the default unit, 0, 5 and 6) write on the standard output
// and read the standard input. The first character of each console record is
// its carriage-control character (blank: new line, "1": new page) and is not
// shown; a record written with the no-record-end code leaves the cursor on its
// line. When standard input and output are both terminals, writing and reading
// share one pair of line marks, otherwise each side keeps its own.
// Unit 16 is the text file of the text conversion: records end with CR LF.
//
// A layout is written as the system writes it, for example
//   (1X, I1, 1X, A, "(", I5, ",", I5, ")=", \)
// and is parsed once into a list of edit items (construct it as a static).
//
// Every failure of a statement that nothing handles ends the program through
// `io_failure`: a message on standard error and exit code 1, no database closed.
// A keyboard or text-file line longer than kLineLimitBytes (4 MiB,
// line_reader.h) is such a failure. An allocation of the store that fails
// ends the program the same way, and so does a failed final write at the
// return from main (program_end.h tells the steps of every end).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "arraystore/chars.h"

namespace kov {

inline constexpr int kDefaultUnit = -1;  // the programs' list-directed console unit
inline constexpr int kTextUnit = 16;

bool is_console_unit(int unit);

// A value written.
struct OutItem {
  enum class Kind { Integer, Real, Complex, Text };
  Kind kind;
  std::int32_t i = 0;
  double re = 0, im = 0;
  std::string_view text;

  OutItem(std::int32_t v) : kind(Kind::Integer), i(v) {}         // NOLINT
  OutItem(double v) : kind(Kind::Real), re(v) {}                 // NOLINT
  OutItem(std::string_view t) : kind(Kind::Text), text(t) {}     // NOLINT
  OutItem(const std::string& t) : kind(Kind::Text), text(t) {}   // NOLINT
  OutItem(const char* t) : kind(Kind::Text), text(t) {}          // NOLINT
  OutItem(CharArg t) : kind(Kind::Text), text(t.view()) {}       // NOLINT
  static OutItem complex(double r, double m) {
    OutItem o(r);
    o.kind = Kind::Complex;
    o.im = m;
    return o;
  }
};

// A place a value is read into. A null value or a slash leaves it unchanged.
struct InItem {
  enum class Kind { Integer, Real, Complex, Text };
  Kind kind;
  std::int32_t* i = nullptr;
  double* re = nullptr;
  double* im = nullptr;
  char* text = nullptr;
  std::size_t text_size = 0;

  static InItem integer(std::int32_t& v) { InItem x{Kind::Integer}; x.i = &v; return x; }
  static InItem real(double& v) { InItem x{Kind::Real}; x.re = &v; return x; }
  static InItem complex(double& r, double& m) { InItem x{Kind::Complex}; x.re = &r; x.im = &m; return x; }
  static InItem chars(CharArg t) { InItem x{Kind::Text}; x.text = t.data(); x.text_size = t.size(); return x; }
};

// A parsed layout. A malformed layout text is a programming error and throws
// std::invalid_argument from the constructor.
class Layout {
 public:
  explicit Layout(std::string_view text);

  enum class Code { Literal, Skip, Chars, Integer, Scale, Exponent, Mixed, RecordEnd, NoRecordEnd };
  struct Edit {
    Code code;
    int width = 0;   // nX: n; Aw, Iw, Ew.d, Gw.d: w (0 for plain A)
    int digits = 0;  // Iw.m: m (0 when absent); Ew.d, Gw.d: d; kP: k
    std::string literal;
  };
  // The layout with every repeat count and group unrolled.
  const std::vector<Edit>& edits() const { return edits_; }

 private:
  std::vector<Edit> edits_;
};

// Writes the records that `layout` makes of `items` on `unit`.
void write_formatted(int unit, const Layout& layout, std::initializer_list<OutItem> items);
// Writes one list-directed record (more only when the items do not fit).
void write_list(int unit, std::initializer_list<OutItem> items);

// Reads one record with `layout`. With `end_of_file_outcome` the end of the
// input returns false; without it the end of the input is a failure.
bool read_formatted(int unit, const Layout& layout, std::initializer_list<InItem> items,
                    bool end_of_file_outcome = false);
// Reads list-directed values into `items`, from a new line on.
void read_list(int unit, std::initializer_list<InItem> items);
// As read_list, with `first` as the read's first line, already read (it may
// view a buffer that the next read of the unit reuses).
void read_list_from(int unit, std::string_view first, std::initializer_list<InItem> items);

// Builds the single record that `layout` makes of `items` into `dst`, blank
// filled; a longer text is a failure.
void build_text(CharArg dst, const Layout& layout, std::initializer_list<OutItem> items);

// Text unit: connected to `path` (trailing blanks dropped), existing or
// created, rewound; the file then holds exactly the records written.
void open_text_output(int unit, std::string_view path);
// Text unit: connected to an existing regular file; false when it cannot
// be. A file that is there but cannot be used (a folder, a device, a pipe,
// one that may not be read) gives its reason in `refusal`, a missing one "".
bool open_text_input(int unit, std::string_view path, std::string* refusal = nullptr);
// Disconnects a text unit, keeping the file (buffered records are written).
void close_text(int unit);

// Closing a console unit: ends an open line with CR LF.
void close_console_unit(int unit);
// Writes out what the console output holds, before a change that the run
// cannot take back; a failed write ends the program there.
void write_out_console();

// Stop with a text, or without one ("Stop - Program terminated."); exit code 0.
[[noreturn]] void STOP(std::string_view text);
[[noreturn]] void STOP();
// Writes `message` on standard error, after what the console output holds.
void write_error_output(std::string_view message);
// The failure of a statement that nothing handles; exit code 1.
// `statement` names its kind ("READ", "WRITE", "OPEN", "CLOSE", ...).
[[noreturn]] void io_failure(std::string_view statement, int unit, std::string_view cause);

// ---- seams for tests -------------------------------------------------------

class Console {
 public:
  virtual ~Console() = default;
  // A write that fails ends the program as a failed WRITE.
  virtual void write(std::string_view bytes) = 0;
  // As write, but a failure returns false with errno set, unreported.
  virtual bool try_write(std::string_view bytes) {
    write(bytes);
    return true;
  }
  // One line without its line end; false at the end of the input. The real
  // console first writes out what it holds, unless standard input is a
  // regular file and standard output no terminal.
  virtual bool read_line(std::string& line) = 0;
  // True when standard input and standard output are both terminals.
  virtual bool shared_marks() const = 0;
  // Writes out what it holds; false with errno set when that fails, after
  // which nothing more is sent. Reports nothing.
  virtual bool flush() { return true; }
};
// nullptr: the real console (standard input and output) again.
void set_console(Console* console);

// Called with the exit code once the end steps have run; must not return
// (the real one exits, a test's throws).
using ExitHandler = void (*)(int code);
void set_exit_handler(ExitHandler handler);

// Console marks cleared, text units disconnected without writing, the end
// steps ready to run again.
void reset_text_state();

}  // namespace kov
