// Solution of A X = R for a real symmetric matrix held as its packed upper
// triangle, by elimination with diagonal pivoting.
//
// A holds element (i, j), i <= j, at i + j(j - 1)/2; R holds N right-hand sides
// of M elements one after the other; AUX is a work vector of M - 1 elements
// (not touched when M is 1). All are 8-byte reals laid over 4-byte words. The
// solutions replace the right-hand sides; A and AUX are destroyed. IER as for
// SOLGEN: 0, -1 (no non-zero diagonal pivot, or M < 1), or k - 1 for a loss of
// significance first met at step k.
#pragma once

#include <cstdint>

#include "arraystore/base/words.h"

namespace kov {

void SOLSYM(RealWords R, RealWords A, std::int32_t M, std::int32_t N, float EPS,
            std::int32_t& IER, RealWords AUX);

}  // namespace kov
