// Checks shared by the tests of the two 3x3 converters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/complex.h"
#include "tests/harness/session.h"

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

struct RefusedFile {
  std::string file, line;  // the case file's text and the one line that refuses it
};
// Each file ends the program with status 1 and its line before anything is saved.
inline void expect_refused(int (*program_main)(), const std::string& name,
                           const std::vector<RefusedFile>& rows) {
  for (const RefusedFile& r : rows) {
    harness::TempDir dir;
    harness::write_file(name, r.file);
    plat::CapturedRun run = harness::run_session(program_main, "0\ny");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.trace, r.line);
    EXPECT_EQ(harness::read_file(name), r.file);
  }
}

// A case file that lies only in a PATH directory is not opened and no example is written.
inline void expect_path_only_copy_refused(const std::string& program, const std::string& name,
                                          const std::string& path_dir) {
  harness::TempDir here;
  harness::ProcessResult run =
      harness::run_program(program, "0\ny", here.path(), {{"PATH", path_dir + ":/usr/bin:/bin"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Cannot open input file.\n");
  EXPECT_FALSE(harness::exists(name));
}
