#include "programs/linsolve/solsym.h"

#include <cmath>

namespace kov {

void SOLSYM(RealWords R, RealWords A, std::int32_t M, std::int32_t N, float EPS,
            std::int32_t& IER, RealWords AUX) {
  if (M < 1) {
    IER = -1;
    return;
  }
  IER = 0;

  // Packed position of element (i, j) with i <= j.
  auto at = [](std::int32_t i, std::int32_t j) { return i + j * (j - 1) / 2; };
  // Element (i, l) of R is at rcol(l) + i.
  auto rcol = [M](std::int32_t l) { return (l - 1) * M; };

  // Initial search over the diagonal only.
  double g = 0.0;
  std::int32_t d = 0;
  for (std::int32_t j = 1; j <= M; ++j) {
    const double mag = std::fabs(A.get(at(j, j)));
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
    const double v = 1.0 / A.get(at(d, d));

    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = rcol(l);
      const double w = v * R.get(cl + d);
      R.set(cl + d, R.get(cl + k));
      R.set(cl + k, w);
    }

    if (k == M) break;

    // Exchange the indices k and d in the upper triangle, keep the new pivot
    // row unscaled in AUX and scale it in A.
    for (std::int32_t c = k + 1; c <= M; ++c) {
      const std::int32_t kc = at(k, c);
      double e;
      if (c < d) {
        const std::int32_t cd = at(c, d);
        e = A.get(cd);
        A.set(cd, A.get(kc));
      } else if (c == d) {
        A.set(at(d, d), A.get(at(k, k)));
        e = A.get(kc);
      } else {
        const std::int32_t dc = at(d, c);
        e = A.get(dc);
        A.set(dc, A.get(kc));
      }
      AUX.set(c - 1, e);
      A.set(kc, v * e);
    }

    // The diagonal place keeps the interchange offset for the back
    // substitution.
    A.set(at(k, k), static_cast<double>(s));

    // Reduce the rows below (upper triangle only) and search their diagonal.
    g = 0.0;
    for (std::int32_t i = k + 1; i <= M; ++i) {
      const double f = -AUX.get(i - 1);
      for (std::int32_t c = i; c <= M; ++c) {
        const std::int32_t ic = at(i, c);
        A.set(ic, A.get(at(k, c)) * f + A.get(ic));
      }
      const double mag = std::fabs(A.get(at(i, i)));
      if (mag > g) {
        g = mag;
        d = i;
      }
      for (std::int32_t l = 1; l <= N; ++l) {
        const std::int32_t cl = rcol(l);
        R.set(cl + i, R.get(cl + k) * f + R.get(cl + i));
      }
    }
  }

  for (std::int32_t i = M - 1; i >= 1; --i) {
    const std::int32_t s = static_cast<std::int32_t>(A.get(at(i, i)) + 0.5);
    for (std::int32_t l = 1; l <= N; ++l) {
      const std::int32_t cl = rcol(l);
      double w = R.get(cl + i);
      for (std::int32_t c = i + 1; c <= M; ++c) {
        w = w - A.get(at(i, c)) * R.get(cl + c);
      }
      R.set(cl + i, R.get(cl + i + s));
      R.set(cl + i + s, w);
    }
  }
}

}  // namespace kov
