#include "programs/eigsolve/eigjac.h"

#include <fenv.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>

#include "arraystore/base/inlining.h"

namespace kov {
namespace {

// Relative accuracy and norm factor are the single-precision constants
// 1.0E-6 and 1.414 widened to double; the results depend on those exact bits.
constexpr double RELACC = static_cast<double>(1.0E-6f);
constexpr double NORM_FACTOR = static_cast<double>(1.414f);

// Offset of column j in the packed upper triangle: element (i, j), i <= j,
// sits at column_offset(j) + i.
inline std::int32_t column_offset(std::int32_t j) { return (j * j - j) / 2; }

// Packed position of element (i, j) of the upper triangle, i <= j.
inline std::int32_t packed(std::int32_t i, std::int32_t j) { return i + column_offset(j); }

// Number of elements of the packed triangle of order N; (j*j - j) of N + 1
// may pass the 4-byte range.
inline std::int32_t packed_count(std::int32_t N) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(N) * (N + 1) / 2);
}

// The plane rotation of one row: with u at ip and w at iq, iq gets u*s + w*c
// and then ip gets u*c - w*s.
inline void rotate_pair(RealWords X, std::int32_t ip, std::int32_t iq, double s, double c) {
  const double u = X.get(ip);
  const double w = X.get(iq);
  X.set(iq, u * s + w * c);
  X.set(ip, u * c - w * s);
}

// One plane rotation that annihilates A(P, Q), applied to A and (unless
// EVMODE is 1) to the columns P and Q of V. Returns false, changing nothing,
// when the sine comes out zero or NaN: that happens only when a square or a
// quotient above overflowed or underflowed, and such a rotation would either
// leave A(P, Q) as it is, sweep after sweep, or spoil every element it touched.
// A refused rotation whose sum of squares is not finite met an overflow (or
// an element an overflow had spoilt) and sets `overflowed`; one whose sum is
// finite met only underflow. Inlined into the sweep, which is called from two
// places.
KOV_ALWAYS_INLINE bool rotate(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE,
                              std::int32_t P, std::int32_t Q, bool& overflowed) {
  const std::int32_t colp = column_offset(P);
  const std::int32_t colq = column_offset(Q);
  const std::int32_t pp = colp + P;
  const std::int32_t qq = colq + Q;
  const std::int32_t pq = colq + P;

  const double app = A.get(pp);
  const double aqq = A.get(qq);
  const double apq = A.get(pq);

  const double x = (app - aqq) * 0.5;
  const double squares = apq * apq + x * x;
  double y = -(apq / std::sqrt(squares));
  if (x < 0.0) y = -y;
  const double s = y / std::sqrt((std::sqrt(1.0 - y * y) + 1.0) * 2.0);
  if (!(std::fabs(s) > 0.0)) {
    if (!std::isfinite(squares)) overflowed = true;
    return false;
  }
  const double s2 = s * s;
  const double c = std::sqrt(1.0 - s2);
  const double c2 = c * c;
  const double sc = s * c;

  // Rows in ascending order, each row of A before the same row of V. The
  // elements (i, P) and (i, Q) sit in column P and Q above P, in column i
  // and Q between P and Q, and in column i below Q.
  const bool vectors = EVMODE != 1;
  const std::int32_t vcolp = N * (P - 1);
  const std::int32_t vcolq = N * (Q - 1);
  for (std::int32_t i = 1; i < P; ++i) {
    rotate_pair(A, colp + i, colq + i, s, c);
    if (vectors) rotate_pair(V, vcolp + i, vcolq + i, s, c);
  }
  if (vectors) rotate_pair(V, vcolp + P, vcolq + P, s, c);
  std::int32_t coli = colp + P;  // column P + 1
  for (std::int32_t i = P + 1; i < Q; ++i) {
    rotate_pair(A, coli + P, colq + i, s, c);
    if (vectors) rotate_pair(V, vcolp + i, vcolq + i, s, c);
    coli += i;
  }
  if (vectors) rotate_pair(V, vcolp + Q, vcolq + Q, s, c);
  coli = colq + Q;  // column Q + 1: (j*j - j) of N + 1 may pass the 4-byte range
  for (std::int32_t i = Q + 1; i <= N; ++i) {
    rotate_pair(A, coli + P, coli + Q, s, c);
    if (vectors) rotate_pair(V, vcolp + i, vcolq + i, s, c);
    coli += i;
  }

  const double t = apq * sc * 2.0;
  const double new_pp = app * c2 + aqq * s2 - t;
  const double new_qq = app * s2 + aqq * c2 + t;
  const double new_pq = (app - aqq) * sc + (c2 - s2) * apq;
  A.set(pq, new_pq);
  A.set(pp, new_pp);
  A.set(qq, new_qq);
  return true;
}

