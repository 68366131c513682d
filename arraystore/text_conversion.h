// One version of an array as element lines of the text file: the internal
// routines behind DB2TXT and TXT2DB (declared in arraystore.h).
#pragma once

#include <cstdint>

namespace kov {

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
