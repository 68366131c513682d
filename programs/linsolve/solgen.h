// Solution of A X = R for a general real matrix by Gauss elimination with
// complete pivoting.
//
// A is M by M column by column, R holds N right-hand sides of M elements one
// after the other; both are 8-byte reals laid over 4-byte words. The solutions
// replace the right-hand sides and A is destroyed. IER: 0 success, -1 no usable
// pivot (or M < 1), k - 1 when step k was the first whose pivot fell to EPS
// times the initial largest magnitude or below (the solution is still given).
#pragma once

#include <cstdint>

#include "arraystore/base/words.h"

namespace kov {

void SOLGEN(RealWords R, RealWords A, std::int32_t M, std::int32_t N, float EPS,
            std::int32_t& IER);

}  // namespace kov
