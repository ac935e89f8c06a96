#pragma once

#include "loadflow/real_matrix.h"

namespace loadflow {

// What inverse does at an exactly zero pivot.
enum class ZeroPivot {
  Stop,     // report it and give up: A is left undefined
  Replace,  // report it once, take 1.0e-5 as the pivot and go on (the gain matrix of
            // the state estimator, which is singular when a bus is unobserved)
};

// Inverts A[1..n][1..n] in place (Gauss-Jordan on the diagonal, no pivot search).
// An exactly zero pivot is reported on standard output. Returns false when the
// inversion stopped at one, leaving A undefined: always with Stop, and with Replace only
// for n = 1, where no elimination step replaces it. Nothing outside rows and columns
// 1..n is touched.
bool inverse(RealMatrix& A, int n, ZeroPivot at_zero = ZeroPivot::Stop);

// The form of the pivot-failure line whose integer fields the program never filled.
void report_pivot_failure(double pivot);

}  // namespace loadflow
