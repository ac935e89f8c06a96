// What the tests of lineimp and lineadm share: the examples, a sequence matrix compared
// against a table of reference values, and a calculation run with its trace captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linemodels/line_case.h"
#include "linemodels/sequence_operator.h"
#include "platform/console.h"
#include "reduction/complex_matrix.h"

namespace linetest {

inline linemodels::LineCase example(linemodels::Program p) {
  linemodels::LineCase lc;
  linemodels::set_example(lc, p);
  return lc;
}

// want: the nine elements row by row as (real, imaginary)
inline void expect_matrix(const reduction::ComplexMatrix4& got, const double (&want)[9][2], double tol,
                          const char* what) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(got(i, j).re, want[3 * (i - 1) + j - 1][0], tol) << what << " " << i << "," << j;
      EXPECT_NEAR(got(i, j).im, want[3 * (i - 1) + j - 1][1], tol) << what << " " << i << "," << j;
    }
}

template <typename Result>
struct Outcome {
  Result value;
  std::string trace;
};

// calculation(lc, ops) with standard output captured
template <typename Calculation>
auto traced(Calculation calculation, const linemodels::LineCase& lc) {
  plat::CaptureScope capture;
  Outcome<decltype(calculation(lc, linemodels::build_sequence_operators()))> r{
      calculation(lc, linemodels::build_sequence_operators()), ""};
  r.trace = capture.trace();
  return r;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    v.push_back(text.substr(start, nl - start));
  return v;
}

}  // namespace linetest
