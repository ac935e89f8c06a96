#include "linemodels/calcliney.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/console.h"
#include "tests/linemodels/line_test_support.h"

using linemodels::LineCase;
using linemodels::Program;

namespace {

auto run(const LineCase& lc) {
  return linetest::traced(lineadm::shunt_admittance, lc);
}
LineCase example() {
  return linetest::example(Program::Admittance);
}
using linetest::expect_matrix;

// Reference values worked outside this code base (python3, double precision): potential
// coefficients Pii = log10(2h / r), Pij = log10(D'ij / dij) with r = 10^-(x'/0.0683) ft,
// Kron reduction of the grounded shields P = PAA - PAS PSS^-1 PAS^T (pivoting inverse;
// for two circuits PAB - PAS PSS^-1 PBS^T from the true distances of a'b'c' to the shields),
// then Y012 = j w 2 pi eps0 (1609.344 m / ln 10) 1e6 (Ainv P A)^-1 uS/mile with the exact
// a = 1 at 120 degrees, w = 2 pi 60, eps0 = 8.854187817e-12 F/m (14.658614 per decade),
// twice that for the two circuits in parallel (their coefficient matrix PAA + PAB).
// The example: a, b, c (26,106), (39,74), (28,44), primes mirrored, shields (26,138),
// (-26,138); xpa 0.0329, xps 0.1121.
const double example_parallel[9][2] = {{0.0, 7.00609},       {-0.52910, -0.16078}, {0.52910, -0.16078},
                                       {0.52910, -0.16078},  {0.0, 14.08504},      {0.99908, -0.80807},
                                       {-0.52910, -0.16078}, {-0.99908, -0.80807}, {0.0, 14.08504}};
const double example_single[9][2] = {{0.0, 4.28524},      {-0.28021, 0.01322},  {0.28021, 0.01322},
                                     {0.28021, 0.01322},  {0.0, 7.21796},       {0.38709, -0.31035},
                                     {-0.28021, 0.01322}, {-0.38709, -0.31035}, {0.0, 7.21796}};
// Two circuits with one shield at (0,140), and with three at (26,138), (0,150), (-26,138).
const double one_shield_parallel[9][2] = {{0.0, 6.66396},       {-0.57348, -0.32207}, {0.57348, -0.32207},
                                          {0.57348, -0.32207},  {0.0, 14.00334},      {1.04102, -0.87834},
                                          {-0.57348, -0.32207}, {-1.04102, -0.87834}, {0.0, 14.00334}};
const double three_shield_parallel[9][2] = {{0.0, 7.18052},       {-0.50807, -0.07902}, {0.50807, -0.07902},
                                            {0.50807, -0.07902},  {0.0, 14.12590},      {0.97937, -0.77229},
                                            {-0.50807, -0.07902}, {-0.97937, -0.77229}, {0.0, 14.12590}};

// single-precision coefficients and the programs' a leave about 2e-5 of the value
constexpr double tol = 3e-4;

}  // namespace

TEST(Calcliney, ExampleAgreesWithAnIndependentComputation) {
  auto r = run(example());
  ASSERT_TRUE(r.value.solved);
  expect_matrix(r.value.Y012, example_parallel, tol, "two circuits");
  EXPECT_FLOAT_EQ(r.value.C1, static_cast<float>(r.value.B1 / 376.9911184));
  EXPECT_NE(r.trace.find(" Conductors, xa=   0.1490 , xpa=   0.0329 Crad =  0.3298\n"
                         " Shields, xas=   0.7070 , xps=   0.1121 Srad =  0.0228\n"),
            std::string::npos);
  EXPECT_NEAR(r.value.B1, 14.08504, tol);

  LineCase single = example();
  single.dble = 0;
  r = run(single);
  expect_matrix(r.value.Y012, example_single, tol, "one circuit");
  EXPECT_NEAR(r.value.B0, 4.28524, tol);
  EXPECT_NEAR(r.value.B1, 7.21796, tol);
}

