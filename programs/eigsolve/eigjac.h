// Eigenvalues and eigenvectors of a real symmetric matrix by cyclic Jacobi
// rotations with a falling threshold.
//
// A is the packed upper triangle (element (i, j), i <= j, at i + (j*j - j)/2),
// V the N by N eigenvector matrix column by column. On return the diagonal of A
// holds the eigenvalues, largest first, and column k of V the eigenvector of
// diagonal position k. EVMODE 1 asks for eigenvalues only and leaves V alone.
// Both arrays are 8-byte reals laid over 4-byte words of the working memory.
// N is at most 46,340: positions are 4-byte integers, and (j*j - j) of
// 46,341 passes their range. The same bound sizes the fixed set of rotated
// rows that a scaled run records, so that it needs no storage.
// Any finite matrix may be given: one so large or so small that the squares
// the rotations form would overflow or underflow is scaled by a power of two
// for the sweeps and scaled back. A rotation whose sine comes out zero or
// NaN is skipped.
//
// A matrix above that range is first run as it stands, from a copy of A
// taken on the heap (N(N+1)/2 reals, the only storage the routine allocates;
// when it cannot be had, the scaled run is made at once). That run is thrown
// away (A restored from the copy, V started again from the unit matrix, the
// scaled run made) only for an overflow, which scaling down mends: when the
// off-diagonal sum is not finite, when a rotation is refused while its sum
// of squares is not finite, or when an element of A is not finite after a
// sweep. Underflow alone never throws it away, as scaling down could only
// lose more: a rotation refused while its sum of squares is finite met only
// underflow, and is skipped there as in any other run. The decision is read
// from the values, never from the floating-point flags, so that it is the
// same where the flags are not kept (under valgrind, say).
//
// Wherever the formulas as they stand raise no overflow, underflow, division
// by zero or invalid operation, A and V are exactly their results. An
// eigenvalue whose exact value rounds to a finite real comes back finite:
// the sweeps' rounding may carry one that lies at the largest real a little
// past it, so a value that the scaling back would carry beyond the largest
// real by at most 2^-32 of it (far more than that rounding at any order)
// becomes the largest real of its sign, with no overflow flag. An
// eigenvalue that truly lies in that band comes back so too, low by up to
// 2^-32 of itself: a 3 by 3 with diagonal DBL_MAX and off-diagonal elements
// 1e-10 DBL_MAX, whose largest eigenvalue lies 2e-10 of it beyond, gives
// DBL_MAX, not infinity.
//
// The routine never traps, whatever traps the caller has enabled, and its
// results are those of round-to-nearest, whatever rounding mode the caller
// has set: it runs with the traps held off (feholdexcept) and rounding to
// nearest, and gives back the caller's environment, traps, flags and
// rounding mode as they were, plus the flags raised by the run whose
// results it returns, never those of a run it threw away.
#pragma once

#include <cstdint>

#include "arraystore/base/words.h"

namespace kov {

void EIGJAC(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE);

namespace detail {

// The whole of EIGJAC; returns how many thresholds were used (0 when no
// rotation was needed), which the tests check against the expected counts.
std::int32_t eigjac_counting_thresholds(RealWords A, RealWords V, std::int32_t N,
                                        std::int32_t EVMODE);

}  // namespace detail
}  // namespace kov
