// List-directed records: values written with their default forms, and read
// as blank- or comma-separated values with repeat counts, nulls and "/".
#pragma once

#include <initializer_list>
#include <string_view>

#include "arraystore/io/text_items.h"

namespace kov {

// Writes one list-directed record (more only when the items do not fit).
void write_list(int unit, std::initializer_list<OutItem> items);

// Reads list-directed values into `items`, from a new line on.
void read_list(int unit, std::initializer_list<InItem> items);
// As read_list, with `first` as the read's first line, already read (it may
// view a buffer that the next read of the unit reuses).
void read_list_from(int unit, std::string_view first, std::initializer_list<InItem> items);

}  // namespace kov
