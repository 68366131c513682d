// Version records: one version of an array moved between its area in the
// database file and a word array, record by record: a record the version
// fills whole straight to or from the array, the others through RBUF.
#pragma once

#include <cstdint>

namespace kov {

// Reads version IVER of the array whose entry is at IENTRY into X (NSIZE
// words). Error 7 for IVER < 1, then 10 for IVER > NVW, the array shown as "?".
void RDVER(std::int32_t IENTRY, std::int32_t IVER, std::int32_t* X);
// Writes X as version IVER (the caller has checked 1 <= IVER <= NVMAX); the
// words of the first and last record outside the version survive.
void WRVER(std::int32_t IENTRY, std::int32_t IVER, const std::int32_t* X);

}  // namespace kov
