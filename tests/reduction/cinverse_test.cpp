/*
 * Checks the in-place inverse of the leading n by n block of a matrix indexed from 1. Results are
 * compared with the closed 2 by 2 formula, the identity and a product with the saved input, and
 * the trace shows whether a pivot was reported.
 */
#include "reduction/cinverse.h"

#include <gtest/gtest.h>

#include "platform/console.h"

using plat::Complex;
using reduction::ComplexMatrix;
using reduction::ComplexMatrix4;

TEST(Cinverse, TwoByTwoIsAdjugateOverDeterminant) {
  const Complex a{1, 2}, b{3, -1}, c{0.5, 0.5}, d{2, 0};
  ComplexMatrix m;
  m(1, 1) = a, m(1, 2) = b, m(2, 1) = c, m(2, 2) = d;
  m(3, 3) = {7, 7};  // outside the order: untouched
  m(0, 1) = {5, 5};
  ASSERT_TRUE(reduction::cinverse(m, 2));
  // Here a*d = 2 + j4 and b*c = 2 + j1, so the determinant is j3, well away from 0.
  const Complex det = a * d - b * c;
  const Complex want[2][2] = {{d / det, -b / det}, {-c / det, a / det}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(m(i, j).re, want[i - 1][j - 1].re, 1e-12);
      EXPECT_NEAR(m(i, j).im, want[i - 1][j - 1].im, 1e-12);
    }
  EXPECT_EQ(m(3, 3).re, 7);
  EXPECT_EQ(m(0, 1).im, 5);
}

TEST(Cinverse, IdentityOfEveryOrderAndProductWithOriginal) {
  for (int n = 1; n <= 9; ++n) {
    ComplexMatrix m;
    for (int i = 1; i <= n; ++i) m(i, i) = {1, 0};
    ASSERT_TRUE(reduction::cinverse(m, n));
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(m(i, j).re, i == j ? 1.0 : 0.0);
        EXPECT_EQ(m(i, j).im, 0.0);
      }
  }
  ComplexMatrix4 m, orig;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = (i == j) ? Complex{3.0 + i, 1.0} : Complex{0.5, -0.25 * j};
  // The inverse overwrites m, so the product check needs this copy.
  orig = m;
  ASSERT_TRUE(reduction::cinverse(m, 3));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      Complex s;
      for (int k = 1; k <= 3; ++k) s += orig(i, k) * m(k, j);
      EXPECT_NEAR(s.re, i == j ? 1.0 : 0.0, 1e-12);
      EXPECT_NEAR(s.im, 0.0, 1e-12);
    }
}

TEST(Cinverse, ZeroPivotReportsAndTinyPivotDoesNot) {
  ComplexMatrix m;
  // This matrix is its own inverse, yet its first diagonal entry is 0: the routine refuses it
  // instead of exchanging rows.
  m(1, 2) = {1, 0};
  m(2, 1) = {1, 0};
  plat::CaptureScope cap;
  EXPECT_FALSE(reduction::cinverse(m, 2));
  EXPECT_EQ(cap.trace(), "\n zero on diag   1   0.000   1.000 \nzero IP,IR,I,JK               0.00 \n");
  ComplexMatrix t;
  // Small but not zero, so it is inverted without a report: 1/(j1e-9) = -j1e9.
  t(1, 1) = {0, 1e-9};
  plat::CaptureScope cap2;
  EXPECT_TRUE(reduction::cinverse(t, 1));
  EXPECT_EQ(cap2.trace(), "");
  EXPECT_NEAR(t(1, 1).im, -1e9, 1);
  ComplexMatrix z;
  // Order 0 has no pivot to fail on and counts as success.
  EXPECT_TRUE(reduction::cinverse(z, 0));
}
