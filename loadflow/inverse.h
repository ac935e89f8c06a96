#pragma once

#include "loadflow/real_matrix.h"

namespace loadflow {

// Inverts A[1..n][1..n] in place (Gauss-Jordan on the diagonal, no pivot search).
// An exactly zero pivot is reported on standard output; the inversion then stops and
// returns false, leaving A undefined. Nothing outside rows and columns 1..n is touched.
bool inverse(RealMatrix& A, int n);

// The form of the pivot-failure line whose integer fields the program never filled.
void report_pivot_failure(double pivot);

}  // namespace loadflow
