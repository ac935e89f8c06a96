// Complex Gauss-Jordan inversion in place, step for step the real one: reduce every
// element off row and column k by the pivot row, replace the pivot by -1/pivot, scale
// its row and column by it, and negate the whole matrix at the end.
#include "reduction/cinverse.h"

#include "loadflow/inverse.h"
#include "platform/console.h"

namespace reduction {
namespace {

template <int R>
bool invert(ComplexMatrixOf<R>& A, int n) {
  if (n > ComplexMatrixOf<R>::max_order) n = ComplexMatrixOf<R>::max_order;
  for (int k = 1; k <= n; ++k) {
    const Complex pivot = A(k, k);
    if (pivot.is_zero()) {
      for (int i = 1; i <= n; ++i)
        if (i != k)
          for (int j = 1; j <= n; ++j)
            if (j != k) plat::tprintf("\n zero on diag %3d %7.3f %7.3f \n", k, pivot.re, A(k, j).re);
      loadflow::report_pivot_failure(pivot.re);
      return false;
    }
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      for (int j = 1; j <= n; ++j) {
        if (j == k) continue;
        A(i, j) = A(i, j) - (A(i, k) * A(k, j)) / pivot;
      }
    }
    const Complex p = Complex(-1.0) / pivot;
    A(k, k) = p;
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      A(j, k) = A(j, k) * p;
      A(k, j) = A(k, j) * p;
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A(i, j) = -A(i, j);
  return true;
}

}  // namespace

bool cinverse(ComplexMatrix& A, int n) {
  return invert(A, n);
}
bool cinverse(ComplexMatrix4& A, int n) {
  return invert(A, n);
}

}  // namespace reduction
