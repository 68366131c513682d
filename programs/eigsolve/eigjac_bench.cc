// Time of one EIGJAC call with eigenvectors on a random symmetric matrix of
// the largest order that eigsolve accepts, beside its baseline in the same
// run: the plain version from the test support, the same operations in the
// same order over aligned doubles, without the word access of the working
// memory, the range check before the sweeps or the holding of the
// floating-point environment. The baseline walks each rotation's rows one by
// one and picks the packed positions per row, as the algorithm states it,
// where the routine splits the rows into three loops; that makes it the
// slower of the two (by about a quarter at this order), so the ratio of the
// two medians measures changes to the routine rather than the cost of its
// word access. For instruction counts, run under callgrind with
// --toggle-collect='kov::EIGJAC*' or --toggle-collect='*plain_eigjac*'.
#include "programs/eigsolve/eigjac.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "programs/eigsolve/testing/plain_eigjac.h"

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
  std::vector<double> pa = matrix, pv(kVReals);
  kov::testing::plain_eigjac(pa.data(), pv.data(), kOrder, 0);
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kAReals); ++k)
    if (a.get(k) != pa[k - 1]) state.SkipWithError("A differs from the baseline");
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kVReals); ++k)
    if (v.get(k) != pv[k - 1]) state.SkipWithError("V differs from the baseline");
}
BENCHMARK(BM_EigjacOrder99)->Unit(benchmark::kMillisecond);

void BM_PlainOrder99(benchmark::State& state) {
  const std::vector<double> matrix = random_matrix();
  std::vector<double> a(kAReals), v(kVReals);
  for (auto _ : state) {
    std::memcpy(a.data(), matrix.data(), kAReals * sizeof(double));
    kov::testing::plain_eigjac(a.data(), v.data(), kOrder, 0);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainOrder99)->Unit(benchmark::kMillisecond);

}  // namespace
