#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "arraystore/testing/unaligned_reals.h"
#include "programs/linsolve/solgen.h"
#include "programs/linsolve/solsym.h"
#include "programs/linsolve/testing/plain_solvers.h"

namespace kov {
namespace {

using testing::Reals;

// General storage, column by column.
std::int32_t gen(std::int32_t m, std::int32_t i, std::int32_t j) { return (j - 1) * m + i; }
// Packed upper triangle.
std::int32_t sym(std::int32_t i, std::int32_t j) { return testing::packed_position(i, j); }

constexpr float kEps = 1.0E-7f;

// ---------------------------------------------------------------- SOLGEN

TEST(SolgenTest, OrderOneMultipliesByTheReciprocal) {
  Reals a{3.0};
  Reals r{6.0, -1.0, 0.1};
  std::int32_t ier = 99;
  SOLGEN(r.view(), a.view(), 1, 3, kEps, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(r(1), 6.0 * (1.0 / 3.0));
  EXPECT_EQ(r(2), -1.0 * (1.0 / 3.0));
  EXPECT_EQ(r(3), 0.1 * (1.0 / 3.0));
}

TEST(SolgenTest, NoResultLeavesEverythingUnchanged) {
  struct Case {
    int line;
    std::int32_t m;
    std::vector<double> a;
  };
  const Case cases[] = {
      {__LINE__, 1, {0.0}},
      {__LINE__, 0, {1.0}},
      {__LINE__, -2, {1.0}},
      {__LINE__, 3, std::vector<double>(9, 0.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a(c.a);
    Reals r{1.0, 2.0, 3.0};
    const auto a_before = a.words();
    const auto r_before = r.words();
    std::int32_t ier = 99;
    SOLGEN(r.view(), a.view(), c.m, 1, kEps, ier);
    EXPECT_EQ(ier, -1);
    EXPECT_EQ(a.words(), a_before);
    EXPECT_EQ(r.words(), r_before);
  }
}

TEST(SolgenTest, EqualMagnitudesPickTheFirstInColumnOrder) {
  // (1 2; 2 2): a(2,1), a(1,2) and a(2,2) all have magnitude 2; a(2,1) is
  // first in column order, so rows 1 and 2 change places and no columns.
  Reals a{1.0, 2.0, 2.0, 2.0};
  Reals r{3.0, 4.0};
  std::int32_t ier = 99;
  SOLGEN(r.view(), a.view(), 2, 1, kEps, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(r(1), 1.0);
  EXPECT_EQ(r(2), 1.0);
  EXPECT_EQ(a(gen(2, 1, 1)), 0.0);  // record: no column interchange
  EXPECT_EQ(a(gen(2, 2, 1)), 1.0);  // old a(1,1), moved down by the row interchange
  EXPECT_EQ(a(gen(2, 1, 2)), 1.0);  // scaled pivot row: 2 / 2
  EXPECT_EQ(a(gen(2, 2, 2)), 1.0);  // second pivot, the reduced a(2,2)
}

TEST(SolgenTest, NoRightHandSidesStillReducesTheMatrix) {
  for (std::int32_t n : {0, -1}) {
    SCOPED_TRACE(n);
    Reals a{1.0, 2.0, 2.0, 2.0};
    Reals r{3.0, 4.0};
    const auto r_before = r.words();
    std::int32_t ier = 99;
    SOLGEN(r.view(), a.view(), 2, n, kEps, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(r.words(), r_before);
    EXPECT_EQ(a(1), 0.0);
    EXPECT_EQ(a(2), 1.0);
    EXPECT_EQ(a(3), 1.0);
    EXPECT_EQ(a(4), 1.0);
  }
}

TEST(SolgenTest, ColumnInterchangeIsUndone) {
  // (4 0 0; 0 1 3; 0 3 1): after step 1 both a(2,3) and a(3,2) have
  // magnitude 3; a(2,3) comes first row by row, so step 2 exchanges
  // columns 2 and 3. x = (1, 2, 3).
  Reals a{4.0, 0.0, 0.0, 0.0, 1.0, 3.0, 0.0, 3.0, 1.0};
  Reals r{4.0, 11.0, 9.0};
  std::int32_t ier = 99;
  SOLGEN(r.view(), a.view(), 3, 1, kEps, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(a(gen(3, 1, 1)), 0.0);
  EXPECT_EQ(a(gen(3, 2, 2)), 1.0);       // record: column offset 1 at step 2
  EXPECT_EQ(a(gen(3, 2, 3)), 1.0 / 3.0);  // old a(2,2) = 1 scaled by 1/3
  EXPECT_NEAR(r(1), 1.0, 1e-15);
  EXPECT_NEAR(r(2), 2.0, 1e-15);
  EXPECT_NEAR(r(3), 3.0, 1e-15);
}

TEST(SolgenTest, SingularMatrixFailsAtTheSecondStep) {
  // (1 2; 2 4): first pivot a(2,2) = 4 exchanges rows and columns; the
  // reduced remainder is 0.
  Reals a{1.0, 2.0, 2.0, 4.0};
  Reals r{3.0, 6.0};
  std::int32_t ier = 99;
  SOLGEN(r.view(), a.view(), 2, 1, kEps, ier);
  EXPECT_EQ(ier, -1);
  EXPECT_EQ(a(gen(2, 1, 1)), 1.0);  // record of the column interchange
  EXPECT_EQ(a(gen(2, 2, 2)), 0.0);
  // As step 1 left it: 6/4 on top, 3 - 2 * 1.5 below.
  EXPECT_EQ(r(1), 1.5);
  EXPECT_EQ(r(2), 0.0);
}

TEST(SolgenTest, LossOfSignificanceIsReportedWithTheSolution) {
  struct Case {
    int line;
    std::int32_t m;
    std::vector<double> a;
    float eps;
    std::int32_t ier;
    std::vector<double> r;
    std::vector<double> x;
  };
  const Case cases[] = {
      {__LINE__, 2, {4, 0, 0, 1}, 0.5f, 1, {8, 3}, {2, 3}},
      // Step 1 fails too, but reports 0 and leaves the test in force.
      {__LINE__, 2, {1, 0, 0, 1}, 1.0f, 1, {5, -7}, {5, -7}},
      {__LINE__, 2, {1, 0, 0, 1}, 0.0f, 0, {5, -7}, {5, -7}},
      {__LINE__, 2, {1, 0, 0, 1}, -1.0f, 0, {5, -7}, {5, -7}},
      {__LINE__, 2, {1, 0, 0, 1.0E-8}, 1.0E-7f, 1, {2, 1.0E-8}, {2, 1}},
      // Steps 2 and 3 both fail; the first one is reported.
      {__LINE__, 3, {4, 0, 0, 0, 1, 0, 0, 0, 1}, 0.5f, 1, {8, 3, -1}, {2, 3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a(c.a);
    Reals r(c.r);
    std::int32_t ier = 99;
    SOLGEN(r.view(), a.view(), c.m, 1, c.eps, ier);
    EXPECT_EQ(ier, c.ier);
    for (std::int32_t i = 1; i <= c.m; ++i) EXPECT_DOUBLE_EQ(r(i), c.x[i - 1]) << i;
  }
}

// The residual of every right-hand side against the original system.
void expect_small_residual(const std::vector<double>& a, const std::vector<double>& b,
                           Reals& x, std::int32_t m, std::int32_t n, bool packed) {
  double amax = 0.0;
  for (double v : a) amax = std::max(amax, std::fabs(v));
  for (std::int32_t l = 1; l <= n; ++l) {
    double xmax = 0.0;
    for (std::int32_t i = 1; i <= m; ++i) xmax = std::max(xmax, std::fabs(x(gen(m, i, l))));
    for (std::int32_t i = 1; i <= m; ++i) {
      double s = 0.0;
      for (std::int32_t j = 1; j <= m; ++j) {
        const double aij = packed ? a[sym(i, j) - 1] : a[gen(m, i, j) - 1];
        s += aij * x(gen(m, j, l));
      }
      EXPECT_NEAR(s, b[gen(m, i, l) - 1], 1e-14 * m * amax * xmax) << "row " << i << " rhs " << l;
    }
  }
}

TEST(SolgenTest, RandomRegularSystems) {
  struct Case {
    int line;
    std::int32_t m;
    std::int32_t n;
    unsigned seed;
  };
  const Case cases[] = {
      {__LINE__, 2, 1, 1},  {__LINE__, 3, 2, 2},  {__LINE__, 7, 1, 3},
      {__LINE__, 16, 3, 4}, {__LINE__, 40, 2, 5}, {__LINE__, 121, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::mt19937 g(c.seed);
    std::uniform_real_distribution<double> dist(-10.0, 10.0);
    std::vector<double> a(c.m * c.m), b(c.m * c.n);
    for (double& v : a) v = dist(g);
    for (double& v : b) v = dist(g);
    Reals aw(a), r(b);
    std::int32_t ier = 99;
    SOLGEN(r.view(), aw.view(), c.m, c.n, kEps, ier);
    EXPECT_EQ(ier, 0);
    expect_small_residual(a, b, r, c.m, c.n, false);
  }
}

// ---------------------------------------------------------------- SOLSYM

TEST(SolsymTest, OrderOneLeavesAuxAlone) {
  Reals a{-4.0};
  Reals r{1.0, 3.0};
  std::int32_t ier = 99;
  // AUX has no element at all: any access would fault.
  SOLSYM(r.view(), a.view(), 1, 2, kEps, ier, RealWords(nullptr));
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(r(1), 1.0 * (1.0 / -4.0));
  EXPECT_EQ(r(2), 3.0 * (1.0 / -4.0));
}

TEST(SolsymTest, NoResultLeavesEverythingUnchanged) {
  struct Case {
    int line;
    std::int32_t m;
    std::vector<double> a;
  };
  const Case cases[] = {
      {__LINE__, 1, {0.0}},
      {__LINE__, 0, {1.0}},
      {__LINE__, -1, {1.0}},
      // (0 1; 1 0): regular, but no diagonal element can be a pivot.
      {__LINE__, 2, {0.0, 1.0, 0.0}},
      {__LINE__, 3, {0.0, 2.0, 0.0, -1.0, 5.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a(c.a);
    Reals r{1.0, 2.0, 3.0};
    Reals aux(2);
    const auto a_before = a.words();
    const auto r_before = r.words();
    const auto aux_before = aux.words();
    std::int32_t ier = 99;
    SOLSYM(r.view(), a.view(), c.m, 1, kEps, ier, aux.view());
    EXPECT_EQ(ier, -1);
    EXPECT_EQ(a.words(), a_before);
    EXPECT_EQ(r.words(), r_before);
    EXPECT_EQ(aux.words(), aux_before);
  }
}

TEST(SolsymTest, PivotInterchange) {
  struct Case {
    int line;
    double a[3];  // a(1,1), a(1,2), a(2,2)
    double r[2];
    double after[3];  // record, scaled pivot row, last pivot
    double aux;
    double x[2];
  };
  const Case cases[] = {
      // (1 2; 2 8): pivot a(2,2) = 8, indices 1 and 2 exchanged; a(2,2) gets
      // the old a(1,1) and is reduced to 1 - 2 * 0.25.
      {__LINE__, {1, 2, 8}, {2, 8}, {1, 0.25, 0.5}, 2, {0, 1}},
      // (2 1; 1 2): equal magnitudes, the first wins, no interchange.
      {__LINE__, {2, 1, 2}, {3, 3}, {0, 0.5, 1.5}, 1, {1, 1}},
      // (-8 2; 2 1): the magnitude counts, not the sign.
      {__LINE__, {1, 2, -8}, {4, -4}, {1, -0.25, 1.5}, 2, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a{c.a[0], c.a[1], c.a[2]};
    Reals r{c.r[0], c.r[1]};
    Reals aux(1);
    std::int32_t ier = 99;
    SOLSYM(r.view(), a.view(), 2, 1, kEps, ier, aux.view());
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(a(1), c.after[0]);
    EXPECT_EQ(a(2), c.after[1]);
    EXPECT_EQ(a(3), c.after[2]);
    EXPECT_EQ(aux(1), c.aux);
    EXPECT_NEAR(r(1), c.x[0], 1e-15);
    EXPECT_NEAR(r(2), c.x[1], 1e-15);
  }
}

TEST(SolsymTest, LossOfSignificanceIsReportedWithTheSolution) {
  struct Case {
    int line;
    std::int32_t m;
    std::vector<double> a;
    float eps;
    std::int32_t ier;
    std::vector<double> r;
    std::vector<double> x;
  };
  const Case cases[] = {
      {__LINE__, 2, {4, 0, 1}, 0.5f, 1, {8, 3}, {2, 3}},
      {__LINE__, 2, {1, 0, 1}, 1.0f, 1, {5, -7}, {5, -7}},
      {__LINE__, 2, {1, 0, 1}, 0.0f, 0, {5, -7}, {5, -7}},
      // Steps 2 and 3 both fail; the first one is reported.
      {__LINE__, 3, {4, 0, 1, 0, 0, 1}, 0.5f, 1, {8, 3, -1}, {2, 3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reals a(c.a);
    Reals r(c.r);
    Reals aux(c.m - 1);
    std::int32_t ier = 99;
    SOLSYM(r.view(), a.view(), c.m, 1, c.eps, ier, aux.view());
    EXPECT_EQ(ier, c.ier);
    for (std::int32_t i = 1; i <= c.m; ++i) EXPECT_DOUBLE_EQ(r(i), c.x[i - 1]) << i;
  }
}

TEST(SolsymTest, AuxHoldsOnlyItsElements) {
  // AUX of exactly M - 1 elements, with guard words after it that must stay.
  const std::int32_t m = 5;
  std::vector<double> a(m * (m + 1) / 2, 0.5);
  for (std::int32_t i = 1; i <= m; ++i) a[sym(i, i) - 1] = 10.0 * i;
  Reals aw(a);
  Reals r{1, 2, 3, 4, 5};
  Reals aux(m - 1);
  const auto before = aux.words();
  std::int32_t ier = 99;
  SOLSYM(r.view(), aw.view(), m, 1, kEps, ier, aux.view());
  EXPECT_EQ(ier, 0);
  // Words 0 and the last two are outside the M - 1 elements.
  EXPECT_EQ(aux.words().front(), before.front());
  EXPECT_EQ(aux.words()[2 * (m - 1) + 1], before[2 * (m - 1) + 1]);
  EXPECT_EQ(aux.words().back(), before.back());
}

TEST(SolsymTest, RandomSymmetricSystemsWithDominantDiagonal) {
  struct Case {
    int line;
    std::int32_t m;
    std::int32_t n;
    unsigned seed;
  };
  const Case cases[] = {
      {__LINE__, 2, 1, 1},  {__LINE__, 3, 2, 2},  {__LINE__, 8, 1, 3},
      {__LINE__, 17, 3, 4}, {__LINE__, 50, 1, 5}, {__LINE__, 170, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::mt19937 g(c.seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> a(c.m * (c.m + 1) / 2), b(c.m * c.n);
    for (double& v : a) v = dist(g);
    // Diagonal magnitudes above each row sum, with mixed signs and sizes so
    // that the pivots are interchanged.
    for (std::int32_t i = 1; i <= c.m; ++i)
      a[sym(i, i) - 1] = (c.m + 1.0 + 3.0 * std::fabs(dist(g)) * c.m) * (dist(g) < 0 ? -1.0 : 1.0);
    for (double& v : b) v = 10.0 * dist(g);
    Reals aw(a), r(b), aux(c.m - 1);
    std::int32_t ier = 99;
    SOLSYM(r.view(), aw.view(), c.m, c.n, kEps, ier, aux.view());
    EXPECT_EQ(ier, 0);
    expect_small_residual(a, b, r, c.m, c.n, true);
  }
}

// ------------------------------------------------------ plain references

// `count` reals: random ones in [-1, 1] or, with `integers`, whole numbers
// from -2 to 2, so that magnitudes tie and zeros appear; every `zero_every`-th
// one (counting from 1) set to zero when it is not 0.
std::vector<double> random_values(std::size_t count, unsigned seed, bool integers = false,
                                  std::size_t zero_every = 0) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::uniform_int_distribution<int> small(-2, 2);
  std::vector<double> v(count);
  for (std::size_t k = 0; k < count; ++k) {
    v[k] = integers ? small(g) : dist(g);
    if (zero_every != 0 && (k + 1) % zero_every == 0) v[k] = 0.0;
  }
  return v;
}

// A random matrix of order m whose column `copy_to` repeats column
// `copy_from` (general storage): singular, with a zero pivot at the end.
std::vector<double> repeated_column(std::int32_t m, unsigned seed, std::int32_t copy_from,
                                    std::int32_t copy_to) {
  std::vector<double> a = random_values(static_cast<std::size_t>(m) * m, seed);
  for (std::int32_t i = 1; i <= m; ++i) a[gen(m, i, copy_to) - 1] = a[gen(m, i, copy_from) - 1];
  return a;
}

// A random packed symmetric matrix of order m with a zero diagonal.
std::vector<double> zero_diagonal(std::int32_t m, unsigned seed) {
  std::vector<double> a = random_values(static_cast<std::size_t>(m) * (m + 1) / 2, seed);
  for (std::int32_t i = 1; i <= m; ++i) a[sym(i, i) - 1] = 0.0;
  return a;
}

// A random packed symmetric matrix of order m with a diagonal above the rest.
std::vector<double> heavy_diagonal(std::int32_t m, unsigned seed) {
  std::vector<double> a = random_values(static_cast<std::size_t>(m) * (m + 1) / 2, seed);
  for (std::int32_t i = 1; i <= m; ++i) a[sym(i, i) - 1] += (i % 2 ? 1.0 : -1.0) * (m + i);
  return a;
}

std::vector<std::uint64_t> bits_of(Reals& r, std::size_t count) {
  std::vector<std::uint64_t> bits(count);
  for (std::size_t k = 0; k < count; ++k)
    bits[k] = std::bit_cast<std::uint64_t>(r(static_cast<std::int32_t>(k + 1)));
  return bits;
}

std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) bits[k] = std::bit_cast<std::uint64_t>(values[k]);
  return bits;
}

// One system for a solver and its plain version: the matrix in the solver's
// storage, the right-hand sides, the tolerance.
struct PlainCase {
  int line;
  std::int32_t m;
  std::int32_t n;
  float eps;
  std::vector<double> a;
  std::vector<double> r;
};

TEST(SolgenTest, GivesTheBitsOfThePlainVersion) {
  const PlainCase cases[] = {
      {__LINE__, 1, 2, kEps, {-0.3}, {1.0, 7.0}},
      {__LINE__, 2, 1, kEps, {1, 2, 2, 2}, {3, 4}},
      {__LINE__, 3, 2, kEps, random_values(9, 1), random_values(6, 2)},
      {__LINE__, 7, 1, kEps, random_values(49, 3), random_values(7, 4)},
      {__LINE__, 16, 3, kEps, random_values(256, 5), random_values(48, 6)},
      {__LINE__, 40, 2, kEps, random_values(1600, 7), random_values(80, 8)},
      {__LINE__, 121, 1, kEps, random_values(14641, 9), random_values(121, 10)},
      // Ties of magnitude everywhere and many zeros.
      {__LINE__, 10, 2, kEps, random_values(100, 11, true), random_values(20, 12, true)},
      {__LINE__, 9, 1, kEps, random_values(81, 13, false, 2), random_values(9, 14)},
      // A repeated column: the last pivot is zero.
      {__LINE__, 6, 1, kEps, repeated_column(6, 15, 2, 5), random_values(6, 16)},
      // A zero column and a zero matrix: no pivot at some step or at the first.
      {__LINE__, 3, 1, kEps, {1, 2, 3, 0, 0, 0, 4, 5, 7}, {1, 1, 1}},
      {__LINE__, 4, 1, kEps, std::vector<double>(16, 0.0), {1, 2, 3, 4}},
      // Losses of significance at different steps and tolerances.
      {__LINE__, 3, 1, kEps, {1, 0, 0, 0, 1e-9, 0, 0, 0, 1}, {1, 2, 3}},
      {__LINE__, 5, 2, 0.5f, random_values(25, 17), random_values(10, 18)},
      {__LINE__, 5, 1, 1.0f, random_values(25, 19), random_values(5, 20)},
      {__LINE__, 5, 1, -1.0f, random_values(25, 21), random_values(5, 22)},
      // No right-hand side: the matrix is still reduced.
      {__LINE__, 4, 0, kEps, random_values(16, 23), {}},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> pa = c.a, pr = c.r;
    std::int32_t plain_ier = 99;
    testing::plain_solgen(pr.data(), pa.data(), c.m, c.n, c.eps, plain_ier);
    Reals a(c.a), r(c.r);
    std::int32_t ier = 98;
    SOLGEN(r.view(), a.view(), c.m, c.n, c.eps, ier);
    EXPECT_EQ(ier, plain_ier);
    EXPECT_EQ(bits_of(r, pr.size()), bits_of(pr));
    EXPECT_EQ(bits_of(a, pa.size()), bits_of(pa));
  }
}

TEST(SolsymTest, GivesTheBitsOfThePlainVersion) {
  const PlainCase cases[] = {
      {__LINE__, 1, 2, kEps, {-0.3}, {1.0, 7.0}},
      {__LINE__, 2, 1, kEps, {1, 2, 8}, {2, 8}},
      {__LINE__, 3, 2, kEps, random_values(6, 31), random_values(6, 32)},
      {__LINE__, 8, 1, kEps, heavy_diagonal(8, 33), random_values(8, 34)},
      {__LINE__, 17, 3, kEps, heavy_diagonal(17, 35), random_values(51, 36)},
      {__LINE__, 50, 1, kEps, heavy_diagonal(50, 37), random_values(50, 38)},
      {__LINE__, 170, 1, kEps, heavy_diagonal(170, 39), random_values(170, 40)},
      // Without a heavy diagonal: pivots move about and lose significance.
      {__LINE__, 12, 2, kEps, random_values(78, 41), random_values(24, 42)},
      // Ties of magnitude and many zeros.
      {__LINE__, 10, 1, kEps, random_values(55, 43, true), random_values(10, 44, true)},
      {__LINE__, 9, 1, kEps, random_values(45, 45, false, 3), random_values(9, 46)},
      // Zero pivots: the whole diagonal, and one that appears at step 2.
      {__LINE__, 5, 1, kEps, zero_diagonal(5, 47), random_values(5, 48)},
      {__LINE__, 2, 1, kEps, {1, 1, 1}, {1, 2}},
      {__LINE__, 3, 1, kEps, {2, 1, 0.5, 0, 0, 4}, {1, 2, 3}},
      // Losses of significance at different tolerances.
      {__LINE__, 3, 1, kEps, {1, 0, 1e-9, 0, 0, 1}, {1, 2, 3}},
      {__LINE__, 6, 2, 0.5f, random_values(21, 49), random_values(12, 50)},
      {__LINE__, 6, 1, 1.0f, heavy_diagonal(6, 51), random_values(6, 52)},
      // No right-hand side.
      {__LINE__, 4, 0, kEps, heavy_diagonal(4, 53), {}},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::size_t aux_count = c.m > 1 ? static_cast<std::size_t>(c.m) - 1 : 0;
    std::vector<double> pa = c.a, pr = c.r, paux(aux_count, 0.0);
    std::int32_t plain_ier = 99;
    testing::plain_solsym(pr.data(), pa.data(), c.m, c.n, c.eps, plain_ier, paux.data());
    Reals a(c.a), r(c.r), aux(aux_count);
    for (std::size_t k = 0; k < aux_count; ++k) aux.view().set(static_cast<std::int32_t>(k + 1), 0.0);
    std::int32_t ier = 98;
    SOLSYM(r.view(), a.view(), c.m, c.n, c.eps, ier, aux.view());
    EXPECT_EQ(ier, plain_ier);
    EXPECT_EQ(bits_of(r, pr.size()), bits_of(pr));
    EXPECT_EQ(bits_of(a, pa.size()), bits_of(pa));
    EXPECT_EQ(bits_of(aux, paux.size()), bits_of(paux));
  }
}

}  // namespace
}  // namespace kov
