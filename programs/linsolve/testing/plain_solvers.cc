/*
 * Solves A X = R in place on ordinary doubles, for a full matrix with the pivot sought over the
 * whole remaining square and for a packed symmetric one with it sought on the diagonal. Each step
 * brings the pivot to place k, scales its row, reduces the rows below and finds the next pivot in
 * the same pass; back substitution then undoes the interchanges. The tests compare the results bit
 * for bit with SOLGEN and SOLSYM, so even an algebraically neutral reordering of the arithmetic
 * can break them.
 */
#include "programs/linsolve/testing/plain_solvers.h"

#include <cmath>

namespace kov::testing {
namespace {

// Positions counted from 1, as the solvers count them.
struct OneBased {
  double* first;
  double& operator[](std::int32_t k) const { return first[k - 1]; }
};

}  // namespace

void plain_solgen(double* r0, double* a0, std::int32_t M, std::int32_t N, float EPS,
                  std::int32_t& IER) {
  if (M < 1) {
    IER = -1;
    return;
  }
  IER = 0;
  const OneBased r{r0}, a{a0};
  auto col = [M](std::int32_t j) { return (j - 1) * M; };

  double g = 0.0;
  std::int32_t pivot_row = 0;
  std::int32_t pivot_col = 0;
  for (std::int32_t j = 1; j <= M; ++j) {
    const std::int32_t cj = col(j);
    for (std::int32_t i = 1; i <= M; ++i) {
      const double mag = std::fabs(a[cj + i]);
      // The strict comparison keeps the first of equal magnitudes in column order.
      if (mag > g) {
        g = mag;
        pivot_row = i;
        pivot_col = j;
      }
    }
  }

  const double t = static_cast<double>(EPS) * g;

  for (std::int32_t k = 1; k <= M; ++k) {
    // A zero pivot at step 1 leaves A and R as given; at a later step both stay partly reduced.
    if (!(g > 0.0)) {
      IER = -1;
      return;
    }
    // A failure at step 1 stores 0, so the test stays open: the unit matrix of order 2 with EPS 1
    // gives IER 1 at step 2.
    if (IER == 0 && !(g > t)) IER = k - 1;

    const std::int32_t p = pivot_row - k;
    const std::int32_t q = pivot_col - k;
    const double v = 1.0 / a[col(pivot_col) + pivot_row];

    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = col(l);
      const double s = v * r[cl + k + p];
      r[cl + k + p] = r[cl + k];
      r[cl + k] = s;
    }

    if (k == M) break;

    if (q > 0) {
      const std::int32_t ck = col(k);
      const std::int32_t ckq = col(k + q);
      // Rows above k keep their old column order, so back substitution must undo the interchanges
      // from the last to the first.
      for (std::int32_t i = k; i <= M; ++i) {
        const double x = a[ck + i];
        a[ck + i] = a[ckq + i];
        a[ckq + i] = x;
      }
    }

    for (std::int32_t j = k; j <= M; ++j) {
      const std::int32_t cj = col(j);
      const double s = v * a[cj + k + p];
      a[cj + k + p] = a[cj + k];
      a[cj + k] = s;
    }

    // Column k of the pivot row is no longer needed, so its place holds the column offset; the
    // multipliers stay below it.
    a[col(k) + k] = static_cast<double>(q);

    g = 0.0;
    for (std::int32_t i = k + 1; i <= M; ++i) {
      const double f = -a[col(k) + i];
      // This search runs row by row, unlike the initial one, which decides ties differently.
      for (std::int32_t j = k + 1; j <= M; ++j) {
        const std::int32_t cj = col(j);
        const double x = a[cj + k] * f + a[cj + i];
        a[cj + i] = x;
        const double mag = std::fabs(x);
        if (mag > g) {
          g = mag;
          pivot_row = i;
          pivot_col = j;
        }
      }
      for (std::int32_t l = 1; l <= N; ++l) {
        const std::int32_t cl = col(l);
        r[cl + i] = r[cl + k] * f + r[cl + i];
      }
    }
  }

