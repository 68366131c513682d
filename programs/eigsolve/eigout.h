// The printout of eigsolve: the eigenvalues from the diagonal of the packed
// symmetric matrix, then each eigenvector (a column of V) one component per
// line, on the default console unit.
#pragma once

#include <cstdint>

#include "arraystore/base/words.h"

namespace kov {

void EIGOUT(RealWords A, RealWords V, std::int32_t N);

}  // namespace kov
