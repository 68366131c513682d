#include "programs/linsolve/solgen.h"

#include <cmath>

namespace kov {

void SOLGEN(RealWords R, RealWords A, std::int32_t M, std::int32_t N, float EPS,
            std::int32_t& IER) {
  if (M < 1) {
    IER = -1;
    return;
  }
  IER = 0;

  // Element (i, j) of A is at col(j) + i, element (i, l) of R at col(l) + i.
  auto col = [M](std::int32_t j) { return (j - 1) * M; };

  // Initial search in storage order: column by column.
  double g = 0.0;
  std::int32_t pivot_row = 0;
  std::int32_t pivot_col = 0;
  for (std::int32_t j = 1; j <= M; ++j) {
    const std::int32_t cj = col(j);
    for (std::int32_t i = 1; i <= M; ++i) {
      const double mag = std::fabs(A.get(cj + i));
      if (mag > g) {
        g = mag;
        pivot_row = i;
        pivot_col = j;
      }
    }
  }

  const double t = static_cast<double>(EPS) * g;

  for (std::int32_t k = 1; k <= M; ++k) {
    if (!(g > 0.0)) {
      IER = -1;
      return;
    }
    if (IER == 0 && !(g > t)) IER = k - 1;

    const std::int32_t p = pivot_row - k;
    const std::int32_t q = pivot_col - k;
    const double v = 1.0 / A.get(col(pivot_col) + pivot_row);

    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = col(l);
      const double s = v * R.get(cl + k + p);
      R.set(cl + k + p, R.get(cl + k));
      R.set(cl + k, s);
    }

    if (k == M) break;

    if (q > 0) {
      const std::int32_t ck = col(k);
      const std::int32_t ckq = col(k + q);
      for (std::int32_t i = k; i <= M; ++i) {
        const double a = A.get(ck + i);
        A.set(ck + i, A.get(ckq + i));
        A.set(ckq + i, a);
      }
    }

    for (std::int32_t j = k; j <= M; ++j) {
      const std::int32_t cj = col(j);
      const double s = v * A.get(cj + k + p);
      A.set(cj + k + p, A.get(cj + k));
      A.set(cj + k, s);
    }

    // Where the scaled pivot 1 would stand, keep the column offset for the
    // back substitution.
    A.set(col(k) + k, static_cast<double>(q));

    // Reduce the rows below and search the remaining part row by row.
    g = 0.0;
    for (std::int32_t i = k + 1; i <= M; ++i) {
      const double f = -A.get(col(k) + i);
      for (std::int32_t j = k + 1; j <= M; ++j) {
        const std::int32_t cj = col(j);
        const double a = A.get(cj + k) * f + A.get(cj + i);
        A.set(cj + i, a);
        const double mag = std::fabs(a);
        if (mag > g) {
          g = mag;
          pivot_row = i;
          pivot_col = j;
        }
      }
      for (std::int32_t l = 1; l <= N; ++l) {
        const std::int32_t cl = col(l);
        R.set(cl + i, R.get(cl + k) * f + R.get(cl + i));
      }
    }
  }

  // Back substitution, undoing the column interchanges from the last step to
  // the first.
  for (std::int32_t i = M - 1; i >= 1; --i) {
    const std::int32_t q = static_cast<std::int32_t>(A.get(col(i) + i) + 0.5);
    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = col(l);
      double s = R.get(cl + i);
      for (std::int32_t j = i + 1; j <= M; ++j) {
        s = s - A.get(col(j) + i) * R.get(cl + j);
      }
      R.set(cl + i, R.get(cl + i + q));
      R.set(cl + i + q, s);
    }
  }
}

}  // namespace kov
