// Time of one EIGJAC call with eigenvectors on a random symmetric matrix of
// the largest order that eigsolve accepts.
#include "programs/eigsolve/eigjac.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

void BM_EigjacOrder99(benchmark::State& state) {
  constexpr std::int32_t n = 99;
  constexpr std::size_t a_reals = n * (n + 1) / 2;
  constexpr std::size_t v_reals = n * n;

  // Both arrays one word off an 8-byte boundary, as in the working memory.
  std::vector<std::int32_t> words(1 + 2 * (a_reals + v_reals));
  kov::RealWords a(words.data() + 1);
  kov::RealWords v(words.data() + 1 + 2 * a_reals);

  std::mt19937 gen(99);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<std::int32_t> original(2 * a_reals);
  kov::RealWords o(original.data());
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(a_reals); ++k) o.set(k, dist(gen));

  for (auto _ : state) {
    // Restoring the 4950 elements costs microseconds beside the solve.
    std::memcpy(words.data() + 1, original.data(), original.size() * sizeof(std::int32_t));
    kov::EIGJAC(a, v, n, 0);
    benchmark::DoNotOptimize(words.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EigjacOrder99)->Unit(benchmark::kMillisecond);

}  // namespace
