#include "linemodels/sequence_operator.h"

#include <gtest/gtest.h>

TEST(SequenceOperator, AinvTimesAIsIdentityToThePrecisionOfA) {
  linemodels::SequenceOperators s = linemodels::build_sequence_operators();
  EXPECT_EQ(s.a.im, 0.86602054);
  // a^2 is the complex product, not the exact conjugate of a
  EXPECT_DOUBLE_EQ(s.a2.re, 0.25 - 0.86602054 * 0.86602054);
  EXPECT_DOUBLE_EQ(s.a2.im, -0.86602054);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      plat::Complex p;
      for (int k = 1; k <= 3; ++k) p += s.Ainv(i, k) * s.A(k, j);
      // a differs from 1 at 120 degrees by about 5e-6
      EXPECT_NEAR(p.re, i == j ? 1.0 : 0.0, 2e-5);
      EXPECT_NEAR(p.im, 0.0, 2e-5);
    }
  EXPECT_DOUBLE_EQ(s.Ainv(2, 2).re, s.a.re / 3.0);
}
