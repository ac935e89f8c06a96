#include "loadflow/inverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/console.h"

using loadflow::RealMatrix;

namespace {
// Fills the block from (1,1). The row count also bounds the columns, so rows must be square; a
// shorter row would be read past its end.
RealMatrix from_rows(const std::vector<std::vector<float>>& rows) {
  RealMatrix m;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows.size(); ++j) m(int(i) + 1, int(j) + 1) = rows[i][j];
  return m;
}
}  // namespace

TEST(Inverse, WorkedMatrices) {
  // The first inverse follows from determinant 4*6 - 7*2 = 10, giving 6/10 and -7/10 in the top
  // row; the 3x3 determinant is 18.
  struct Case {
    std::vector<std::vector<float>> in, out;
  } cases[] = {
      {{{4, 7}, {2, 6}}, {{0.6f, -0.7f}, {-0.2f, 0.4f}}},
      {{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}},
       {{11 / 18.f, -2 / 9.f, 1 / 18.f}, {-2 / 9.f, 4 / 9.f, -1 / 9.f}, {1 / 18.f, -1 / 9.f, 5 / 18.f}}},
      {{{8}}, {{0.125f}}},
  };
  for (const Case& c : cases) {
    RealMatrix m = from_rows(c.in);
    plat::CaptureScope cap;
    ASSERT_TRUE(loadflow::inverse(m, int(c.in.size())));
    EXPECT_EQ(cap.trace(), "");
    for (std::size_t i = 0; i < c.in.size(); ++i)
      for (std::size_t j = 0; j < c.in.size(); ++j)
        EXPECT_NEAR(m(int(i) + 1, int(j) + 1), c.out[i][j], 1e-6) << i << "," << j;
  }
}

TEST(Inverse, ProductWithOriginalIsIdentityAndOutsideIsUntouched) {
  const int n = 12;
  RealMatrix m, orig;
  for (int i = 0; i < RealMatrix::row_length; ++i)
    for (int j = 0; j < RealMatrix::row_length; ++j) m(i, j) = 99.0f;  // sentinel everywhere
  // The diagonal runs from 11 to 22 while row 1's other entries sum to about 1.7, so elimination
  // without row exchanges meets no tiny pivot.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = (i == j) ? 10.0f + i : 1.0f / float(i + j);
  // The inverse overwrites m, so the product check needs this copy.
  orig = m;
  ASSERT_TRUE(loadflow::inverse(m, n));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= n; ++k) s += double(orig(i, k)) * m(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-5);
    }
  // Row 0 and column 0 lie outside the block too. Exact equality fits here because these elements
  // must not be written at all.
  for (int i = 0; i < RealMatrix::row_length; ++i)
    for (int j = 0; j < RealMatrix::row_length; ++j)
      if (i == 0 || j == 0 || i > n || j > n) {
        ASSERT_EQ(m(i, j), 99.0f) << i << "," << j;
      }
}

// The 2x2 matrix has determinant -1 and is its own inverse, yet it fails because A11 is 0. The 1x1
// case gives only the second message.
TEST(Inverse, ZeroPivotIsReportedEvenForARegularMatrix) {
  RealMatrix m = from_rows({{0, 1}, {1, 0}});
  plat::CaptureScope cap;
  EXPECT_FALSE(loadflow::inverse(m, 2));
  EXPECT_EQ(cap.trace(),
            "\n zero on diag   1   0.000   1.000 \n"
            "zero IP,IR,I,JK               0.00 \n");
  RealMatrix one = from_rows({{0}});
  plat::CaptureScope cap1;
  EXPECT_FALSE(loadflow::inverse(one, 1));
  EXPECT_EQ(cap1.trace(), "zero IP,IR,I,JK               0.00 \n");
}

