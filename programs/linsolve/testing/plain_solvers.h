// The equation solvers SOLGEN and SOLSYM written plainly over ordinary
// doubles: the same operations in the same order, without the word access
// of the working memory. The tests hold the solvers to them bit for bit; the
// benchmark times the solvers beside them.
#pragma once

#include <cstdint>

namespace kov::testing {

// As SOLGEN: `a` is M by M column by column (a[(j - 1)*M + i - 1] for element
// (i, j)), `r` N right-hand sides of M elements one after the other.
void plain_solgen(double* r, double* a, std::int32_t M, std::int32_t N, float EPS,
                  std::int32_t& IER);

// As SOLSYM: `a` the packed upper triangle (a[i + j(j - 1)/2 - 1] for element
// (i, j), i <= j), `aux` the work vector of M - 1 elements.
void plain_solsym(double* r, double* a, std::int32_t M, std::int32_t N, float EPS,
                  std::int32_t& IER, double* aux);

}  // namespace kov::testing
