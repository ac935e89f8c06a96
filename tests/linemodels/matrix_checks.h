// Checks shared by the tests of the two 3x3 converters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/complex.h"

// |got - want| <= tol scale for both parts. The operator a is exact only to about 5e-6,
// so a transformed matrix carries an error relative to its largest entries.
inline ::testing::AssertionResult near(plat::Complex got, plat::Complex want, double tol,
                                       double scale = 1.0) {
  if (std::fabs(got.re - want.re) <= tol * scale && std::fabs(got.im - want.im) <= tol * scale)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.re << ", " << got.im << ") differs from (" << want.re << ", " << want.im << ")";
}

// Every entry within tol (1 + the largest |want|).
template <typename M, typename F>
void expect_matrix(const M& m, F want, double tol, const std::string& what) {
  double scale = 1.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) scale = std::max(scale, 1.0 + std::hypot(want(i, j).re, want(i, j).im));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_TRUE(near(m(i, j), want(i, j), tol, scale)) << what << " [" << i << "][" << j << "]";
}

// A text as the programs store it: every line ends in CR LF.
inline std::string dos(const std::string& text) {
  std::string s;
  for (char ch : text) s += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return s;
}