  for (std::int32_t i = M - 1; i >= 1; --i) {
    const std::int32_t q = static_cast<std::int32_t>(a[col(i) + i] + 0.5);
    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = col(l);
      double s = r[cl + i];
      for (std::int32_t j = i + 1; j <= M; ++j) {
        s = s - a[col(j) + i] * r[cl + j];
      }
      // The value just found belongs to the unknown at i + q, so the two trade places.
      r[cl + i] = r[cl + i + q];
      r[cl + i + q] = s;
    }
  }
}

void plain_solsym(double* r0, double* a0, std::int32_t M, std::int32_t N, float EPS,
                  std::int32_t& IER, double* aux0) {
  if (M < 1) {
    IER = -1;
    return;
  }
  IER = 0;
  const OneBased r{r0}, a{a0}, aux{aux0};
  auto at = [](std::int32_t i, std::int32_t j) { return i + j * (j - 1) / 2; };
  auto rcol = [M](std::int32_t l) { return (l - 1) * M; };

  double g = 0.0;
  std::int32_t d = 0;
  for (std::int32_t j = 1; j <= M; ++j) {
    const double mag = std::fabs(a[at(j, j)]);
    if (mag > g) {
      g = mag;
      d = j;
    }
  }

  const double t = static_cast<double>(EPS) * g;

  for (std::int32_t k = 1; k <= M; ++k) {
    if (!(g > 0.0)) {
      IER = -1;
      return;
    }
    if (IER == 0 && !(g > t)) IER = k - 1;

    const std::int32_t s = d - k;
    const double v = 1.0 / a[at(d, d)];

    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = rcol(l);
      const double w = v * r[cl + d];
      r[cl + d] = r[cl + k];
      r[cl + k] = w;
    }

    if (k == M) break;

    for (std::int32_t c = k + 1; c <= M; ++c) {
      const std::int32_t kc = at(k, c);
      double e;
      // With k = 1, d = 3, M = 4: (1,2) trades with (2,3), (1,1) moves to (3,3) while (1,3) stays,
      // and (1,4) trades with (3,4).
      if (c < d) {
        const std::int32_t cd = at(c, d);
        e = a[cd];
        a[cd] = a[kc];
      } else if (c == d) {
        a[at(d, d)] = a[at(k, k)];
        e = a[kc];
      } else {
        const std::int32_t dc = at(d, c);
        e = a[dc];
        a[dc] = a[kc];
      }
      // By symmetry the unscaled pivot row is also the column of multipliers for the reduction.
      aux[c - 1] = e;
      a[kc] = v * e;
    }

    a[at(k, k)] = static_cast<double>(s);

    g = 0.0;
    for (std::int32_t i = k + 1; i <= M; ++i) {
      const double f = -aux[i - 1];
      for (std::int32_t c = i; c <= M; ++c) {
        const std::int32_t ic = at(i, c);
        a[ic] = a[at(k, c)] * f + a[ic];
      }
      const double mag = std::fabs(a[at(i, i)]);
      if (mag > g) {
        g = mag;
        d = i;
      }
      for (std::int32_t l = 1; l <= N; ++l) {
        const std::int32_t cl = rcol(l);
        r[cl + i] = r[cl + k] * f + r[cl + i];
      }
    }
  }

  for (std::int32_t i = M - 1; i >= 1; --i) {
    // Offsets are whole and never negative, so adding 0.5 before truncation restores them exactly.
    const std::int32_t s = static_cast<std::int32_t>(a[at(i, i)] + 0.5);
    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = rcol(l);
      double w = r[cl + i];
      for (std::int32_t c = i + 1; c <= M; ++c) {
        w = w - a[at(i, c)] * r[cl + c];
      }
      r[cl + i] = r[cl + i + s];
      r[cl + i + s] = w;
    }
  }
}

}  // namespace kov::testing
