#include "programs/eigsolve/eigjac.h"

#include <cmath>

namespace kov {
namespace {

// Relative accuracy and norm factor are the single-precision constants
// 1.0E-6 and 1.414 widened to double; the results depend on those exact bits.
constexpr double RELACC = static_cast<double>(1.0E-6f);
constexpr double NORM_FACTOR = static_cast<double>(1.414f);

// Packed position of element (i, j) of the upper triangle, i <= j.
inline std::int32_t packed(std::int32_t i, std::int32_t j) { return i + (j * j - j) / 2; }

// Packed position of element (i, j) for any order of i and j.
inline std::int32_t packed_any(std::int32_t i, std::int32_t j) {
  return i <= j ? packed(i, j) : packed(j, i);
}

// One plane rotation that annihilates A(P, Q), applied to A and (unless
// EVMODE is 1) to the columns P and Q of V.
void rotate(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE, std::int32_t P,
            std::int32_t Q) {
  const std::int32_t pp = packed(P, P);
  const std::int32_t qq = packed(Q, Q);
  const std::int32_t pq = packed(P, Q);
  const std::int32_t vcolp = N * (P - 1);
  const std::int32_t vcolq = N * (Q - 1);

  const double app = A.get(pp);
  const double aqq = A.get(qq);
  const double apq = A.get(pq);

  const double x = (app - aqq) * 0.5;
  double y = -(apq / std::sqrt(apq * apq + x * x));
  if (x < 0.0) y = -y;
  const double s = y / std::sqrt((std::sqrt(1.0 - y * y) + 1.0) * 2.0);
  const double s2 = s * s;
  const double c = std::sqrt(1.0 - s2);
  const double c2 = c * c;
  const double sc = s * c;

  for (std::int32_t i = 1; i <= N; ++i) {
    if (i != P && i != Q) {
      const std::int32_t ip = packed_any(i, P);
      const std::int32_t iq = packed_any(i, Q);
      const double u = A.get(ip);
      const double w = A.get(iq);
      A.set(iq, u * s + w * c);
      A.set(ip, u * c - w * s);
    }
    if (EVMODE != 1) {
      const double u = V.get(vcolp + i);
      const double w = V.get(vcolq + i);
      V.set(vcolq + i, u * s + w * c);
      V.set(vcolp + i, u * c - w * s);
    }
  }

  const double t = apq * sc * 2.0;
  const double new_pp = app * c2 + aqq * s2 - t;
  const double new_qq = app * s2 + aqq * c2 + t;
  const double new_pq = (app - aqq) * sc + (c2 - s2) * apq;
  A.set(pq, new_pq);
  A.set(pp, new_pp);
  A.set(qq, new_qq);
}

}  // namespace

namespace detail {

std::int32_t eigjac_counting_thresholds(RealWords A, RealWords V, std::int32_t N,
                                        std::int32_t EVMODE) {
  std::int32_t thresholds = 0;

  if (EVMODE != 1) {
    for (std::int32_t k = 1; k <= N; ++k) {
      const std::int32_t col = N * (k - 1);
      for (std::int32_t i = 1; i <= N; ++i) {
        V.set(col + i, 0.0);
        if (i == k) V.set(col + i, 1.0);
      }
    }
  }

  // Off-diagonal part, strict upper triangle row by row.
  double OFFNRM = 0.0;
  for (std::int32_t i = 1; i <= N; ++i) {
    for (std::int32_t j = i + 1; j <= N; ++j) {
      const double aij = A.get(packed(i, j));
      OFFNRM = aij * aij + OFFNRM;
    }
  }

  if (OFFNRM > 0.0) {
    const double order = static_cast<double>(N);
    OFFNRM = std::sqrt(OFFNRM) * NORM_FACTOR;
    const double THRFIN = (OFFNRM * RELACC) / order;
    std::int32_t ROTFLG = 0;
    double THRESH = OFFNRM;
    for (;;) {
      THRESH = THRESH / order;
      ++thresholds;
      // Sweeps at this threshold until one makes no rotation.
      for (;;) {
        for (std::int32_t P = 1; P <= N - 1; ++P) {
          for (std::int32_t Q = P + 1; Q <= N; ++Q) {
            if (std::fabs(A.get(packed(P, Q))) - THRESH >= 0.0) {
              ROTFLG = 1;
              rotate(A, V, N, EVMODE, P, Q);
            }
          }
        }
        if (ROTFLG != 1) break;
        ROTFLG = 0;
      }
      if (!(THRESH - THRFIN > 0.0)) break;
    }
  }

  // Descending order; equal values are never exchanged.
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

  return thresholds;
}

}  // namespace detail

void EIGJAC(RealWords A, RealWords V, std::int32_t N, std::int32_t EVMODE) {
  detail::eigjac_counting_thresholds(A, V, N, EVMODE);
}

}  // namespace kov
