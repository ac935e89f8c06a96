// What the readers of typed answers and of case files agree on with the writers: the
// bytes that separate fields and the largest magnitude a 32-bit real may have.
#pragma once

#include <cmath>

namespace plat {

inline bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A float of at most this magnitude reads back whatever format wrote it: the nearest
// float to any value up to it lies below it, so rounding in print never lifts a stored
// value past it, as it could at FLT_MAX (3.40282347e38 written as "3.403e+38").
inline constexpr double kFloatLimit = 3.4e38;

inline bool within_float_limit(double v) {
  return std::isfinite(v) && std::fabs(v) <= kFloatLimit;
}

}  // namespace plat
