// Time of one EIGJAC call with eigenvectors on a random symmetric matrix of
// the largest order that eigsolve accepts, beside its baseline in the same
// run: the same operations in the same order written plainly over aligned
// doubles, without the word access of the working memory and without the
// range check before the sweeps. The ratio of the two medians is the cost of
// both. For instruction counts, run under callgrind with
// --toggle-collect='kov::EIGJAC*' or --toggle-collect='plain_eigjac*'.
#include "programs/eigsolve/eigjac.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "arraystore/inlining.h"

namespace {

constexpr std::int32_t kOrder = 99;
constexpr std::size_t kAReals = kOrder * (kOrder + 1) / 2;
constexpr std::size_t kVReals = kOrder * kOrder;

std::vector<double> random_matrix() {
  std::mt19937 gen(99);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> a(kAReals);
  for (double& x : a) x = dist(gen);
  return a;
}

// One row of a rotation: u at ip and w at iq.
inline void rotate_pair(double* x, std::int32_t ip, std::int32_t iq, double s, double c) {
  const double u = x[ip];
  const double w = x[iq];
  x[iq] = u * s + w * c;
  x[ip] = u * c - w * s;
}

// The baseline: element 0 of a and v is unused, so that positions count
// from 1.
KOV_NOINLINE void plain_eigjac(double* a, double* v, std::int32_t n) {
  const double relacc = static_cast<double>(1.0E-6f);
  const double norm_factor = static_cast<double>(1.414f);
  auto col = [](std::int32_t j) { return (j * j - j) / 2; };

  for (std::int32_t k = 1; k <= n; ++k)
    for (std::int32_t i = 1; i <= n; ++i) {
      v[n * (k - 1) + i] = 0.0;
      if (i == k) v[n * (k - 1) + i] = 1.0;
    }

  double offnrm = 0.0;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j) offnrm = a[i + col(j)] * a[i + col(j)] + offnrm;

  if (offnrm > 0.0) {
    const double order = static_cast<double>(n);
    offnrm = std::sqrt(offnrm) * norm_factor;
    const double thrfin = (offnrm * relacc) / order;
    double thresh = offnrm;
    for (;;) {
      thresh = thresh / order;
      for (bool rotated = true; rotated;) {
        rotated = false;
        for (std::int32_t p = 1; p <= n - 1; ++p)
          for (std::int32_t q = p + 1; q <= n; ++q) {
            const std::int32_t colp = col(p), colq = col(q);
            const std::int32_t pp = colp + p, qq = colq + q, pq = colq + p;
            if (std::fabs(a[pq]) - thresh < 0.0) continue;
            rotated = true;
            const double app = a[pp], aqq = a[qq], apq = a[pq];
            const double x = (app - aqq) * 0.5;
            double y = -(apq / std::sqrt(apq * apq + x * x));
            if (x < 0.0) y = -y;
            const double s = y / std::sqrt((std::sqrt(1.0 - y * y) + 1.0) * 2.0);
            const double s2 = s * s, c = std::sqrt(1.0 - s2), c2 = c * c, sc = s * c;
            const std::int32_t vp = n * (p - 1), vq = n * (q - 1);
            for (std::int32_t i = 1; i < p; ++i) {
              rotate_pair(a, colp + i, colq + i, s, c);
              rotate_pair(v, vp + i, vq + i, s, c);
            }
            rotate_pair(v, vp + p, vq + p, s, c);
            std::int32_t coli = col(p + 1);
            for (std::int32_t i = p + 1; i < q; ++i) {
              rotate_pair(a, coli + p, colq + i, s, c);
              rotate_pair(v, vp + i, vq + i, s, c);
              coli += i;
            }
            rotate_pair(v, vp + q, vq + q, s, c);
            coli = col(q + 1);
            for (std::int32_t i = q + 1; i <= n; ++i) {
              rotate_pair(a, coli + p, coli + q, s, c);
              rotate_pair(v, vp + i, vq + i, s, c);
              coli += i;
            }
            const double t = apq * sc * 2.0;
            a[pq] = (app - aqq) * sc + (c2 - s2) * apq;
            a[pp] = app * c2 + aqq * s2 - t;
            a[qq] = app * s2 + aqq * c2 + t;
          }
      }
      if (!(thresh - thrfin > 0.0)) break;
    }
  }

  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i; j <= n; ++j) {
      const double aii = a[col(i) + i], ajj = a[col(j) + j];
      if (aii - ajj < 0.0) {
        a[col(i) + i] = ajj;
        a[col(j) + j] = aii;
        for (std::int32_t r = 1; r <= n; ++r) {
          const double vi = v[n * (i - 1) + r];
          v[n * (i - 1) + r] = v[n * (j - 1) + r];
          v[n * (j - 1) + r] = vi;
        }
      }
    }
}

void BM_EigjacOrder99(benchmark::State& state) {
  // Both arrays one word off an 8-byte boundary, as in the working memory.
  std::vector<std::int32_t> words(1 + 2 * (kAReals + kVReals));
  kov::RealWords a(words.data() + 1);
  kov::RealWords v(words.data() + 1 + 2 * kAReals);

  const std::vector<double> matrix = random_matrix();
  std::vector<std::int32_t> original(2 * kAReals);
  kov::RealWords o(original.data());
  for (std::size_t k = 0; k < kAReals; ++k) o.set(static_cast<std::int32_t>(k + 1), matrix[k]);

  for (auto _ : state) {
    // Restoring the 4950 elements costs microseconds beside the solve.
    std::memcpy(words.data() + 1, original.data(), original.size() * sizeof(std::int32_t));
    kov::EIGJAC(a, v, kOrder, 0);
    benchmark::DoNotOptimize(words.data());
    benchmark::ClobberMemory();
  }

  // The baseline must have done the same work: the same bits.
  std::vector<double> pa(1 + kAReals), pv(1 + kVReals);
  std::memcpy(pa.data() + 1, matrix.data(), kAReals * sizeof(double));
  plain_eigjac(pa.data(), pv.data(), kOrder);
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kAReals); ++k)
    if (a.get(k) != pa[k]) state.SkipWithError("A differs from the baseline");
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kVReals); ++k)
    if (v.get(k) != pv[k]) state.SkipWithError("V differs from the baseline");
}
BENCHMARK(BM_EigjacOrder99)->Unit(benchmark::kMillisecond);

void BM_PlainOrder99(benchmark::State& state) {
  const std::vector<double> matrix = random_matrix();
  std::vector<double> a(1 + kAReals), v(1 + kVReals);
  // Kept from the compiler, which would otherwise fold it into the baseline.
  std::int32_t order = kOrder;
  benchmark::DoNotOptimize(order);
  for (auto _ : state) {
    std::memcpy(a.data() + 1, matrix.data(), kAReals * sizeof(double));
    plain_eigjac(a.data(), v.data(), order);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainOrder99)->Unit(benchmark::kMillisecond);

}  // namespace
