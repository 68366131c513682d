// The Jacobi eigenvalue routine EIGJAC written plainly over ordinary doubles,
// step by step as its algorithm states it: every rotation walks the rows
// 1 to N and picks the packed positions of (i, P) and (i, Q) per row. No
// scaling and no skipped rotations, so it is the routine's reference only
// for matrices far from overflow and underflow. The tests hold EIGJAC to it
// bit for bit; the benchmark times EIGJAC beside it.
#pragma once

#include <cstdint>

namespace kov::testing {

// `a` holds the packed upper triangle (element (i, j), i <= j, at
// a[i + (j*j - j)/2 - 1]), `v` the N by N eigenvector matrix column by
// column (V(i, k) at v[N*(k - 1) + i - 1]); EVMODE 1 leaves `v` alone. With
// `stop_out_of_range` it gives up, returning false, at the end of a sweep
// after which an operation has overflowed, underflowed, divided by zero or
// had no real result since the caller cleared the flags; otherwise it
// returns true.
bool plain_eigjac(double* a, double* v, std::int32_t n, std::int32_t evmode,
                  bool stop_out_of_range = false);

}  // namespace kov::testing
