// Square matrices of 32-bit reals stored in rows of 70, used from row and column 1.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace loadflow {

struct RealMatrix {
  static constexpr int row_length = 70;
  static constexpr int max_order = row_length - 1;  // rows and columns 1..69

  float& operator()(int r, int c) { return a[index(r, c)]; }
  float operator()(int r, int c) const { return a[index(r, c)]; }

  static std::size_t index(int r, int c) {
    if (r < 0 || c < 0 || r > max_order || c > max_order)
      throw std::out_of_range("RealMatrix element (" + std::to_string(r) + ", " + std::to_string(c) + ")");
    return static_cast<std::size_t>(row_length * r + c);
  }

  std::array<float, row_length * row_length> a{};
};

}  // namespace loadflow
