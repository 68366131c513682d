// The console: the one device of every console unit (the default unit, 0,
// 5 and 6), writing on the standard output and reading the standard input.
// The first character of each console record is its carriage-control
// character (blank: new line, "1": new page) and is not shown; a record
// written with the no-record-end code leaves the cursor on its line. When
// standard input and output are both terminals, writing and reading share
// one pair of line marks, otherwise each side keeps its own.
#pragma once

#include <string>
#include <string_view>

namespace kov {

bool is_console_unit(int unit);

// Closing a console unit: ends an open line with CR LF.
void close_console_unit(int unit);
// Writes out what the console output holds, before a change that the run
// cannot take back; a failed write ends the program there.
void write_out_console();

// The console that the store uses, replaceable for tests.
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

namespace text_units {

// A record shown and a line read for the text statements.
void console_show_record(int unit, std::string_view record, bool no_record_end);
bool console_read_line(int unit, std::string& line);
// A stop's text: CR LF first when a line is open (the mark stays set), then
// the text and CR LF.
void console_show_stop_text(std::string_view text);
// Why the console could not write: the unit of the last console statement
// and the system's error number.
struct ConsoleFailure {
  int unit = 0;
  int error = 0;
};
// Writes out what the console holds; false when that fails. Reports
// nothing: after a failure nothing more is sent to standard output.
bool console_write_out(ConsoleFailure& failure);
// The console's end: an open line ended with CR LF, everything written out.
// False when that fails; reports nothing.
bool close_console(ConsoleFailure& failure);
// Both pairs of marks cleared, standard output writable again.
void reset_console_state();

}  // namespace text_units
}  // namespace kov