// Whether row i holds a non-zero off-diagonal element. A row without one is
// never rotated: its diagonal element takes part only in the final sort.
bool row_is_rotated(RealWords A, std::int32_t N, std::int32_t i) {
  const std::int32_t coli = column_offset(i);
  for (std::int32_t j = 1; j < i; ++j)
    if (A.get(coli + j) != 0.0) return true;
  for (std::int32_t j = i + 1; j <= N; ++j)
    if (A.get(packed(i, j)) != 0.0) return true;
  return false;
}

// The largest magnitude among the elements that rotations can reach: the
// off-diagonal ones and the diagonal ones of the rotated rows. Zero when no
// off-diagonal element is non-zero.
double rotated_part_magnitude(RealWords A, std::int32_t N) {
  double largest = 0.0;
  for (std::int32_t j = 2; j <= N; ++j) {
    const std::int32_t colj = column_offset(j);
    for (std::int32_t i = 1; i < j; ++i) largest = std::max(largest, std::fabs(A.get(colj + i)));
  }
  if (largest == 0.0) return 0.0;
  for (std::int32_t i = 1; i <= N; ++i) {
    const double aii = std::fabs(A.get(packed(i, i)));
    if (aii > largest && row_is_rotated(A, N, i)) largest = aii;
  }
  return largest;
}

// The rotations square elements (the off-diagonal sum, apq*apq + x*x), so
// they run free of overflow and of harmful underflow only while M, the
// largest magnitude of the rotated part, lies in a range:
// - top: the rotated part's Frobenius norm is at most N*M and bounds every
//   element during the rotations, so N*M below 2^512 keeps every sum of
//   squares below 2^1023 and every difference finite.
// - bottom: elements below 2^-511 have subnormal squares or none. With M at
//   least 2^-400 they are below 2^-111 M, far under the rounding of M.
// Outside it, the rotated part is scaled by a power of two that puts M just
// under the top: there nothing overflows, and the fewest small elements are
// lost. Scaling up is exact, so that a matrix below the range gives the
// results of the same formulas on the scaled matrix, scaled back (only
// results that land among the subnormals are rounded then). Scaling down
// is not: elements far below M may lose bits or become zero.
// Returns the exponent of that power: 0 when M lies inside the range, or
// when nothing is rotated.
int scale_exponent(RealWords A, std::int32_t N) {
  constexpr int kLowestExponent = -400;
  const double largest = rotated_part_magnitude(A, N);
  if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
  const int top = 512 - std::bit_width(static_cast<std::uint32_t>(N - 1));
  const int exponent = std::ilogb(largest);
  if (exponent >= kLowestExponent && exponent < top) return 0;
  return top - 1 - exponent;
}

// Positions are 4-byte integers: (j*j - j) of 46341 passes their range.
constexpr std::int32_t kLargestOrder = 46340;

// Which rows are rotated, recorded before the scaling, which may flush the
// last non-zero off-diagonal element of a row. A fixed set, so that the
// scaled run needs no storage.
using RowSet = std::bitset<kLargestOrder + 1>;

// Multiplies the rotated part of A by 2^k: every off-diagonal element and
// the diagonal element of each rotated row. The other diagonal elements are
// left alone, so that no scaling can make them overflow or underflow.
void scale_rotated_part(RealWords A, std::int32_t N, const RowSet& rotated_rows, int k) {
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t colj = column_offset(j);
    for (std::int32_t i = 1; i < j; ++i) A.set(colj + i, std::ldexp(A.get(colj + i), k));
    if (rotated_rows[j]) A.set(colj + j, std::ldexp(A.get(colj + j), k));
  }
}

