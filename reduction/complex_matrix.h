// Square matrices of Complex values in rows of R, used from row and column 1.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "platform/complex.h"

namespace reduction {

using plat::Complex;

template <int R>
struct ComplexMatrixOf {
  static constexpr int row_length = R;
  static constexpr int max_order = R - 1;

  Complex& operator()(int r, int c) { return a[index(r, c)]; }
  const Complex& operator()(int r, int c) const { return a[index(r, c)]; }

  static std::size_t index(int r, int c) {
    if (r < 0 || c < 0 || r > max_order || c > max_order)
      throw std::out_of_range("ComplexMatrix element (" + std::to_string(r) + ", " + std::to_string(c) + ")");
    return static_cast<std::size_t>(R * r + c);
  }

  std::array<Complex, R * R> a{};
};

using ComplexMatrix = ComplexMatrixOf<10>;  // order at most 9
using ComplexMatrix4 = ComplexMatrixOf<4>;  // order at most 3

}  // namespace reduction
