#include "programs/eigsolve/eigjac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "arraystore/testing/unaligned_reals.h"
#include "programs/eigsolve/testing/plain_eigjac.h"

namespace kov {
namespace {

using testing::Reals;

// Packed upper triangle.
std::int32_t sym(std::int32_t i, std::int32_t j) { return testing::packed_position(i, j); }

// A random symmetric matrix in packed order, elements in [-1, 1].
std::vector<double> random_packed(std::int32_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * (n + 1) / 2);
  for (double& x : a) x = dist(gen);
  return a;
}

void load(Reals& r, const std::vector<double>& values) {
  for (std::size_t k = 0; k < values.size(); ++k)
    r.view().set(static_cast<std::int32_t>(k + 1), values[k]);
}

// The matrix times 2^-e, with 2^e the power of two at or below its largest
// magnitude, so that the checks below neither overflow nor underflow
// whatever the matrix's own scale. Elements far below the largest may
// underflow; they are below what working precision can see.
std::vector<double> normalised(const std::vector<double>& a, int e) {
  std::vector<double> t(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) t[k] = std::ldexp(a[k], -e);
  return t;
}

int largest_exponent(const std::vector<double>& a) {
  double largest = 0.0;
  for (double x : a) largest = std::max(largest, std::fabs(x));
  return largest > 0.0 ? std::ilogb(largest) : 0;
}

// The final threshold of the routine, recomputed from the matrix: every
// off-diagonal element left must be below it. Summed over the off-diagonal
// part scaled by a power of two, so that no square overflows or underflows.
double final_threshold(const std::vector<double>& a, std::int32_t n) {
  std::vector<double> off;
  for (std::int32_t j = 2; j <= n; ++j)
    for (std::int32_t i = 1; i < j; ++i) off.push_back(a[sym(i, j) - 1]);
  const int e = largest_exponent(off);
  double sum = 0.0;
  for (double x : normalised(off, e)) sum += x * x;
  return std::ldexp(std::sqrt(sum) * static_cast<double>(1.414f) * static_cast<double>(1.0E-6f) / n, e);
}

TEST(EigjacTest, ArraysSitOffEightByteBoundaries) {
  Reals r(4);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.view().words()) % 8, 4u);
}

TEST(EigjacTest, OrderOneNeedsNoRotation) {
  Reals a{-7.25};
  Reals v(1);
  EXPECT_EQ(detail::eigjac_counting_thresholds(a.view(), v.view(), 1, 0), 0);
  EXPECT_EQ(a(1), -7.25);
  EXPECT_EQ(v(1), 1.0);
}

TEST(EigjacTest, OrderBelowOneTouchesNothing) {
  for (std::int32_t n : {0, -3}) {
    SCOPED_TRACE(n);
    Reals a{1.0, 2.0, 3.0};
    Reals v(4);
    const auto a_before = a.words();
    const auto v_before = v.words();
    EIGJAC(a.view(), v.view(), n, 0);
    EXPECT_EQ(a.words(), a_before);
    EXPECT_EQ(v.words(), v_before);
  }
}

