// A database as a text file and back, and one version of an array as the
// element lines of that file.
#pragma once

#include <cstdint>
#include <string_view>

#include "arraystore/memory/store.h"

namespace kov {

// Text conversion: a database written to a text file, and read back.
void DB2TXT(I4 IDB, std::string_view TXTFIL);
void TXT2DB(std::string_view TXTFIL, I4 IDB);

// Writes the elements of one version, one list-directed record each, in
// storage order. `IA` is the version's first word; by `NT` its words are
// 4-byte integers, 8-byte reals (two words each) or complex numbers (four
// words each), at any word. Any other `NT` writes nothing.
void WRTXT(std::int32_t IU, const std::int32_t* IA, std::int32_t NT, std::int32_t NR,
           std::int32_t NC, std::int32_t MS);

// Reads the elements of one version, one list-directed read each, into the
// words from `IA`. A null value leaves its element as it was.
void RDTXT(std::int32_t IU, std::int32_t* IA, std::int32_t NT, std::int32_t NR, std::int32_t NC,
           std::int32_t MS);

}  // namespace kov
