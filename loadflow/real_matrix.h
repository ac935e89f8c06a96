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

  // The check is two compares in the inner loops of the engine; the message is built
  // out of their way.
  static std::size_t index(int r, int c) {
    if (static_cast<unsigned>(r) > max_order || static_cast<unsigned>(c) > max_order) [[unlikely]]
      outside(r, c);
    return static_cast<std::size_t>(row_length * r + c);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void outside(int r, int c) {
    throw std::out_of_range("RealMatrix element (" + std::to_string(r) + ", " + std::to_string(c) + ")");
  }

  std::array<float, row_length * row_length> a{};
};

}  // namespace loadflow
