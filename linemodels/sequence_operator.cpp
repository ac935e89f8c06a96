/*
 * Derives a squared, A and Ainv from the single constant a_operator, so the forward and inverse
 * transforms stay consistent with each other.
 */
#include "linemodels/sequence_operator.h"

namespace linemodels {

SequenceOperators build_sequence_operators() {
  SequenceOperators s;
  s.a = a_operator;
  s.a2 = s.a * s.a;
  const Complex one{1.0, 0.0};
  const Complex Arows[3][3] = {{one, one, one}, {one, s.a2, s.a}, {one, s.a, s.a2}};
  const Complex Brows[3][3] = {{one, one, one}, {one, s.a, s.a2}, {one, s.a2, s.a}};
  const Complex three{static_cast<double>(3.0f), 0.0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The row tables count from 0, the matrices from 1.
      s.A(i, j) = Arows[i - 1][j - 1];
      s.Ainv(i, j) = Brows[i - 1][j - 1] / three;
    }
  return s;
}

}  // namespace linemodels