TEST(EigjacTest, DiagonalMatrixIsOnlySorted) {
  struct Case {
    int line;
    double diag[3];
    double sorted[3];
    int unit_of_column[3];  // column k of V is e_(unit_of_column[k])
  };
  const Case cases[] = {
      {__LINE__, {1, 3, 2}, {3, 2, 1}, {2, 3, 1}},
      {__LINE__, {2, 2, 5}, {5, 2, 2}, {3, 2, 1}},
      {__LINE__, {4, 4, 4}, {4, 4, 4}, {1, 2, 3}},
      {__LINE__, {-1, 0, -2}, {0, -1, -2}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a{c.diag[0], 0.0, c.diag[1], 0.0, 0.0, c.diag[2]};
    Reals v(9);
    EXPECT_EQ(detail::eigjac_counting_thresholds(a.view(), v.view(), 3, 0), 0);
    for (std::int32_t k = 1; k <= 3; ++k) {
      EXPECT_EQ(a(sym(k, k)), c.sorted[k - 1]) << "diagonal " << k;
      for (std::int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(v(3 * (k - 1) + i), i == c.unit_of_column[k - 1] ? 1.0 : 0.0)
            << "V(" << i << "," << k << ")";
    }
    EXPECT_EQ(a(sym(1, 2)), 0.0);
    EXPECT_EQ(a(sym(1, 3)), 0.0);
    EXPECT_EQ(a(sym(2, 3)), 0.0);
  }
}

TEST(EigjacTest, OrderTwoRotations) {
  const double r = std::numbers::sqrt2 / 2.0;
  const double s8 = std::sin(std::numbers::pi / 8.0);  // 0.38268
  const double c8 = std::cos(std::numbers::pi / 8.0);  // 0.92388
  struct Case {
    int line;
    double packed[3];
    double values[2];
    double vectors[4];  // V column by column
  };
  const Case cases[] = {
      // x = 0: one rotation by 45 degrees.
      {__LINE__, {2, 1, 2}, {3, 1}, {r, r, -r, r}},
      // x < 0, so y changes sign; the sort then exchanges the pair.
      {__LINE__, {1, 1, 3}, {2 + std::numbers::sqrt2, 2 - std::numbers::sqrt2}, {s8, c8, c8, -s8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a{c.packed[0], c.packed[1], c.packed[2]};
    Reals v(4);
    EIGJAC(a.view(), v.view(), 2, 0);
    EXPECT_NEAR(a(1), c.values[0], 1e-14);
    EXPECT_NEAR(a(3), c.values[1], 1e-14);
    for (std::int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(v(k), c.vectors[k - 1], 1e-15) << k;
    EXPECT_LT(std::fabs(a(2)), 1e-15);
  }
}

TEST(EigjacTest, NumberOfThresholdsDependsOnTheOrder) {
  struct Case {
    int line;
    std::int32_t n;
    std::int32_t thresholds;
  };
  const Case cases[] = {
      {__LINE__, 2, 21}, {__LINE__, 3, 14}, {__LINE__, 5, 10},
      {__LINE__, 10, 8}, {__LINE__, 99, 5},
  };
  for (const Case& c : cases) {
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "line " << c.line << " seed " << seed);
      Reals a(static_cast<std::size_t>(c.n) * (c.n + 1) / 2);
      load(a, random_packed(c.n, seed));
      Reals v(static_cast<std::size_t>(c.n) * c.n);
      EXPECT_EQ(detail::eigjac_counting_thresholds(a.view(), v.view(), c.n, 0), c.thresholds);
    }
    // A single tiny off-diagonal element needs the same number.
    SCOPED_TRACE(c.line);
    Reals a(static_cast<std::size_t>(c.n) * (c.n + 1) / 2);
    for (std::int32_t i = 1; i <= c.n; ++i)
      for (std::int32_t j = i; j <= c.n; ++j) a.view().set(sym(i, j), i == j ? double(i) : 0.0);
    a.view().set(sym(1, c.n), 1e-30);
    Reals v(static_cast<std::size_t>(c.n) * c.n);
    EXPECT_EQ(detail::eigjac_counting_thresholds(a.view(), v.view(), c.n, 0), c.thresholds);
  }
}

TEST(EigjacTest, EigenvaluesOnlyLeavesVAlone) {
  const std::int32_t n = 12;
  const auto packed = random_packed(n, 77);

  Reals with_vectors(packed.size());
  load(with_vectors, packed);
  Reals v(n * n);
  EIGJAC(with_vectors.view(), v.view(), n, 0);

  Reals values_only(packed.size());
  load(values_only, packed);
  Reals untouched(n * n);
  untouched.view().set(5, 123.0);
  const auto before = untouched.words();
  EIGJAC(values_only.view(), untouched.view(), n, 1);
  EXPECT_EQ(untouched.words(), before);
  // A goes through the same operations either way: bit for bit equal.
  EXPECT_EQ(values_only.words(), with_vectors.words());
}

TEST(EigjacTest, EveryModeOtherThanOneGivesVectors) {
  const std::int32_t n = 6;
  const auto packed = random_packed(n, 5);
  Reals a0(packed.size());
  load(a0, packed);
  Reals v0(n * n);
  EIGJAC(a0.view(), v0.view(), n, 0);
  for (std::int32_t mode : {2, -1, 100}) {
    SCOPED_TRACE(mode);
    Reals a(packed.size());
    load(a, packed);
    Reals v(n * n);
    EIGJAC(a.view(), v.view(), n, mode);
    EXPECT_EQ(a.words(), a0.words());
    EXPECT_EQ(v.words(), v0.words());
  }
}

// A v = lambda v for every column, orthonormal columns, descending finite
// values and the off-diagonal part below the final threshold (plus `slack`
// times the largest magnitude). Checked on the matrix and the eigenvalues
// scaled alike by a power of two. Returns the eigenvalues.
std::vector<double> check_decomposition(const std::vector<double>& packed, std::int32_t n,
                                        double slack = 0.0) {
  Reals a(packed.size());
  load(a, packed);
  Reals v(static_cast<std::size_t>(n) * n);
  EIGJAC(a.view(), v.view(), n, 0);

  const int e = largest_exponent(packed);
  const std::vector<double> scaled = normalised(packed, e);
  const double thrfin = std::ldexp(final_threshold(packed, n), -e);
  double norm = 0.0;
  for (double x : scaled) norm = std::max(norm, std::fabs(x));
  // Eigenvalues in the subnormal range are representable only to its spacing.
  const double spacing = std::ldexp(1.0, -1074 - e);

  std::vector<double> values;
  for (std::int32_t k = 1; k <= n; ++k) {
    values.push_back(a(sym(k, k)));
    EXPECT_TRUE(std::isfinite(values.back())) << k;
    const double lambda = std::ldexp(values.back(), -e);
    if (k > 1) {
      EXPECT_GE(a(sym(k - 1, k - 1)), a(sym(k, k))) << k;
    }
    // The residual of column k is what the off-diagonal part of column k
    // of the rotated matrix leaves: below sqrt(n) times the final threshold.
    double res2 = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
      double av = 0.0;
      for (std::int32_t j = 1; j <= n; ++j) av += scaled[sym(i, j) - 1] * v(n * (k - 1) + j);
      const double d = av - lambda * v(n * (k - 1) + i);
      res2 += d * d;
    }
    EXPECT_LE(std::sqrt(res2), std::sqrt(double(n)) * thrfin + 1e-13 * n * norm + spacing) << k;
    for (std::int32_t m = k; m <= n; ++m) {
      double dot = 0.0;
      for (std::int32_t i = 1; i <= n; ++i) dot += v(n * (k - 1) + i) * v(n * (m - 1) + i);
      EXPECT_NEAR(dot, k == m ? 1.0 : 0.0, 1e-13 * n) << k << "," << m;
    }
    for (std::int32_t i = 1; i < k; ++i)
      EXPECT_LT(std::fabs(std::ldexp(a(sym(i, k)), -e)), thrfin + slack * norm) << i << "," << k;
  }
  return values;
}

TEST(EigjacTest, RandomSymmetricMatrices) {
  struct Case {
    int line;
    std::int32_t n;
    unsigned seed;
  };
  const Case cases[] = {
      {__LINE__, 3, 11}, {__LINE__, 4, 12}, {__LINE__, 8, 13},
      {__LINE__, 20, 14}, {__LINE__, 45, 15}, {__LINE__, 99, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    check_decomposition(random_packed(c.n, c.seed), c.n);
  }
}

TEST(EigjacTest, KnownSpectrumWithRepeatedValues) {
  // H D H with a Householder reflection H has the eigenvalues D.
  const std::int32_t n = 6;
  const double d[n] = {5, -2, 3, 3, 0.5, 10};
  const double expected[n] = {10, 5, 3, 3, 0.5, -2};
  const double u[n] = {1, -2, 0.5, 3, 1, -1};
  double uu = 0.0;
  for (double x : u) uu += x * x;
  auto h = [&](int i, int j) { return (i == j ? 1.0 : 0.0) - 2.0 * u[i] * u[j] / uu; };
  std::vector<double> packed(n * (n + 1) / 2);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int m = 0; m < n; ++m) s += h(i, m) * d[m] * h(m, j);
      packed[sym(i + 1, j + 1) - 1] = s;
    }
  Reals a(packed.size());
  load(a, packed);
  Reals v(n * n);
  EIGJAC(a.view(), v.view(), n, 0);
  for (std::int32_t k = 1; k <= n; ++k) EXPECT_NEAR(a(sym(k, k)), expected[k - 1], 1e-12) << k;
  check_decomposition(packed, n);
}

// The bits of the first `count` reals of r.
std::vector<std::uint64_t> bits_of(Reals& r, std::size_t count) {
  std::vector<std::uint64_t> bits(count);
  for (std::size_t k = 0; k < count; ++k) bits[k] = std::bit_cast<std::uint64_t>(r(static_cast<std::int32_t>(k + 1)));
  return bits;
}

std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) bits[k] = std::bit_cast<std::uint64_t>(values[k]);
  return bits;
}

