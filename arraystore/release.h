// Releasing arrays (DELETE, DELALL, REMOVE are public, in arraystore.h).
#pragma once

#include <cstdint>

namespace kov {

// Takes the entry at IENTRY out of the directory: the entries before it move
// up by one entry, keeping their order; NARR of its database falls by one.
void remove_entry(std::int32_t IENTRY);

}  // namespace kov