// 2^k times x, for the scaling back of a run scaled down by 2^-k. An
// eigenvalue whose exact value lies at the largest real, or just below it,
// may come out of the sweeps a few units in the last place above it; that
// rounding error, not the eigenvalue, would overflow. So a value that goes
// past the largest real by no more than the allowance, 2^-32 of it (far
// more than the sweeps' rounding at any order), becomes the largest real of
// its sign, with no overflow flag; so does an eigenvalue whose exact value
// lies in that band, which comes back low by up to 2^-32 of itself. Beyond
// the allowance the eigenvalue itself overflows and stays infinite.
double scale_back(double x, int k) {
  constexpr double kAllowance = 0x1p-32;
  const double overflows = std::ldexp(1.0, 1024 - k);  // the least x with 2^k x infinite
  const double magnitude = std::fabs(x);
  if (magnitude >= overflows && magnitude <= overflows * (1.0 + kAllowance))
    return std::copysign(std::numeric_limits<double>::max(), x);
  return std::ldexp(x, k);
}

// Multiplies the rotated part of A, scaled by 2^-k before the sweeps, by 2^k.
void scale_back_rotated_part(RealWords A, std::int32_t N, const RowSet& rotated_rows, int k) {
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t colj = column_offset(j);
    for (std::int32_t i = 1; i < j; ++i) A.set(colj + i, scale_back(A.get(colj + i), k));
    if (rotated_rows[j]) A.set(colj + j, scale_back(A.get(colj + j), k));
  }
}

// Whether every element of A is finite. The rotations keep V finite by
// themselves: its columns stay of unit length.
bool all_finite(RealWords A, std::int32_t N) {
  const std::int32_t count = packed_count(N);
  for (std::int32_t p = 1; p <= count; ++p)
    if (!std::isfinite(A.get(p))) return false;
  return true;
}

constexpr std::int32_t kLeftTheRange = -1;

// Steps from the off-diagonal sum to the last sweep; returns the number of
// thresholds used. With `watch_range`, gives up with kLeftTheRange as soon
// as the off-diagonal sum is not finite, or at the end of a sweep in which
// a rotation was refused for an overflow or after which an element of A is
// not finite: the signs that something overflowed, read from the values
// themselves.
std::int32_t sweep_until_converged(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE,
                                   bool watch_range) {
  std::int32_t thresholds = 0;

  // Off-diagonal part, strict upper triangle row by row.
  double OFFNRM = 0.0;
  for (std::int32_t i = 1; i <= N; ++i) {
    for (std::int32_t j = i + 1; j <= N; ++j) {
      const double aij = A.get(packed(i, j));
      OFFNRM = aij * aij + OFFNRM;
    }
  }
  if (watch_range && !std::isfinite(OFFNRM)) return kLeftTheRange;
  if (!(OFFNRM > 0.0)) return thresholds;

  const double order = static_cast<double>(N);
  OFFNRM = std::sqrt(OFFNRM) * NORM_FACTOR;
  const double THRFIN = (OFFNRM * RELACC) / order;
  std::int32_t ROTFLG = 0;
  double THRESH = OFFNRM;
  bool overflowed = false;
  for (;;) {
    THRESH = THRESH / order;
    ++thresholds;
    // Sweeps at this threshold until one makes no rotation.
    for (;;) {
      for (std::int32_t P = 1; P <= N - 1; ++P) {
        for (std::int32_t Q = P + 1; Q <= N; ++Q) {
          if (std::fabs(A.get(packed(P, Q))) - THRESH >= 0.0 &&
              rotate(A, V, N, EVMODE, P, Q, overflowed)) {
            ROTFLG = 1;
          }
        }
      }
      if (watch_range && (overflowed || !all_finite(A, N))) return kLeftTheRange;
      if (ROTFLG != 1) break;
      ROTFLG = 0;
    }
    if (!(THRESH - THRFIN > 0.0)) break;
  }
  return thresholds;
}

// V becomes the unit matrix.
void start_unit_vectors(RealWords V, std::int32_t N) {
  for (std::int32_t k = 1; k <= N; ++k) {
    const std::int32_t col = N * (k - 1);
    for (std::int32_t i = 1; i <= N; ++i) {
      V.set(col + i, 0.0);
      if (i == k) V.set(col + i, 1.0);
    }
  }
}

