// The symmetrical-component operator a = 1 at 120 degrees and the matrices that take
// phase (abc) quantities to sequence (012) quantities and back:
//   Vabc = A V012,  V012 = Ainv Vabc,
//   A = [[1, 1, 1], [1, a^2, a], [1, a, a^2]],  Ainv = 1/3 [[1, 1, 1], [1, a, a^2], [1, a^2, a]].
// The programs carry a with the imaginary part 0.86602054 (not 0.8660254), and divide
// Ainv's entries by a 32-bit 3.0, so results match theirs to the last digit shown.
#pragma once

#include "reduction/complex_matrix.h"

namespace linemodels {

using plat::Complex;
using reduction::ComplexMatrix4;

inline constexpr Complex a_operator{-0.5, 0.86602054};

struct SequenceOperators {
  Complex a, a2;
  ComplexMatrix4 A, Ainv;
};

SequenceOperators build_sequence_operators();

}  // namespace linemodels
