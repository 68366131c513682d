/*
 * Turns a packed symmetric matrix into its eigenvalues in place, gathering the rotations in the
 * eigenvector matrix when asked. The off-diagonal norm sets a falling threshold; at each level,
 * sweeps over the pairs above the diagonal repeat until one finds nothing to rotate. A last pass
 * orders the diagonal from largest to smallest and moves the eigenvector columns along with it.
 */
#include "programs/eigsolve/testing/plain_eigjac.h"

#include <cfenv>
#include <cmath>
#include <utility>

namespace kov::testing {

bool plain_eigjac(double* a, double* v, std::int32_t n, std::int32_t evmode,
                  bool stop_out_of_range) {
  auto col = [](std::int32_t j) { return (j * j - j) / 2; };
  // Element (i, j) at its packed position, whichever of i and j is smaller.
  auto A = [&](std::int32_t i, std::int32_t j) -> double& {
    return i <= j ? a[i + col(j) - 1] : a[j + col(i) - 1];
  };
  auto V = [&](std::int32_t i, std::int32_t k) -> double& { return v[n * (k - 1) + i - 1]; };
  const bool vectors = evmode != 1;
  // The float literals matter: widened to double they differ from 1.0E-6 and 1.414 written as
  // doubles, which would shift the thresholds.
  const double relacc = static_cast<double>(1.0E-6f);
  const double norm_factor = static_cast<double>(1.414f);

  if (vectors)
    for (std::int32_t k = 1; k <= n; ++k)
      for (std::int32_t i = 1; i <= n; ++i) {
        V(i, k) = 0.0;
        if (i == k) V(i, k) = 1.0;
      }

  double offnrm = 0.0;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j) offnrm = A(i, j) * A(i, j) + offnrm;

  // A diagonal matrix skips the sweeps, and so does order 1, where dividing by the order would
  // never lower the threshold. For order 2 the threshold halves each round, 21 times in all.
  if (offnrm > 0.0) {
    const double order = static_cast<double>(n);
    offnrm = std::sqrt(offnrm) * norm_factor;
    const double thrfin = (offnrm * relacc) / order;
    double thresh = offnrm;
    do {
      thresh = thresh / order;
      for (bool rotated = true; rotated;) {
        rotated = false;
        for (std::int32_t p = 1; p < n; ++p)
          for (std::int32_t q = p + 1; q <= n; ++q) {
            if (std::fabs(A(p, q)) - thresh < 0.0) continue;
            rotated = true;
            const double x = (A(p, p) - A(q, q)) * 0.5;
            double y = -(A(p, q) / std::sqrt(A(p, q) * A(p, q) + x * x));
            if (x < 0.0) y = -y;
            // Half-angle step: y is the sine of twice the angle, s the sine of the angle. With
            // both diagonal elements 2 and A(p, q) = 1, y is -1 and s about -0.707, giving
            // diagonal 3 and 1.
            const double s = y / std::sqrt((std::sqrt(1.0 - y * y) + 1.0) * 2.0);
            const double s2 = s * s, c = std::sqrt(1.0 - s2), c2 = c * c, sc = s * c;
            // Row by row; (i, P) sits in column P above P and in column i
            // below it, and so does (i, Q). V's rows come after A's: the two
            // arrays do not meet, so the order between them changes no bit.
            const std::int32_t colp = col(p), colq = col(q);
            std::int32_t coli = 0;
            for (std::int32_t i = 1; i <= n; ++i) {
              if (i != p && i != q) {
                double& ip = a[(i < p ? colp + i : coli + p) - 1];
                double& iq = a[(i < q ? colq + i : coli + q) - 1];
                const double u = ip, w = iq;
                iq = u * s + w * c;
                ip = u * c - w * s;
              }
              coli += i;
            }
            if (vectors) {
              double* const vp = &V(1, p);
              double* const vq = &V(1, q);
              for (std::int32_t i = 0; i < n; ++i) {
                const double u = vp[i], w = vq[i];
                vq[i] = u * s + w * c;
                vp[i] = u * c - w * s;
              }
            }
            // Copied first, because the three assignments below overwrite what the later ones
            // still need.
            const double app = A(p, p), aqq = A(q, q), apq = A(p, q);
            const double t = apq * sc * 2.0;
            A(p, q) = (app - aqq) * sc + (c2 - s2) * apq;
            A(p, p) = app * c2 + aqq * s2 - t;
            A(q, q) = app * s2 + aqq * c2 + t;
          }
        // Leaves before the ordering pass, with both arrays only partly rotated.
        if (stop_out_of_range &&
            std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID))
          return false;
      }
    } while (thresh - thrfin > 0.0);
  }

  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i; j <= n; ++j)
      if (A(i, i) - A(j, j) < 0.0) {
        // Only diagonal entries move; the off-diagonal remainders stay where they are.
        std::swap(A(i, i), A(j, j));
        if (vectors)
          for (std::int32_t r = 1; r <= n; ++r) std::swap(V(r, i), V(r, j));
      }
  return true;
}

}  // namespace kov::testing
