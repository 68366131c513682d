// Inside the text statements: where a record goes and where a line comes
// from. The statements (formatted and list-directed) build records; these
// routines route them to the console (console.cc) or to the text file unit
// (text_file.cc) and fail for any other unit. The end of the program
// (program_end.cc) closes both through the routines that report nothing.
#pragma once

#include <string>
#include <string_view>

namespace kov::text_units {

// The pseudo unit of a text built into a character variable, for messages.
inline constexpr int kInternalText = -2;

// Writes one record on `unit`. `no_record_end`: the layout held "\".
void put_record(std::string_view statement, int unit, std::string_view record, bool no_record_end);
// Reads the next line of `unit` into `line`; false at the end of the input.
bool get_line(std::string_view statement, int unit, std::string& line);

// The failure of a read whose line is longer than kLineLimitBytes
// (line_reader.h).
[[noreturn]] void line_too_long(std::string_view statement, int unit);

// The console side (console.cc).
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

// The text file side (text_file.cc).
void text_write_record(std::string_view statement, int unit, std::string_view record);
bool text_read_line(std::string_view statement, int unit, std::string& line);
// As text_read_line, but `line` views the line where it stands in the
// unit's buffer, until the next read of the unit.
bool text_read_line_view(std::string_view statement, int unit, std::string_view& line);
// Why a text unit could not be disconnected: the statement, the unit and
// the cause, each valid until the next call of the store.
struct TextUnitFailure {
  const char* statement = "";
  int unit = 0;
  const char* cause = "";
};
// Every connected text unit disconnected, its buffered records written and
// its file kept. False when a write or the close fails (the unit is
// disconnected all the same); reports nothing.
bool disconnect_text_units(TextUnitFailure& failure);
// Disconnects every text unit without writing what is buffered.
void drop_text_units();

}  // namespace kov::text_units