// Random matrices with some structure the rotation loop must get right
// whatever P and Q are: zero elements, so that rows stay unrotated, and equal
// diagonal elements, so that x is zero.
std::vector<double> structured_packed(std::int32_t n, unsigned seed) {
  std::vector<double> a = random_packed(n, seed);
  std::mt19937 gen(seed + 1000);
  std::uniform_int_distribution<int> pick(0, 5);
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t i = 1; i <= j; ++i) {
      const int r = pick(gen);
      if (i < j && r == 0) a[sym(i, j) - 1] = 0.0;
      if (i == j && j > 1 && r == 0) a[sym(j, j) - 1] = a[sym(j - 1, j - 1) - 1];
    }
  return a;
}

TEST(EigjacTest, SplitRotationLoopGivesTheBitsOfTheElementByElementForm) {
  int compared = 0;
  for (std::int32_t n : {2, 3, 4, 5, 6, 7, 9, 12, 17, 30}) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "n " << n << " seed " << seed << " mode " << mode);
        const auto packed = seed % 2 ? random_packed(n, seed) : structured_packed(n, seed);
        std::vector<double> ra = packed, rv(static_cast<std::size_t>(n) * n, 0.0);
        testing::plain_eigjac(ra.data(), rv.data(), n, mode);
        Reals a(packed);
        Reals v(rv.size());
        EIGJAC(a.view(), v.view(), n, mode);
        EXPECT_EQ(bits_of(a, ra.size()), bits_of(ra));
        if (mode != 1) {
          EXPECT_EQ(bits_of(v, rv.size()), bits_of(rv));
        }
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 240);
}