// Descending order; equal values are never exchanged.
void sort_descending(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE) {
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t ii = packed(i, i);
    for (std::int32_t j = i; j <= N; ++j) {
      const std::int32_t jj = packed(j, j);
      const double aii = A.get(ii);
      const double ajj = A.get(jj);
      if (aii - ajj < 0.0) {
        A.set(ii, ajj);
        A.set(jj, aii);
        if (EVMODE != 1) {
          const std::int32_t coli = N * (i - 1);
          const std::int32_t colj = N * (j - 1);
          for (std::int32_t r = 1; r <= N; ++r) {
            const double vi = V.get(coli + r);
            V.set(coli + r, V.get(colj + r));
            V.set(colj + r, vi);
          }
        }
      }
    }
  }
}

// Holds the caller's floating-point environment while it lives: traps are
// off, the flags clear and the rounding to nearest, so that the routine
// never traps and its results are those of round-to-nearest under any mode
// the caller has set (under a directed mode an overflow rounds to the
// largest real, which no test of the values would see). On leaving, the
// caller's environment comes back, its traps, flags and rounding mode as
// they were, with the flags of the run whose results are returned added;
// forget_flags() drops those of a run that is thrown away.
class CallersFloatingPointEnvironment {
 public:
  CallersFloatingPointEnvironment() {
    std::feholdexcept(&callers_);
    std::fesetround(FE_TONEAREST);
  }
  CallersFloatingPointEnvironment(const CallersFloatingPointEnvironment&) = delete;
  CallersFloatingPointEnvironment& operator=(const CallersFloatingPointEnvironment&) = delete;
  ~CallersFloatingPointEnvironment() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    // glibc's fesetexceptflag on x86 sets the flags in the x87 status word
    // too, where one whose trap the caller has enabled fires at the next x87
    // instruction; its fesetexcept sets them, without raising them, only in
    // the SSE unit, where the arithmetic raised them.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 25))
    std::fesetenv(&callers_);
    fesetexcept(raised);
#else
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, raised);
    std::fesetenv(&callers_);
    std::fesetexceptflag(&flags, raised);
#endif
  }
  void forget_flags() { std::feclearexcept(FE_ALL_EXCEPT); }

 private:
  std::fenv_t callers_;
};

}  // namespace

namespace detail {

std::int32_t eigjac_counting_thresholds(RealWords A, RealWords V, std::int32_t N,
                                        std::int32_t EVMODE) {
  CallersFloatingPointEnvironment callers_environment;
  if (EVMODE != 1) start_unit_vectors(V, N);

  const int k = scale_exponent(A, N);
  if (k < 0) {
    // Scaling down can lose small elements that the formulas carry as they
    // stand (equal huge diagonal elements with a small one beside them), so
    // the matrix is first run as it stands from a copy, and that run is kept
    // unless it overflowed. Underflow alone keeps it: scaling down could
    // only lose more. Without room for the copy, the scaled run is all.
    const std::int32_t count = packed_count(N);
    // malloc, not new: a program may have a new-handler that ends the run
    // when an allocation fails, and this one may fail.
    const std::unique_ptr<double, decltype(&std::free)> given(
        static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(count))), &std::free);
    if (given) {
      for (std::int32_t p = 1; p <= count; ++p) given.get()[p - 1] = A.get(p);
      const std::int32_t thresholds = sweep_until_converged(A, V, N, EVMODE, true);
      if (thresholds != kLeftTheRange) {
        sort_descending(A, V, N, EVMODE);
        return thresholds;
      }
      callers_environment.forget_flags();
      for (std::int32_t p = 1; p <= count; ++p) A.set(p, given.get()[p - 1]);
      if (EVMODE != 1) start_unit_vectors(V, N);
    }
  }
  if (k == 0) {
    const std::int32_t thresholds = sweep_until_converged(A, V, N, EVMODE, false);
    sort_descending(A, V, N, EVMODE);
    return thresholds;
  }
  RowSet rotated_rows;
  for (std::int32_t i = 1; i <= N; ++i) rotated_rows[i] = row_is_rotated(A, N, i);
  scale_rotated_part(A, N, rotated_rows, k);
  const std::int32_t thresholds = sweep_until_converged(A, V, N, EVMODE, false);
  // The sort compares the eigenvalues with the rows that were never rotated,
  // so it comes after the scaling back.
  if (k > 0) scale_rotated_part(A, N, rotated_rows, -k);
  if (k < 0) scale_back_rotated_part(A, N, rotated_rows, -k);
  sort_descending(A, V, N, EVMODE);
  return thresholds;
}

}  // namespace detail

void EIGJAC(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE) {
  detail::eigjac_counting_thresholds(A, V, N, EVMODE);
}

}  // namespace kov
