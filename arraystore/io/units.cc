// Routing records between the text statements and their units: the console
// units show and read on the console, every other unit is a text file unit.
#include "arraystore/io/units.h"

#include <string>

#include "arraystore/io/console.h"
#include "arraystore/io/text_file.h"

namespace kov::text_units {

void put_record(std::string_view statement, int unit, std::string_view record, bool no_record_end) {
  if (is_console_unit(unit)) {
    console_show_record(unit, record, no_record_end);
  } else {
    text_write_record(statement, unit, record);  // "\" has no effect on a file
  }
}

bool get_line(std::string_view statement, int unit, std::string& line) {
  if (is_console_unit(unit)) return console_read_line(unit, line);
  return text_read_line(statement, unit, line);
}

}  // namespace kov::text_units
