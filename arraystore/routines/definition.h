// Definition and lookup of arrays, and the helpers of definition shared
// with opening and text import.
#pragma once

#include <climits>
#include <cstdint>
#include <string_view>

#include "arraystore/base/chars.h"
#include "arraystore/memory/store.h"

namespace kov {

// Definition and lookup.
void DEFINE(I4 IDB, CharArg NAME, I4 NVMAX, I4 NT, I4 NR, I4 NC, I4 MS, I4& LOC);
void LOCATE(I4 IDB, CharArg NAME, I4& NT, I4& NR, I4& NC, I4& MS, I4& LOC);
void ATTRIB(I4 IDB, CharArg NAME, I4& NVMAX, I4& NT, I4& NR, I4& NC, I4& MS, I4& LOC, I4& NVW,
            I4& IREC, I4& IOFF, I4& NSIZE, I4& NDROP);
void RENAME(I4 IDB, CharArg OLDNAM, CharArg NEWNAM);
I4 INSPCT(I4 IDB, CharArg NAME, std::string_view KEYWD);

// Returns only when the shape is valid (errors 1 to 5 otherwise).
void CHKDEF(std::int32_t IDB, std::string_view NAME, std::int32_t NT, std::int32_t MS,
            std::int32_t NR, std::int32_t NC);
// Words of one version; 0 for an unknown mode. Computed without wrap-around:
// a size beyond the 4-byte range gives INT32_MAX.
std::int32_t ARSIZE(std::int32_t NR, std::int32_t NC, std::int32_t NT, std::int32_t MS);
// The same in 64 bits, exact within the 4-byte range; a larger size (in
// either direction) reads as kBeyondFourBytes (or its negative), so that
// sums and products with it never wrap.
inline constexpr std::int64_t kBeyondFourBytes = std::int64_t{INT32_MAX} + 1;
std::int64_t array_words(std::int32_t NR, std::int32_t NC, std::int32_t NT, std::int32_t MS);

}  // namespace kov