// The closed form of a 2 by 2 matrix (a b; b d): (a + d)/2 plus and minus
// the hypotenuse of (a - d)/2 and b, the smaller one from the determinant.
TEST(EigjacTest, MatricesWhoseSquaresOverflowOrUnderflowEndRight) {
  const double golden = (3.0 + std::sqrt(5.0)) / 2.0;
  struct Case {
    int line;
    double packed[3];
    double values[2];
  };
  const Case cases[] = {
      // (a - d)/2 squared overflows: the sweep used to repeat for ever.
      {__LINE__, {1e200, 1.0, 1.0}, {1e200, 1.0}},
      // The off-diagonal sum overflows: no rotation used to be made.
      {__LINE__, {1.0, 1e160, 1.0}, {1e160, -1e160}},
      // The off-diagonal sum underflows to zero.
      {__LINE__, {1e-200, 1e-200, 2e-200}, {golden * 1e-200, 1e-200 / golden}},
      // Near the top of the range: eigenvalues of +-1e308 times sqrt(2).
      {__LINE__, {1e308, 1e308, -1e308}, {std::numbers::sqrt2 * 1e308, -std::numbers::sqrt2 * 1e308}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<double> packed(std::begin(c.packed), std::end(c.packed));
    const std::vector<double> values = check_decomposition(packed, 2);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(values[k], c.values[k], 4e-16 * std::fabs(c.values[k])) << k;
  }
}

// An ordinary matrix times 2^s gives exactly 2^s times its eigenvalues and
// the same eigenvectors, bit for bit, on either side of both ends of the
// range outside which the routine scales: inside, the plain formulas scale
// exactly by themselves; outside, the routine scales by a power of two.
TEST(EigjacTest, PowerOfTwoTimesAMatrixGivesExactlyScaledResults) {
  const std::int32_t n = 6;
  // Quarters of integers, the largest 20 (exponent 4), eigenvalues between
  // about 3 and 30.
  std::vector<double> base(n * (n + 1) / 2);
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> quarter(-16, 16);
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t i = 1; i <= j; ++i) base[sym(i, j) - 1] = i == j ? 3.0 * j + 2.0 : quarter(gen) / 4.0;
  base[sym(6, 6) - 1] = 20.0;
  Reals a0(base);
  Reals v0(n * n);
  EIGJAC(a0.view(), v0.view(), n, 0);

  // With n = 6 the rotated part is scaled when the exponent of its largest
  // magnitude is below -400 or 509 and above.
  struct Case {
    int line;
    int s;
  };
  const Case cases[] = {
      {__LINE__, -1000},
      {__LINE__, -600},
      {__LINE__, -405},  // exponent -401: scaled
      {__LINE__, -404},  // exponent -400: as it stands
      {__LINE__, -300},
      {__LINE__, 300},
      {__LINE__, 504},  // exponent 508: as it stands
      {__LINE__, 505},  // exponent 509: scaled
      {__LINE__, 600},
      {__LINE__, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> scaled(base.size());
    for (std::size_t k = 0; k < base.size(); ++k) scaled[k] = std::ldexp(base[k], c.s);
    Reals a(scaled);
    Reals v(n * n);
    EIGJAC(a.view(), v.view(), n, 0);
    for (std::int32_t k = 1; k <= n; ++k)
      EXPECT_EQ(a(sym(k, k)), std::ldexp(a0(sym(k, k)), c.s)) << k;
    EXPECT_EQ(v.words(), v0.words());
  }
}

// Matrices large enough to be scaled down on which the plain formulas still
// neither overflow nor underflow (equal or close huge diagonal elements with
// small ones beside them): the routine gives the bits of the formulas as they
// stand, which scaling down would change by losing the small squares.
TEST(EigjacTest, LargeMatricesThatStayInRangeGiveTheBitsOfThePlainFormulas) {
  struct Case {
    int line;
    std::int32_t n;
    std::vector<double> packed;
  };
  const Case cases[] = {
      {__LINE__, 2, {1e300, 1e-100, 1e300}},
      {__LINE__, 2, {-1e300, -1e-100, -1e300}},
      {__LINE__, 3, {1e200, 1e-50, 1e200, 2e-50, 3e-50, 1e200}},
      {__LINE__, 4, {1e250, 1.0, 1e250, 2.0, -3.0, 1e250, 0.5, 0.25, 4.0, 1e250}},
      {__LINE__, 3, {std::ldexp(1.0, 1000), 1e-5, std::ldexp(1.0, 1000), 0.0, 3e-6, std::ldexp(1.0, 1000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> ra = c.packed, rv(static_cast<std::size_t>(c.n) * c.n, 0.0);
    std::feclearexcept(FE_ALL_EXCEPT);
    testing::plain_eigjac(ra.data(), rv.data(), c.n, 0);
    ASSERT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID))
        << "the case must stay in range as it stands";
    Reals a(c.packed);
    Reals v(rv.size());
    EIGJAC(a.view(), v.view(), c.n, 0);
    EXPECT_EQ(bits_of(a, ra.size()), bits_of(ra));
    EXPECT_EQ(bits_of(v, rv.size()), bits_of(rv));
  }
}

// Matrices large enough to be scaled down on which the plain formulas raise
// underflow but no other flag and end: the run as they stand is kept, bit for
// bit, with or without eigenvectors. Scaling down would lose the small
// elements whose squares underflow, not mend them.
TEST(EigjacTest, LargeMatricesOnWhichTheFormulasOnlyUnderflowGiveTheirBits) {
  struct Case {
    int line;
    std::int32_t n;
    std::vector<double> packed;
  };
  const Case cases[] = {
      // A block with subnormal squares beside a huge element.
      {__LINE__, 3, {1e300, 1e-200, 1e-160, 0.0, 1e-160, 2e-160}},
      // The off-diagonal sum underflows to zero: no rotation.
      {__LINE__, 2, {1e300, 1e-300, 1.0}},
      {__LINE__, 4, {1e250, 1e-170, 3e-150, 0.0, 2e-150, -1e-150, 0.0, 0.0, 5e-151, 4e-150}},
  };
  for (const Case& c : cases) {
    for (std::int32_t mode : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "line " << c.line << " mode " << mode);
      std::vector<double> ra = c.packed, rv(static_cast<std::size_t>(c.n) * c.n, 0.0);
      std::feclearexcept(FE_ALL_EXCEPT);
      testing::plain_eigjac(ra.data(), rv.data(), c.n, mode);
      ASSERT_TRUE(std::fetestexcept(FE_UNDERFLOW)) << "the case must underflow";
      ASSERT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID))
          << "the case must raise nothing else";
      Reals a(c.packed);
      Reals v(rv.size());
      EIGJAC(a.view(), v.view(), c.n, mode);
      EXPECT_EQ(bits_of(a, ra.size()), bits_of(ra));
      if (mode != 1) {
        EXPECT_EQ(bits_of(v, rv.size()), bits_of(rv));
      }
    }
  }
}

