// EIGJAC and the caller's floating-point environment: the flags it leaves,
// the traps it never takes, and the copy of A it may fail to get, on each of
// its paths (in the range, below it, above it with the run as it stands kept,
// above it with that run thrown away for the scaled one).
#include <fenv.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "arraystore/testing/unaligned_reals.h"
#include "programs/eigsolve/eigjac.h"
#include "programs/eigsolve/testing/plain_eigjac.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOV_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOV_TEST_UNDER_ASAN 1
#endif
#endif

#if defined(KOV_TEST_UNDER_ASAN)
// The copy of A must be refused, not reported: an allocation that fails
// returns null, as it does without the sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace kov {
namespace {

using testing::Reals;

constexpr int kOutOfRange = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

const double golden = (3.0 + std::sqrt(5.0)) / 2.0;

// The unit eigenvector (1, golden - 1)/|.| of (1 1; 1 2) for golden; the
// other one, of 1/golden, is (golden - 1, -1)/|.|.
const double golden_vector[2] = {1.0 / std::hypot(1.0, golden - 1.0),
                                 (golden - 1.0) / std::hypot(1.0, golden - 1.0)};

// The flags that the run whose results come back raises.
enum class Flags {
  // Those of the formulas as they stand: the run is in the range, or above
  // it and kept.
  kOfThePlainFormulas,
  // None of an operation out of range: the run is scaled.
  kNoneOutOfRange,
  // Above the range and kept, past a rotation refused for underflow alone:
  // its square underflows, the quotient by the root of 0 divides by zero,
  // the root of 1 - y*y, y infinite, has no real result. The plain formulas,
  // which refuse nothing, are no reference for it.
  kOfARefusedRotation,
};

struct PathCase {
  int line;
  std::int32_t n;
  std::vector<double> packed;
  Flags flags;
  std::vector<double> values;  // the closed form, largest first
  // Columns of V against the closed form: (k, column k); none when empty.
  std::vector<std::pair<std::int32_t, std::vector<double>>> vectors = {};
  double vector_tolerance = 1e-15;
};

// One matrix for each path; the closed forms are those of their 2 by 2
// blocks, (a + d)/2 plus and minus the hypotenuse of (a - d)/2 and b.
std::vector<PathCase> path_cases() {
  const double max = std::numeric_limits<double>::max();
  return {
      // In the range: only rounding, and a square that underflows.
      {__LINE__, 2, {2.0, 1.0, 2.0}, Flags::kOfThePlainFormulas, {3.0, 1.0}},
      {__LINE__, 2, {1.0, 1e-170, 2.0}, Flags::kOfThePlainFormulas, {2.0, 1.0}},
      // Below it: scaled up.
      {__LINE__, 2, {1e-200, 1e-200, 2e-200}, Flags::kNoneOutOfRange, {golden * 1e-200, 1e-200 / golden}},
      // Above it, the run as it stands kept: no flag but rounding, and only
      // underflow.
      {__LINE__, 2, {1e300, 1e-100, 1e300}, Flags::kOfThePlainFormulas, {1e300, 1e300}},
      {__LINE__, 3, {1e300, 1e-200, 1e-160, 0.0, 1e-160, 2e-160}, Flags::kOfThePlainFormulas,
       {1e300, golden * 1e-160, 1e-160 / golden}},
      // Kept though a rotation is refused: the square of A(1,2), 1e-330,
      // underflows to 0, and the sine comes out NaN. Scaling down would
      // flush the block (1e-160 1e-160; 1e-160 2e-160) to zero. Its vectors
      // are to about 1e-10, as its squares are subnormal, held to about four
      // digits; the equal pair 1e300 may have any two unit vectors of the
      // plane of e1 and e2, which V's other columns then leave to them.
      {__LINE__,
       4,
       {1e300, 1e-165, 1e300, 0.0, 0.0, 1e-160, 0.0, 0.0, 1e-160, 2e-160},
       Flags::kOfARefusedRotation,
       {1e300, 1e300, golden * 1e-160, 1e-160 / golden},
       {{3, {0.0, 0.0, golden_vector[0], golden_vector[1]}},
        {4, {0.0, 0.0, golden_vector[1], -golden_vector[0]}}},
       1e-9},
      // Above it, that run overflows and is thrown away for the scaled one.
      {__LINE__, 2, {1e200, 1.0, 1.0}, Flags::kNoneOutOfRange, {1e200, 1.0}},
      {__LINE__, 3, {1.0, 1.0, 2.0, 0.0, 1.0, 1e300}, Flags::kNoneOutOfRange, {1e300, golden, 1.0 / golden}},
      // Seen only after the sweep: (a - d)/2 is 0 and the square of b
      // subnormal, so that the sine is off in its last bits and c*c + s*s
      // passes 1; both new diagonal elements round past the largest real.
      // The exact eigenvalues, the largest real plus and minus 4.1e-156,
      // round to it. Scaled down, b is subnormal, its square 0, and nothing
      // is rotated.
      {__LINE__, 2, {max, 4.1e-156, max}, Flags::kNoneOutOfRange, {max, max}},
  };
}

void expect_values(Reals& a, const PathCase& c) {
  for (std::int32_t k = 1; k <= c.n; ++k) {
    const double want = c.values[k - 1];
    const double got = a(testing::packed_position(k, k));
    EXPECT_TRUE(std::isfinite(got)) << k;
    EXPECT_NEAR(got, want, 1e-15 * std::fabs(want)) << k;
  }
}

// Element by element, each column's sign matched first.
void expect_vectors(Reals& v, const PathCase& c) {
  for (const auto& [k, want] : c.vectors) {
    double dot = 0.0;
    for (std::int32_t i = 1; i <= c.n; ++i) dot += v(c.n * (k - 1) + i) * want[i - 1];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    for (std::int32_t i = 1; i <= c.n; ++i)
      EXPECT_NEAR(sign * v(c.n * (k - 1) + i), want[i - 1], c.vector_tolerance)
          << "V(" << i << "," << k << ")";
  }
}

// The flags the caller finds: its own, all kept, and those of the run whose
// results come back. Where those results are the formulas' as they stand,
// their flags are exactly those the plain formulas raise; after a scaled run
// no flag of an operation out of range is left, neither of a run thrown away
// nor of the scaled run, which stays in range.
TEST(EigjacEnvironmentTest, TheCallerFindsItsFlagsAndThoseOfTheRunReturned) {
  for (const PathCase& c : path_cases()) {
    SCOPED_TRACE(c.line);
    {
      Reals a(c.packed);
      Reals v(static_cast<std::size_t>(c.n) * c.n);
      std::feclearexcept(FE_ALL_EXCEPT);
      EIGJAC(a.view(), v.view(), c.n, 0);
      const int raised = std::fetestexcept(FE_ALL_EXCEPT);
      expect_values(a, c);
      expect_vectors(v, c);
      if (c.flags == Flags::kOfThePlainFormulas) {
        std::vector<double> pa = c.packed, pv(static_cast<std::size_t>(c.n) * c.n);
        std::feclearexcept(FE_ALL_EXCEPT);
        testing::plain_eigjac(pa.data(), pv.data(), c.n, 0);
        const int plain = std::fetestexcept(FE_ALL_EXCEPT);
        ASSERT_EQ(plain & kOutOfRange, 0) << "the formulas must stay in range as they stand";
        EXPECT_EQ(raised, plain);
      } else if (c.flags == Flags::kOfARefusedRotation) {
        EXPECT_EQ(raised, FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID | FE_INEXACT);
      } else {
        EXPECT_EQ(raised & kOutOfRange, 0);
        EXPECT_NE(raised & FE_INEXACT, 0);
      }
    }
    for (int callers : {FE_ALL_EXCEPT, FE_OVERFLOW | FE_UNDERFLOW, FE_DIVBYZERO | FE_INVALID}) {
      SCOPED_TRACE(callers);
      Reals a(c.packed);
      Reals v(static_cast<std::size_t>(c.n) * c.n);
      std::feclearexcept(FE_ALL_EXCEPT);
      std::feraiseexcept(callers);
      EIGJAC(a.view(), v.view(), c.n, 0);
      EXPECT_EQ(std::fetestexcept(callers), callers);
      expect_values(a, c);
      expect_vectors(v, c);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

#if defined(__GLIBC__)
// With traps enabled on every exception but inexact, no path traps, and the
// traps are enabled as before on return. The flags it leaves must not fire
// later either: the x87 unit would take a flag set under an enabled trap at
// its next instruction.
TEST(EigjacEnvironmentTest, NeverTrapsAndLeavesTheCallersTrapsEnabled) {
  std::vector<PathCase> cases = path_cases();
  // x = 0 and the square of A(1,2) subnormal: the rotation divides by zero
  // or has no real result, and is skipped.
  cases.push_back({__LINE__, 2, {1.0, 1e-160, 1.0}, Flags::kOfThePlainFormulas, {1.0, 1.0}});
  cases.push_back({__LINE__, 2, {1e308, 1e308, -1e308}, Flags::kNoneOutOfRange,
                   {std::numbers::sqrt2 * 1e308, -std::numbers::sqrt2 * 1e308}});
  constexpr int kTraps = FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID;
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a(c.packed);
    Reals v(static_cast<std::size_t>(c.n) * c.n);
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(kTraps);
    EIGJAC(a.view(), v.view(), c.n, 0);
    volatile long double x87 = 1.0L;
    x87 = x87 * 3.0L;
    const int enabled = fegetexcept();
    fedisableexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(enabled, kTraps);
    expect_values(a, c);
    expect_vectors(v, c);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

constexpr int kRoundingModes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

// Whatever rounding mode the caller has set, the closed forms come back,
// and so does the caller's mode. Under FE_DOWNWARD or FE_TOWARDZERO the
// squares of (1e160 1e160; 1e160 -1e160) would round to the largest real, a
// finite sum that keeps the run as it stands, and under FE_DOWNWARD the sine
// of (1 -0.1; -0.1 1) would come out NaN: both would be left unrotated.
TEST(EigjacEnvironmentTest, UnderEveryRoundingModeTheClosedFormsComeBack) {
  std::vector<PathCase> cases = path_cases();
  const double eighth_cos = std::cos(std::numbers::pi / 8), eighth_sin = std::sin(std::numbers::pi / 8);
  const double half = std::numbers::sqrt2 / 2;
  // (a b; b -a): the values plus and minus the root of 2 times a, the angle
  // of the first vector an eighth of a half turn.
  cases.push_back({__LINE__,
                   2,
                   {1e160, 1e160, -1e160},
                   Flags::kNoneOutOfRange,
                   {std::numbers::sqrt2 * 1e160, -std::numbers::sqrt2 * 1e160},
                   {{1, {eighth_cos, eighth_sin}}, {2, {-eighth_sin, eighth_cos}}}});
  cases.push_back({__LINE__,
                   2,
                   {1.0, -0.1, 1.0},
                   Flags::kOfThePlainFormulas,
                   {1.1, 0.9},
                   {{1, {half, -half}}, {2, {half, half}}}});
  for (const int mode : kRoundingModes) {
    SCOPED_TRACE(mode);
    for (const PathCase& c : cases) {
      SCOPED_TRACE(c.line);
      Reals a(c.packed);
      Reals v(static_cast<std::size_t>(c.n) * c.n);
      ASSERT_EQ(std::fesetround(mode), 0);
      EIGJAC(a.view(), v.view(), c.n, 0);
      const int callers = std::fegetround();
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(callers, mode);
      expect_values(a, c);
      expect_vectors(v, c);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Random matrices in the range and of every magnitude: under each rounding
// mode of the caller, A, V and the flags raised are bit for bit those of
// the same call in round-to-nearest.
TEST(EigjacEnvironmentTest, TheCallersRoundingModeChangesNoBit) {
  std::mt19937 gen(22);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> coin(0, 7);
  std::uniform_int_distribution<int> anywhere(-1074, 1005);
  std::uniform_int_distribution<int> near_one(-4, 0);
  for (int round = 0; round < 200; ++round) {
    const std::int32_t n = 2 + round % 8;
    std::uniform_int_distribution<int>& exponent = round % 2 ? anywhere : near_one;
    std::vector<double> packed(static_cast<std::size_t>(n) * (n + 1) / 2);
    for (double& x : packed) {
      const int r = coin(gen);
      x = r == 0 ? 0.0 : std::ldexp(r % 2 ? mantissa(gen) : -mantissa(gen), exponent(gen));
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << " n " << n);
    Reals nearest_a(packed);
    Reals nearest_v(static_cast<std::size_t>(n) * n);
    std::feclearexcept(FE_ALL_EXCEPT);
    EIGJAC(nearest_a.view(), nearest_v.view(), n, 0);
    const int nearest_flags = std::fetestexcept(FE_ALL_EXCEPT);
    for (const int mode : kRoundingModes) {
      SCOPED_TRACE(mode);
      Reals a(packed);
      Reals v(static_cast<std::size_t>(n) * n);
      std::feclearexcept(FE_ALL_EXCEPT);
      ASSERT_EQ(std::fesetround(mode), 0);
      EIGJAC(a.view(), v.view(), n, 0);
      const int callers = std::fegetround();
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(callers, mode);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), nearest_flags);
      EXPECT_EQ(a.words(), nearest_a.words());
      EXPECT_EQ(v.words(), nearest_v.words());
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// The virtual memory the process uses now, in bytes.
rlim_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Without room for the copy of A the routine goes straight to the scaled run
// and ends right. In a child process whose address space may grow by 4 MB
// more: the copy of N = 2000, 16 MB, cannot be had there, while the same
// matrix at 2^0, which needs no copy, runs in it as well. The matrix is the
// block (2 1; 1 2) on rows 1 and 2 and the diagonal -3, ..., -N below it,
// times 2^s. A new-handler such as the store's, which ends the program, is
// not asked.
TEST(EigjacEnvironmentTest, WithoutRoomForTheCopyTheScaledRunIsMade) {
  constexpr std::int32_t n = 2000;
  for (int s : {0, 700}) {
    SCOPED_TRACE(s);
    Reals a(static_cast<std::size_t>(n) * (n + 1) / 2);
    Reals v(static_cast<std::size_t>(n) * n);
    for (std::int32_t j = 1; j <= n; ++j) {
      for (std::int32_t i = 1; i < j; ++i) a.view().set(testing::packed_position(i, j), 0.0);
      a.view().set(testing::packed_position(j, j), std::ldexp(j <= 2 ? 2.0 : -double(j), s));
    }
    a.view().set(testing::packed_position(1, 2), std::ldexp(1.0, s));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      const rlim_t limit = address_space_in_use() + (rlim_t{4} << 20);
      const rlimit room{limit, limit};
      if (setrlimit(RLIMIT_AS, &room) != 0) _exit(3);
      // As in a program of the store, whose new-handler ends the run.
      std::set_new_handler([] { _exit(4); });
      EIGJAC(a.view(), v.view(), n, 0);
      // The block's eigenvalues 3 and 1 to rounding, the rows never rotated
      // exactly as they were.
      bool right = std::fabs(std::ldexp(a(1), -s) - 3.0) <= 1e-15 * 3.0 &&
                   std::fabs(std::ldexp(a(3), -s) - 1.0) <= 1e-15 * 3.0;
      for (std::int32_t k = 3; k <= n; ++k)
        right = right && a(testing::packed_position(k, k)) == std::ldexp(-double(k), s);
      _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace kov
