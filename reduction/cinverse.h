#pragma once

#include "reduction/complex_matrix.h"

namespace reduction {

// Inverts A[1..n][1..n] in place, the complex counterpart of loadflow::inverse: pivots
// from the diagonal in order, no exchange. A pivot whose real and imaginary parts are
// both exactly 0 is reported on standard output; the inversion then stops and returns
// false with A undefined. n of 0 or less changes nothing.
bool cinverse(ComplexMatrix& A, int n);
bool cinverse(ComplexMatrix4& A, int n);

}  // namespace reduction
