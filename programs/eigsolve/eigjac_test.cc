#include "programs/eigsolve/eigjac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "arraystore/testing/unaligned_reals.h"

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

// The final threshold of the routine, recomputed from the matrix: every
// off-diagonal element left must be below it.
double final_threshold(const std::vector<double>& a, std::int32_t n) {
  double sum = 0.0;
  for (std::int32_t j = 2; j <= n; ++j)
    for (std::int32_t i = 1; i < j; ++i) sum += a[sym(i, j) - 1] * a[sym(i, j) - 1];
  return std::sqrt(sum) * static_cast<double>(1.414f) * static_cast<double>(1.0E-6f) / n;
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

// A v = lambda v for every column, orthonormal columns, descending values and
// the off-diagonal part below the final threshold.
void check_decomposition(const std::vector<double>& packed, std::int32_t n) {
  Reals a(packed.size());
  load(a, packed);
  Reals v(static_cast<std::size_t>(n) * n);
  EIGJAC(a.view(), v.view(), n, 0);

  const double thrfin = final_threshold(packed, n);
  double norm = 0.0;
  for (double x : packed) norm = std::max(norm, std::fabs(x));

  for (std::int32_t k = 1; k <= n; ++k) {
    const double lambda = a(sym(k, k));
    if (k > 1) {
      EXPECT_GE(a(sym(k - 1, k - 1)), lambda) << k;
    }
    // The residual of column k is what the off-diagonal part of column k
    // of the rotated matrix leaves: below sqrt(n) times the final threshold.
    double res2 = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
      double av = 0.0;
      for (std::int32_t j = 1; j <= n; ++j) av += packed[sym(i, j) - 1] * v(n * (k - 1) + j);
      const double d = av - lambda * v(n * (k - 1) + i);
      res2 += d * d;
    }
    EXPECT_LE(std::sqrt(res2), std::sqrt(double(n)) * thrfin + 1e-13 * n * norm) << k;
    for (std::int32_t m = k; m <= n; ++m) {
      double dot = 0.0;
      for (std::int32_t i = 1; i <= n; ++i) dot += v(n * (k - 1) + i) * v(n * (m - 1) + i);
      EXPECT_NEAR(dot, k == m ? 1.0 : 0.0, 1e-13 * n) << k << "," << m;
    }
    for (std::int32_t i = 1; i < k; ++i) EXPECT_LT(std::fabs(a(sym(i, k))), thrfin) << i << "," << k;
  }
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

}  // namespace
}  // namespace kov
