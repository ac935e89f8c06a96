// The 32-bit linear congruential generator of the DOS C library, never reseeded.
#pragma once

#include <cstdint>

namespace plat {

class Lcg {
 public:
  static constexpr int max = 0x7fff;
  // state = state x 22695477 + 1 (mod 2^32); a draw is bits 16..30 of the new state.
  int next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace plat
