// Benchmark of the two equation solvers at the largest orders linsolve's
// working memory holds (SOLGEN 121, SOLSYM 170, one right-hand side), each
// beside its plain version from the test support, the same operations in the
// same order on doubles in an ordinary array: the floor the solvers over
// 4-byte words are measured against.
//
// Before timing, the program checks that each solver and its plain version
// give the same bits, and stops when they do not.
//
// Run by hand from the build folder:
//   ./programs/linsolve/solvers_bench --benchmark_repetitions=10
//   --benchmark_enable_random_interleaving=true
// For instruction counts run one iteration of each under callgrind, collecting
// in the four routines only:
//   valgrind --tool=callgrind --toggle-collect='kov::SOLGEN*'
//   --toggle-collect='kov::SOLSYM*' --toggle-collect='*plain_solgen*'
//   --toggle-collect='*plain_solsym*' ./programs/linsolve/solvers_bench
//   --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "programs/linsolve/solgen.h"
#include "programs/linsolve/solsym.h"
#include "programs/linsolve/testing/plain_solvers.h"

namespace {

constexpr std::int32_t kGeneralOrder = 121;
constexpr std::int32_t kSymmetricOrder = 170;
// The arguments reach both sides through these, so that the compiler cannot
// clone the plain versions for them as constant arguments.
volatile std::int32_t general_order = kGeneralOrder;
volatile std::int32_t symmetric_order = kSymmetricOrder;
volatile std::int32_t right_hand_sides = 1;
volatile float eps = 1.0E-7f;

// The inputs of one solve: A (general, or the packed upper triangle of a
// symmetric matrix with a heavy diagonal) and one right-hand side.
struct Problem {
  std::vector<double> a, r;
};

Problem problem(std::int32_t order, bool symmetric) {
  std::mt19937 gen(order);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Problem p;
  for (std::int32_t j = 1; j <= order; ++j) {
    for (std::int32_t i = 1; i <= (symmetric ? j : order); ++i) {
      p.a.push_back(dist(gen) + (symmetric && i == j ? order : 0.0));
    }
  }
  for (std::int32_t i = 0; i < order; ++i) p.r.push_back(dist(gen));
  return p;
}

// The same reals laid over 4-byte words one word off an 8-byte boundary, as
// in the working memory; restoring them copies as many bytes as the plain
// side's restoring does.
class Words {
 public:
  explicit Words(const std::vector<double>& v) : original_(2 * v.size()), words_(1 + 2 * v.size()) {
    kov::RealWords o(original_.data());
    for (std::size_t k = 0; k < v.size(); ++k) o.set(static_cast<std::int32_t>(k + 1), v[k]);
  }
  kov::RealWords view() { return kov::RealWords(words_.data() + 1); }
  void restore() {
    std::memcpy(words_.data() + 1, original_.data(), original_.size() * sizeof(std::int32_t));
  }
  bool same_bits(const std::vector<double>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (std::bit_cast<std::uint64_t>(view().get(static_cast<std::int32_t>(k + 1))) !=
          std::bit_cast<std::uint64_t>(v[k])) {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::int32_t> original_, words_;
};

struct SolgenCase {
  Problem in = problem(kGeneralOrder, false);
  Words a{in.a}, r{in.r};
  std::vector<double> pa, pr;
  std::int32_t ier = 0, plain_ier = 0;
  void run() {
    a.restore();
    r.restore();
    kov::SOLGEN(r.view(), a.view(), general_order, right_hand_sides, eps, ier);
  }
  void run_plain() {
    pa = in.a;
    pr = in.r;
    kov::testing::plain_solgen(pr.data(), pa.data(), general_order, right_hand_sides, eps, plain_ier);
  }
  bool agree() { return ier == plain_ier && a.same_bits(pa) && r.same_bits(pr); }
};

struct SolsymCase {
  Problem in = problem(kSymmetricOrder, true);
  Words a{in.a}, r{in.r}, aux{std::vector<double>(kSymmetricOrder - 1)};
  std::vector<double> pa, pr, paux = std::vector<double>(kSymmetricOrder - 1);
  std::int32_t ier = 0, plain_ier = 0;
  void run() {
    a.restore();
    r.restore();
    kov::SOLSYM(r.view(), a.view(), symmetric_order, right_hand_sides, eps, ier, aux.view());
  }
  void run_plain() {
    pa = in.a;
    pr = in.r;
    kov::testing::plain_solsym(pr.data(), pa.data(), symmetric_order, right_hand_sides, eps, plain_ier,
                 paux.data());
  }
  bool agree() {
    return ier == plain_ier && a.same_bits(pa) && r.same_bits(pr) && aux.same_bits(paux);
  }
};

SolgenCase solgen_case;
SolsymCase solsym_case;

// Each iteration restores the inputs (a copy of the same bytes on both sides)
// and solves.
template <typename Case>
void run(benchmark::State& state, Case& c, void (Case::*solve)()) {
  for (auto _ : state) {
    (c.*solve)();
    benchmark::ClobberMemory();
  }
}

void BM_Solgen(benchmark::State& state) { run(state, solgen_case, &SolgenCase::run); }
void BM_PlainSolgen(benchmark::State& state) { run(state, solgen_case, &SolgenCase::run_plain); }
void BM_Solsym(benchmark::State& state) { run(state, solsym_case, &SolsymCase::run); }
void BM_PlainSolsym(benchmark::State& state) { run(state, solsym_case, &SolsymCase::run_plain); }
BENCHMARK(BM_Solgen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSolgen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Solsym)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSolsym)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  solgen_case.run();
  solgen_case.run_plain();
  solsym_case.run();
  solsym_case.run_plain();
  if (solgen_case.ier != 0 || !solgen_case.agree() || solsym_case.ier != 0 || !solsym_case.agree()) {
    std::fprintf(stderr, "a solver and its plain version do not give the same bits\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