TEST(Calcliney, MirroredShieldColumnsMatchTheTrueGeometryOfTheSecondCircuit) {
  LineCase one = example();
  one.nshields = 1;
  one.shield(1) = {0, 140};
  expect_matrix(run(one).value.Y012, one_shield_parallel, tol, "one shield");
  LineCase three = example();
  three.nshields = 3;
  three.shield(1) = {26, 138};
  three.shield(2) = {0, 150};
  three.shield(3) = {-26, 138};
  const auto r = run(three);
  expect_matrix(r.value.Y012, three_shield_parallel, tol, "three shields");
  EXPECT_NE(r.trace.find(" ZSS  2,3 = "), std::string::npos);
}

TEST(Calcliney, FactorAndHeadingFollowTheNumberOfCircuits) {
  struct Case {
    short dble;
    const char *heading, *capacitance, *absent;
  } cases[] = {
      {0, "Y terms out of inverse 1,1 =4.28", "Y1 capacitance =   0.019146 microFarads\n", "WITH MUTUAL"},
      {1, "WITH MUTUAL COUPLING \n", "Y1 capacitance =   0.037362  microFarads\n", "SINGLE LINE"},
  };
  for (const Case& c : cases) {
    LineCase lc = example();
    lc.dble = c.dble;
    const auto r = run(lc);
    EXPECT_NE(r.trace.find(c.heading), std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find(c.capacitance), std::string::npos) << c.dble;
    EXPECT_EQ(r.trace.find(c.absent), std::string::npos) << c.dble;
  }
  LineCase lc = example();
  lc.dble = 0;
  EXPECT_NE(run(lc).trace.find("SINGLE LINE OPERATION\n"), std::string::npos);
}

TEST(Calcliney, GroundedShieldsNeverLowerTheSusceptances) {
  // shield sets symmetric about the tower, each a subset of the three-shield set
  const linemodels::Complex S1{26, 138}, S2{0, 150}, S3{-26, 138};
  struct Set {
    short n;
    linemodels::Complex s[3];
  } sets[] = {{0, {}}, {1, {S2}}, {2, {S1, S3}}, {3, {S1, S2, S3}}};
  for (short dble : {0, 1}) {
    float B0[4], B1[4];
    for (int k = 0; k < 4; ++k) {
      LineCase lc = example();
      lc.dble = dble;
      lc.nshields = sets[k].n;
      for (int j = 1; j <= sets[k].n; ++j) lc.shield(j) = sets[k].s[j - 1];
      const auto r = run(lc);
      B0[k] = r.value.B0;
      B1[k] = r.value.B1;
      if (k == 0) {
        EXPECT_EQ(r.trace.find("ZAS"), std::string::npos);
      }
    }
    for (int k : {1, 2}) {
      EXPECT_GE(B0[k], B0[0]) << "dble " << dble << ", " << sets[k].n << " shields";
      EXPECT_GE(B1[k], B1[0]);
      EXPECT_GE(B0[3], B0[k]);
      EXPECT_GE(B1[3], B1[k]);
    }
    EXPECT_GT(B0[3], B0[0]);  // shields matter most to the zero sequence
  }
}

TEST(Calcliney, ASingularShieldMatrixLeavesNoAdmittanceToShow) {
  // a shield at half its radius above ground: log10(2h / Srad) = 0
  lineadm::LineAdm c;
  c.line = example();
  c.line.nshields = 1;
  c.line.dble = 0;
  c.line.shield(1) = {26, linemodels::wire_radius(c.line.xps) / 2};
  c.ops = linemodels::build_sequence_operators();
  c.Result012.im[1][1] = 1.0f;
  plat::CaptureScope capture;
  lineadm::calcliney(c);
  EXPECT_NE(capture.trace().find("zero IP,IR,I,JK"), std::string::npos);
  EXPECT_EQ(capture.trace().find("SINGLE LINE OPERATION"), std::string::npos);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(c.Result012.re[i][j], 0.0f);
      EXPECT_EQ(c.Result012.im[i][j], 0.0f);
    }
}
