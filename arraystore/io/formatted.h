// Formatted records: written and read by a layout, or built into a
// character variable.
#pragma once

#include <initializer_list>

#include "arraystore/base/chars.h"
#include "arraystore/io/layout.h"
#include "arraystore/io/text_items.h"

namespace kov {

// Writes the records that `layout` makes of `items` on `unit`.
void write_formatted(int unit, const Layout& layout, std::initializer_list<OutItem> items);

// Reads one record with `layout`. With `end_of_file_outcome` the end of the
// input returns false; without it the end of the input is a failure.
bool read_formatted(int unit, const Layout& layout, std::initializer_list<InItem> items,
                    bool end_of_file_outcome = false);

// Builds the single record that `layout` makes of `items` into `dst`, blank
// filled; a longer text is a failure.
void build_text(CharArg dst, const Layout& layout, std::initializer_list<OutItem> items);

}  // namespace kov