// The cross-check over the whole range: random matrices at every scale, some
// with elements of very different sizes; wherever the plain formulas run
// with no operation out of range, the routine gives exactly their bits.
TEST(EigjacTest, EveryMatrixThatStaysInRangeGivesTheBitsOfThePlainFormulas) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> scale(-1074, 1023);
  std::uniform_int_distribution<int> spread(0, 120);
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::int32_t n = 2 + round % 6;
    const int e = scale(gen);
    const int width = round % 2 ? 4 : spread(gen);
    std::uniform_int_distribution<int> offset(-width, 0);
    std::vector<double> packed(static_cast<std::size_t>(n) * (n + 1) / 2);
    for (double& x : packed) x = std::ldexp(mantissa(gen), e + offset(gen));
    if (round % 3 == 0)  // near-equal diagonal elements: x small beside them
      for (std::int32_t j = 2; j <= n; ++j) packed[sym(j, j) - 1] = packed[0];
    std::vector<double> ra = packed, rv(static_cast<std::size_t>(n) * n, 0.0);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!testing::plain_eigjac(ra.data(), rv.data(), n, 0, true) ||
        std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID))
      continue;
    SCOPED_TRACE(::testing::Message() << "round " << round << " n " << n << " scale " << e);
    Reals a(packed);
    Reals v(rv.size());
    EIGJAC(a.view(), v.view(), n, 0);
    ASSERT_EQ(bits_of(a, ra.size()), bits_of(ra));
    ASSERT_EQ(bits_of(v, rv.size()), bits_of(rv));
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

