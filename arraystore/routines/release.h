// Releasing arrays: their in-memory copies, and the arrays themselves.
#pragma once

#include <cstdint>

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

// Release.
void DELETE(I4 IDB, CharArg NAME);
void DELALL(I4 IDB);
void REMOVE(I4 IDB, CharArg NAME);

// Takes the entry at IENTRY out of the directory: the entries before it move
// up by one entry, keeping their order; NARR of its database falls by one.
void remove_entry(std::int32_t IENTRY);

}  // namespace kov
