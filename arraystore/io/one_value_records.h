// List-directed records of one value, the element lines of the text file,
// by a direct path: the record is made in a fixed buffer, right-justified in
// place, and handed to the text unit whole; a line that holds a plain number
// is parsed where it stands. The records written are those of write_list
// with the one item and the values read those of read_list with the one
// item: another unit, a value that is not a finite number and a line that is
// not a plain number go to the general writer or reader.
#pragma once

#include <cstdint>

#include "arraystore/io/text_items.h"

namespace kov {

void write_one_integer(int unit, std::int32_t value);
void write_one_real(int unit, double value);
void write_one_complex(int unit, double re, double im);

// Reads one value into `item` (an integer, real or complex item), from a new
// line on.
void read_one_value(int unit, const InItem& item);

}  // namespace kov
