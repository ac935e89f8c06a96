// Gauss-Jordan inversion in place, in the sign-alternating form that needs no second
// matrix: at step k every element off row and column k is reduced by the pivot row,
// the pivot becomes -1/pivot, its row and column are scaled by that, and a final sign
// change of the whole matrix leaves the inverse. Pivots are taken from the diagonal in
// order; there is no row exchange, so a zero diagonal element stops the inversion even
// of a regular matrix, or is replaced by a small pivot, which inverts the matrix whose
// Schur complement at that step is 1.0e-5 instead of 0.
//
// Each element update at step k, a_ij - a_ik a_kj / a_kk formed in double and rounded to
// float once, depends on no other element of its row: a row is updated four elements
// to a vector, each rounded exactly as alone. Nothing may be contracted into a fused
// multiply-add, which would round the product differently (this file is compiled with
// -ffp-contract=off).
#include "loadflow/inverse.h"

#include <cstring>

#include "platform/console.h"

namespace loadflow {

void report_pivot_failure(double pivot) {
  // The line's three integer fields were never given values; they print as blanks.
  plat::tprintf("zero IP,IR,I,JK             %6.2f \n", pivot);
}

namespace {

constexpr float kReplacementPivot = 1.0e-5f;

void report_zero_on_diag(int k, float pivot, float akj) {
  plat::tprintf("\n zero on diag %3d %7.3f %7.3f \n", k, pivot, akj);
}

// The first element off row and column k, whose update meets the zero pivot first.
int first_other(int k) {
  return k == 1 ? 2 : 1;
}

using Doubles = double __attribute__((vector_size(32)));
using Floats = float __attribute__((vector_size(16)));

// row[j] = row[j] - a_ik pivot_row[j] / pivot for j = 1..n, row[k] left as it was.
__attribute__((target_clones("avx2", "default"))) void eliminate(float* row, const float* pivot_row,
                                                                 double a_ik, double pivot, int n, int k) {
  const float kept = row[k];
  int j = 1;
  for (; j + 3 <= n; j += 4) {
    Floats r, p;
    std::memcpy(&r, row + j, sizeof r);
    std::memcpy(&p, pivot_row + j, sizeof p);
    const Doubles updated =
        __builtin_convertvector(r, Doubles) - a_ik * __builtin_convertvector(p, Doubles) / pivot;
    const Floats stored = __builtin_convertvector(updated, Floats);
    std::memcpy(row + j, &stored, sizeof stored);
  }
  for (; j <= n; ++j) row[j] = static_cast<float>(row[j] - a_ik * pivot_row[j] / pivot);
  row[k] = kept;
}

}  // namespace

bool inverse(RealMatrix& A, int n, ZeroPivot at_zero) {
  if (n > RealMatrix::max_order) n = RealMatrix::max_order;
  for (int k = 1; k <= n; ++k) {
    if (A(k, k) == 0.0f && n > 1 && at_zero == ZeroPivot::Replace) {
      A(k, k) = kReplacementPivot;
      report_zero_on_diag(k, A(k, k), A(k, first_other(k)));
    }
    const float pivot = A(k, k);
    if (pivot == 0.0f) {
      for (int i = 1; i <= n; ++i)
        if (i != k)
          for (int j = 1; j <= n; ++j)
            if (j != k) report_zero_on_diag(k, pivot, A(k, j));
      report_pivot_failure(pivot);
      return false;
    }
    float* const a = A.a.data();
    const float* const pivot_row = a + RealMatrix::index(k, 0);
    for (int i = 1; i <= n; ++i)
      if (i != k) eliminate(a + RealMatrix::index(i, 0), pivot_row, A(i, k), pivot, n, k);
    const float p = static_cast<float>(-1.0 / pivot);
    A(k, k) = p;
    for (int l = 1; l <= n; ++l) {
      if (l == k) continue;
      A(l, k) = static_cast<float>(static_cast<double>(A(l, k)) * p);
      A(k, l) = static_cast<float>(static_cast<double>(A(k, l)) * p);
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A(i, j) = -A(i, j);
  return true;
}

}  // namespace loadflow
