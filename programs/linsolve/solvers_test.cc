#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "programs/linsolve/solgen.h"
#include "programs/linsolve/solsym.h"
#include "arraystore/testing/unaligned_reals.h"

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

}  // namespace
}  // namespace kov
