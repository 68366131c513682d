// Inside the text statements: where a record goes and where a line comes
// from. The statements (formatted and list-directed) build records; these
// routines route them to the console or to the text file unit, which fails
// for any other unit.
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

}  // namespace kov::text_units
