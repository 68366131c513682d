// Inside the text statements: where a record goes and where a line comes
// from. The statements (formatted and list-directed) build records; these
// routines route them to the console (console.cc) or to the text file unit
// (text_file.cc) and fail for any other unit.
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

// The text file side (text_file.cc).
void text_write_record(std::string_view statement, int unit, std::string_view record);
bool text_read_line(std::string_view statement, int unit, std::string& line);
// As text_read_line, but `line` views the line where it stands in the
// unit's buffer, until the next read of the unit.
bool text_read_line_view(std::string_view statement, int unit, std::string_view& line);
// The end of the program: every connected text unit is disconnected, its
// buffered records written and its file kept. A failing write ends the
// program through io_failure once the unit is already disconnected.
void flush_and_disconnect_text_units();
// Disconnects every text unit without writing what is buffered.
void drop_text_units();

}  // namespace kov::text_units