// Elements of very different sizes together: the routine ends with finite,
// orthonormal eigenvectors, and the rows that are never rotated keep their
// diagonal elements exactly, however far the rest is scaled.
TEST(EigjacTest, MatricesOfMixedMagnitudesEnd) {
  struct Case {
    int line;
    std::int32_t n;
    std::vector<double> packed;
    std::vector<double> values;  // empty: no closed form checked
  };
  const double golden = (3.0 + std::sqrt(5.0)) / 2.0;
  const double tiny = std::ldexp(1.0, -1074);
  const Case cases[] = {
      // x = 0 and the square of A(1,2) subnormal: the plain rotation gives NaN.
      {__LINE__, 2, {1.0, 1e-160, 1.0}, {1.0, 1.0}},
      {__LINE__, 2, {1e300, 1e-100, 1e300}, {1e300, 1e300}},
      {__LINE__, 2, {1e300, 1e-100, -1e300}, {1e300, -1e300}},
      {__LINE__, 2, {1e300, 1e-300, 1.0}, {1e300, 1.0}},
      // Subnormal elements with representable eigenvalues 5 and 1 times the least.
      {__LINE__, 2, {3 * tiny, 2 * tiny, 3 * tiny}, {5 * tiny, tiny}},
      // Row 1 is never rotated: 1e300 stays as it is while the rest is
      // scaled up, and -1e-300 while the rest is scaled down.
      {__LINE__, 3, {1e300, 0.0, 1e-300, 0.0, 1e-300, 2e-300}, {1e300, golden * 1e-300, 1e-300 / golden}},
      {__LINE__, 3, {-1e-300, 0.0, 1e200, 0.0, 1e200, 2e200}, {golden * 1e200, 1e200 / golden, -1e-300}},
      {__LINE__, 4, {1e250, 1e-250, 1e250, 1e100, 1e-100, 1.0, 1e-200, 1e200, 1e-300, -1e250}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<double> values = check_decomposition(c.packed, c.n, 1e-13);
    for (std::size_t k = 0; k < c.values.size(); ++k)
      EXPECT_NEAR(values[k], c.values[k], 4e-16 * std::fabs(c.values[k])) << k;
  }
}

// One eigenpair of a closed form: the value and the unit vector, whose sign
// is free.
struct Eigenpair {
  double value;
  std::vector<double> vector;
};

// The closed form of the symmetric 2 by 2 block (a b; b d) on rows i and j of
// a matrix of order n, worked out on the block scaled by a power of two so
// that nothing overflows or underflows: (a + d)/2 plus the hypotenuse of
// (a - d)/2 and b, the smaller value from the determinant over the larger,
// and the vectors (cos t, sin t) and (-sin t, cos t) with tan 2t = 2b/(a - d).
std::vector<Eigenpair> block_closed_form(std::int32_t n, std::int32_t i, std::int32_t j, double a,
                                         double b, double d) {
  const int e = largest_exponent({a, b, d});
  const double sa = std::ldexp(a, -e), sb = std::ldexp(b, -e), sd = std::ldexp(d, -e);
  const double mid = (sa + sd) / 2.0;
  const double radius = std::hypot((sa - sd) / 2.0, sb);
  const double larger = mid >= 0.0 ? mid + radius : mid - radius;
  const double other = (sa / larger) * sd - (sb / larger) * sb;
  const double t = std::atan2(2.0 * sb, sa - sd) / 2.0;
  std::vector<double> first(n, 0.0), second(n, 0.0);
  first[i - 1] = std::cos(t);
  first[j - 1] = std::sin(t);
  second[i - 1] = -std::sin(t);
  second[j - 1] = std::cos(t);
  // (cos t, sin t) belongs to mid + radius.
  const double plus = mid >= 0.0 ? larger : other, minus = mid >= 0.0 ? other : larger;
  return {{std::ldexp(plus, e), first}, {std::ldexp(minus, e), second}};
}

// The 1 by 1 block d on row i.
std::vector<Eigenpair> single_closed_form(std::int32_t n, std::int32_t i, double d) {
  std::vector<double> unit(n, 0.0);
  unit[i - 1] = 1.0;
  return {{d, unit}};
}

// Matrices made of blocks that are decoupled to working precision (what
// couples them changes no bit of the closed forms), at the ends of the range.
// Eigenvalue by eigenvalue and element by element, each column of V against
// the closed form of its block, the column's sign matched first; values to
// `value_tolerance` of the largest in their block, vectors to
// `vector_tolerance`.
TEST(EigjacTest, MatricesAtTheEndsOfTheRangeGiveTheClosedFormsOfTheirBlocks) {
  struct Case {
    int line;
    std::int32_t n;
    std::vector<double> packed;
    std::vector<std::vector<Eigenpair>> blocks;
    double value_tolerance;
    double vector_tolerance;
  };
  const double max = std::numeric_limits<double>::max();
  const Case cases[] = {
      // Above the range, the run as it stands raises only underflow and is
      // right; scaling down would flush the lower block to zero. Its squares
      // are subnormal, held to about four digits, so that each rotation's
      // angle is that close; the last one leaves of an element below the final
      // threshold (5e-7 of the block) about 1e-4 of it, and the vectors
      // carry that error, the values its square.
      {__LINE__, 3, {1e300, 1e-200, 1e-160, 0.0, 1e-160, 2e-160},
       {single_closed_form(3, 1, 1e300), block_closed_form(3, 2, 3, 1e-160, 1e-160, 2e-160)},
       1e-15, 1e-9},
      // The run as it stands rotates (1, 2) before (1, 3) overflows: V must
      // start again from the unit matrix for the scaled run.
      {__LINE__, 3, {1.0, 1.0, 2.0, 0.0, 1.0, 1e300},
       {block_closed_form(3, 1, 2, 1.0, 1.0, 2.0), single_closed_form(3, 3, 1e300)}, 1e-15, 1e-15},
      // (a - d)/2 squared overflows; a - d itself overflows.
      {__LINE__, 2, {1e200, 1.0, 1.0}, {block_closed_form(2, 1, 2, 1e200, 1.0, 1.0)}, 1e-15, 1e-15},
      {__LINE__, 2, {1e308, 1e308, -1e308}, {block_closed_form(2, 1, 2, 1e308, 1e308, -1e308)}, 1e-15, 1e-15},
      // The top of the range: the larger eigenvalue is the largest real
      // plus 0.28 of its last place, which rounds to the largest real.
      {__LINE__, 2, {max, 1e300, 0.0}, {block_closed_form(2, 1, 2, max, 1e300, 0.0)}, 1e-15, 1e-15},
      {__LINE__, 2, {-max, 1e300, 0.0}, {block_closed_form(2, 1, 2, -max, 1e300, 0.0)}, 1e-15, 1e-15},
      {__LINE__, 3, {max, 1e300, 0.0, 0.0, 0.0, -1.0},
       {block_closed_form(3, 1, 2, max, 1e300, 0.0), single_closed_form(3, 3, -1.0)}, 1e-15, 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<Eigenpair> expected;
    std::vector<double> block_scale;
    for (const auto& block : c.blocks) {
      double largest = 0.0;
      for (const Eigenpair& pair : block) largest = std::max(largest, std::fabs(pair.value));
      for (const Eigenpair& pair : block) {
        expected.push_back(pair);
        block_scale.push_back(largest);
      }
    }
    std::vector<std::size_t> order(expected.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return expected[x].value > expected[y].value; });
    ASSERT_EQ(order.size(), static_cast<std::size_t>(c.n));

    Reals a(c.packed);
    Reals v(static_cast<std::size_t>(c.n) * c.n);
    EIGJAC(a.view(), v.view(), c.n, 0);
    for (std::int32_t k = 1; k <= c.n; ++k) {
      const Eigenpair& want = expected[order[k - 1]];
      const double value = a(sym(k, k));
      EXPECT_TRUE(std::isfinite(value)) << k;
      EXPECT_NEAR(value, want.value, c.value_tolerance * block_scale[order[k - 1]]) << "eigenvalue " << k;
      double dot = 0.0;
      for (std::int32_t i = 1; i <= c.n; ++i) dot += v(c.n * (k - 1) + i) * want.vector[i - 1];
      const double sign = dot < 0.0 ? -1.0 : 1.0;
      for (std::int32_t i = 1; i <= c.n; ++i)
        EXPECT_NEAR(sign * v(c.n * (k - 1) + i), want.vector[i - 1], c.vector_tolerance)
            << "V(" << i << "," << k << ")";
    }
  }
}

// An eigenvalue whose exact value lies beyond the largest real by more than
// half its last place rounds to infinity, and comes back so: 2e308, and the
// largest real plus 1e300 (5e7 of its last places).
TEST(EigjacTest, AnEigenvalueBeyondTheLargestRealIsInfinite) {
  const double max = std::numeric_limits<double>::max();
  struct Case {
    int line;
    double packed[3];
  };
  const Case cases[] = {
      {__LINE__, {1e308, 1e308, 1e308}},
      {__LINE__, {max, 1e300, max}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a{c.packed[0], c.packed[1], c.packed[2]};
    Reals v(4);
    EIGJAC(a.view(), v.view(), 2, 0);
    EXPECT_EQ(a(1), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isfinite(a(3)));
  }
}

// Random matrices whose elements range over the whole of the 8-byte reals,
// subnormal ones included, or over a narrow band at either end of it.
TEST(EigjacTest, RandomMatricesOfEveryMagnitudeEnd) {
  std::mt19937 gen(2026);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> coin(0, 7);
  std::uniform_int_distribution<int> anywhere(-1074, 1005);
  for (int round = 0; round < 600; ++round) {
    const std::int32_t n = 2 + round % 7;
    const int band = round % 3;  // 0 everywhere, 1 near the top, 2 near the bottom
    std::uniform_int_distribution<int> exponent = band == 0 ? anywhere
                                                  : band == 1 ? std::uniform_int_distribution<int>(940, 1005)
                                                              : std::uniform_int_distribution<int>(-1074, -1010);
    std::vector<double> packed(static_cast<std::size_t>(n) * (n + 1) / 2);
    for (std::int32_t j = 1; j <= n; ++j)
      for (std::int32_t i = 1; i <= j; ++i) {
        double& x = packed[sym(i, j) - 1];
        const int r = coin(gen);
        x = r == 0 ? 0.0 : std::ldexp(r % 2 ? mantissa(gen) : -mantissa(gen), exponent(gen));
        if (i == j && j > 1 && r == 1) x = packed[sym(j - 1, j - 1) - 1];
      }
    SCOPED_TRACE(::testing::Message() << "round " << round << " n " << n);
    check_decomposition(packed, n, 1e-13);
  }
}

}  // namespace
}  // namespace kov
