// The text file unit (unit 16): records of characters ended by CR LF,
// written and read through one large buffer and the file layer.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// Text unit: connected to `path` (trailing blanks dropped), existing or
// created, rewound; the file then holds exactly the records written.
void open_text_output(int unit, std::string_view path);
// Text unit: connected to an existing regular file; false when it cannot
// be. A file that is there but cannot be used (a folder, a device, a pipe,
// one that may not be read) gives its reason in `refusal`, a missing one "".
bool open_text_input(int unit, std::string_view path, std::string* refusal = nullptr);
// Disconnects a text unit, keeping the file (buffered records are written).
void close_text(int unit);

namespace text_units {

// The records of the text statements on the unit.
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

}  // namespace text_units
}  // namespace kov
