// Eigenvalues and eigenvectors of a real symmetric matrix by cyclic Jacobi
// rotations with a falling threshold.
//
// A is the packed upper triangle (element (i, j), i <= j, at i + (j*j - j)/2),
// V the N by N eigenvector matrix column by column. On return the diagonal of A
// holds the eigenvalues, largest first, and column k of V the eigenvector of
// diagonal position k. EVMODE 1 asks for eigenvalues only and leaves V alone.
// Both arrays are 8-byte reals laid over 4-byte words of the working memory.
// Any finite matrix may be given: one so large or so small that the squares
// the rotations form would overflow or underflow is scaled by a power of two
// for the sweeps and scaled back.
#pragma once

#include <cstdint>

#include "arraystore/words.h"

namespace kov {

void EIGJAC(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE);

namespace detail {

// The whole of EIGJAC; returns how many thresholds were used (0 when no
// rotation was needed), which the tests check against the expected counts.
std::int32_t eigjac_counting_thresholds(RealWords A, RealWords V, std::int32_t N,
                                        std::int32_t EVMODE);

}  // namespace detail
}  // namespace kov