// With Replace a zero pivot is reported once and taken as 1.0e-5, which inverts the
// matrix whose Schur complement at that step is 1.0e-5 instead of 0.
TEST(Inverse, ReplacedZeroPivotIsReportedOnceAndInvertsThePerturbedMatrix) {
  // Starts as a float so that the expected matrix carries the single-precision value of the
  // replacement, not the double 1.0e-5.
  const double d = 1.0e-5f;
  struct Case {
    std::vector<std::vector<float>> in;
    std::vector<std::vector<double>> perturbed;  // what the result is the inverse of
    const char* trace;
  } cases[] = {
      // Regular, but its first pivot is 0: the perturbation is A11 = d.
      {{{0, 1}, {1, 0}}, {{d, 1}, {1, 0}}, "\n zero on diag   1   0.000   1.000 \n"},
      // Singular: the second pivot is the Schur complement 1 - 1*1/1 = 0.
      {{{1, 1}, {1, 1}}, {{1, 1}, {1, 1 + d}}, "\n zero on diag   2   0.000  -1.000 \n"},
      // Zero pivot in the middle of a 3x3: A22 - A21*A12/A11 = 2 - 1*2/1 = 0.
      {{{1, 2, 0}, {1, 2, 1}, {0, 1, 3}},
       {{1, 2, 0}, {1, 2 + d, 1}, {0, 1, 3}},
       "\n zero on diag   2   0.000  -1.000 \n"},
  };
  for (const Case& c : cases) {
    const int n = int(c.in.size());
    RealMatrix m = from_rows(c.in);
    plat::CaptureScope cap;
    ASSERT_TRUE(loadflow::inverse(m, n, loadflow::ZeroPivot::Replace));
    EXPECT_EQ(cap.trace(), c.trace);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        // For {{1, 1}, {1, 1 + d}} the inverse has entries near 1/d = 1e5, so a column's scale is
        // about 2e5 and its tolerance about 0.2.
        double s = 0, scale = 0;
        for (int k = 1; k <= n; ++k) {
          s += c.perturbed[size_t(i - 1)][size_t(k - 1)] * m(k, j);
          scale += std::fabs(m(k, j));
        }
        // Single precision on entries of size 1/d: the residual scales with them.
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6 * scale) << i << "," << j;
      }
  }
}

// Replace does not cover n = 1: the call still returns false, with the same text as the default
// mode.
TEST(Inverse, ReplaceStillStopsAtAZeroOneByOne) {
  RealMatrix one = from_rows({{0}});
  plat::CaptureScope cap;
  EXPECT_FALSE(loadflow::inverse(one, 1, loadflow::ZeroPivot::Replace));
  EXPECT_EQ(cap.trace(), "zero IP,IR,I,JK               0.00 \n");
}

// Every element rounds as it did when the elements were updated one at a time: the
// steps written out one element after another give the same bits, at every order
// (every length of a row's tail after its vectors) and on a full 69 x 69.
TEST(Inverse, BitForBitTheElementByElementSteps) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 26, 40, 67, 68, 69}) {
    SCOPED_TRACE(n);
    RealMatrix m;
    unsigned state = 7u + static_cast<unsigned>(n);
    for (int i = 0; i <= RealMatrix::max_order; ++i)
      for (int j = 0; j <= RealMatrix::max_order; ++j) {
        state = state * 22695477u + 1u;
        const float noise = static_cast<float>((state >> 16) & 0x7fff) / 32768.0f - 0.5f;
        m(i, j) = i == j ? 3.0f + noise : noise / 3.0f;
      }
    RealMatrix steps = m;
    for (int k = 1; k <= n; ++k) {
      const float pivot = steps(k, k);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          if (i != k && j != k) {
            volatile double product = static_cast<double>(steps(i, k)) * steps(k, j);
            volatile double quotient = product / pivot;
            steps(i, j) = static_cast<float>(steps(i, j) - quotient);
          }
      const float p = static_cast<float>(-1.0 / pivot);
      steps(k, k) = p;
      for (int l = 1; l <= n; ++l)
        if (l != k) {
          steps(l, k) = static_cast<float>(static_cast<double>(steps(l, k)) * p);
          steps(k, l) = static_cast<float>(static_cast<double>(steps(k, l)) * p);
        }
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) steps(i, j) = -steps(i, j);
    ASSERT_TRUE(loadflow::inverse(m, n));
    EXPECT_EQ(std::memcmp(m.a.data(), steps.a.data(), sizeof m.a), 0);
  }
}
