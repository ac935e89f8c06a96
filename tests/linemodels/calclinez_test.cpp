/*
 * Checks the series impedance calculation of a line with one or two circuits and up to three
 * shields. Most tests go through run, which hands a line case to series_impedance and returns its
 * matrices together with the trace text. The matrices are compared with tables worked elsewhere,
 * with a transform computed in the test, or with a second run on a changed case. The other path
 * fills line and ops of a LineImp, calls calclinez and looks at what stays stored in Result012 and
 * Zmutual, with a CaptureScope alive to take the trace.
 */
#include "linemodels/calclinez.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "tests/linemodels/line_test_support.h"

using linemodels::LineCase;
using linemodels::Program;
using plat::Complex;

namespace {

// Each call starts from the line case alone, so two runs can be compared without state passing
// from one to the other.
auto run(const LineCase& lc) {
  return linetest::traced(lineimp::series_impedance, lc);
}
LineCase example() {
  return linetest::example(Program::Impedance);
}
using linetest::expect_matrix;

// Reference values worked outside this code base (python3, double precision):
// Zabc = ZAA - ZAS ZSS^-1 ZAS^T and Zm = ZAB - ZBS ZSS^-1 ZAS^T by a pivoting inverse, with
// self terms (r + 0.095304) + j(x + xe), mutual 0.095304 + j(xe - 0.27942 log10 d),
// xe = 0.27942 log10(2162.5361 sqrt(100/60)); ZBS from the true distances of a'b'c' to
// the shields (no mirror); partner distances whole feet; then Ainv Z A with the exact
// a = 1 at 120 degrees. Example: a, b, c (26,106), (39,74), (28,44), the primes mirrored,
// shields (26,138), (-26,138); rc 0.0275, xa 0.149, rs 1.2021, xas 0.707.
const double example_Z012[9][2] = {{0.38978, 1.65230},  {0.02205, -0.04720}, {0.00021, -0.03965},
                                   {0.00021, -0.03965}, {0.02881, 0.59746},  {-0.03883, 0.02929},
                                   {0.02205, -0.04720}, {0.04088, 0.02767},  {0.02881, 0.59746}};
// Coupling between the circuits. It is large in the zero sequence, 0.85697 against the line's own
// 1.65230, and small in the positive, 0.02498 against 0.59746.
const double example_Zm[9][2] = {{0.35967, 0.85697},   {-0.00620, -0.02321}, {0.02657, -0.01643},
                                 {0.02657, -0.01643},  {0.00091, 0.02498},   {-0.01884, 0.01306},
                                 {-0.00620, -0.02321}, {0.02031, 0.01200},   {0.00091, 0.02498}};
// Half the sum of the two tables above, element by element: (1.65230 + 0.85697) / 2 = 1.25463 for
// the zero sequence reactance.
const double example_parallel[9][2] = {{0.37473, 1.25463},  {0.00792, -0.03521}, {0.01339, -0.02804},
                                       {0.01339, -0.02804}, {0.01486, 0.31122},  {-0.02883, 0.02117},
                                       {0.00792, -0.03521}, {0.03060, 0.01983},  {0.01486, 0.31122}};
// The same line with one shield at (0, 140), and with three at (26,138), (0,150), (-26,138).
const double one_shield_Z012[9][2] = {{0.38515, 1.84653},   {0.02328, -0.03460}, {-0.00683, -0.02931},
                                      {-0.00683, -0.02931}, {0.02830, 0.59834},  {-0.03977, 0.02961},
                                      {0.02328, -0.03460},  {0.04107, 0.02867},  {0.02830, 0.59834}};
// More shields lower the zero sequence coupling: 1.04863 here, 0.85697 with two shields and
// 0.74848 with three.
const double one_shield_Zm[9][2] = {{0.35765, 1.04863},   {-0.00441, -0.01194}, {0.02086, -0.00665},
                                    {0.02086, -0.00665},  {0.00080, 0.02546},   {-0.01921, 0.01338},
                                    {-0.00441, -0.01194}, {0.02052, 0.01244},   {0.00080, 0.02546}};
const double three_shield_Z012[9][2] = {{0.35944, 1.54380},  {0.01940, -0.05336}, {0.00186, -0.04613},
                                        {0.00186, -0.04613}, {0.02885, 0.59707},  {-0.03855, 0.02900},
                                        {0.01940, -0.05336}, {0.04067, 0.02733},  {0.02885, 0.59707}};
const double three_shield_Zm[9][2] = {{0.32934, 0.74848},   {-0.00885, -0.02937}, {0.02822, -0.02291},
                                      {0.02822, -0.02291},  {0.00095, 0.02459},   {-0.01856, 0.01277},
                                      {-0.00885, -0.02937}, {0.02011, 0.01166},   {0.00095, 0.02459}};

// Half a unit in the fourth decimal. The tables carry five decimals, so their own rounding uses up
// at most a tenth of it.
constexpr double tol = 5e-5;  // the screens show four decimals

}  // namespace

TEST(Calclinez, ExampleAgreesWithAnIndependentComputation) {
  const auto r = run(example());
  ASSERT_TRUE(r.value.solved);
  expect_matrix(r.value.Z012, example_Z012, tol, "Z012");
  expect_matrix(r.value.Zmutual, example_Zm, tol, "Zmutual");
  // The trace is matched as exact text, more strictly than the matrices: it prints 0.02880 where
  // the table has 0.02881, which tol would accept.
  EXPECT_NE(r.trace.find("SINGLE LINE IN OPERATION\nPositive Sequence Impedance = 0.02880 0.59746 Ohms/mile\n"
                         "    Zero Sequence Impedance = 0.38978 1.65230 Ohms/mile\n\n"),
            std::string::npos);
  EXPECT_NE(r.trace.find("PARALLEL OPERATION\nPositive Sequence Impedance = 0.01486 0.31122 Ohms/mile\n"
                         "    Zero Sequence Impedance = 0.37473 1.25463 Ohms/mile\n"),
            std::string::npos);

  // calclinez works on a stored object, so line and ops must be filled in first. With two circuits
  // Result012 then holds the parallel values, not Z012.
  lineimp::LineImp c;
  c.line = example();
  c.ops = linemodels::build_sequence_operators();
  plat::CaptureScope quiet;
  lineimp::calclinez(c);
  // The tables are flat and count from zero while the matrices count from one: element 2,3 is
  // table row 3 * 1 + 3 - 1 = 5.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // parallel operation: the average of self and mutual terms
      EXPECT_NEAR(c.Result012.re[i][j], example_parallel[3 * (i - 1) + j - 1][0], tol);
      EXPECT_NEAR(c.Result012.im[i][j], example_parallel[3 * (i - 1) + j - 1][1], tol);
      // The average is formed in double and narrowed to float once, since the stored result has
      // single precision.
      EXPECT_FLOAT_EQ(c.Result012.re[i][j],
                      static_cast<float>((r.value.Z012(i, j).re + r.value.Zmutual(i, j).re) / 2));
    }
  expect_matrix(c.Zmutual, example_Zm, tol, "stored Zmutual");
}

// The reference takes the true distances from a'b'c' to the shields, so a wrong column order in
// the mirrored copy would show in Zmutual. A shield at x = 0 is its own mirror image; with three,
// the outer two change places.
TEST(Calclinez, MirroredShieldColumnsMatchTheTrueGeometryOfTheSecondCircuit) {
  LineCase one = example();
  one.nshields = 1;
  one.shield(1) = {0, 140};
  auto r = run(one);
  expect_matrix(r.value.Z012, one_shield_Z012, tol, "Z012, one shield");
  expect_matrix(r.value.Zmutual, one_shield_Zm, tol, "Zmutual, one shield");
  EXPECT_NE(r.trace.find(" ZSS inverse = "), std::string::npos);

  LineCase three = example();
  three.nshields = 3;
  three.shield(1) = {26, 138};
  three.shield(2) = {0, 150};
  three.shield(3) = {-26, 138};
  r = run(three);
  expect_matrix(r.value.Z012, three_shield_Z012, tol, "Z012, three shields");
  expect_matrix(r.value.Zmutual, three_shield_Zm, tol, "Zmutual, three shields");
  EXPECT_NE(r.trace.find(" ZSS inverse in z3 = "), std::string::npos);
}

// With no shields the reduction term ZAS ZSS^-1 ZAS^T drops out, and the trace must not mention
// its matrices.
TEST(Calclinez, WithoutShieldsZ012IsTheTransformOfZAAAloneWhateverTheShieldConstants) {
  LineCase lc = example();
  lc.nshields = 0;
  lc.dble = 0;
  const auto r = run(lc);
  EXPECT_EQ(r.trace.find("ZAS"), std::string::npos);
  EXPECT_EQ(r.trace.find("ZSS"), std::string::npos);
  EXPECT_EQ(r.trace.find("chkA"), std::string::npos);
  EXPECT_EQ(r.trace.find("Mutual Couplings"), std::string::npos);

  // ZAA from the formulas, transformed with the programs' A and Ainv
  const double xe = 0.27942 * std::log10(2162.5361 * std::sqrt(100.0 / 60.0));
  // With xe about 0.96285 the self term is 0.122804 + j1.11185.
  const Complex self(0.0275 + 0.095304, 0.149 + xe);
  // For a and b, 13 ft apart across and 32 ft in height, d is 34.54 ft and the reactance about
  // 0.5330.
  auto mutual = [xe](double d) { return Complex(0.095304, xe - 0.27942 * std::log10(d)); };
  reduction::ComplexMatrix4 Z;
  Z(1, 1) = Z(2, 2) = Z(3, 3) = self;
  Z(1, 2) = Z(2, 1) = mutual(std::hypot(13.0, 32.0));
  Z(1, 3) = Z(3, 1) = mutual(std::hypot(2.0, 62.0));
  Z(2, 3) = Z(3, 2) = mutual(std::hypot(11.0, 30.0));
  const linemodels::SequenceOperators s = linemodels::build_sequence_operators();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      Complex e;
      // Ainv Z A written out as a double sum. It uses the programs' own operators, not the exact a
      // of the tables, which allows the tighter 1e-6 below.
      for (int k = 1; k <= 3; ++k)
        for (int m = 1; m <= 3; ++m) e += s.Ainv(i, k) * Z(k, m) * s.A(m, j);
      EXPECT_NEAR(r.value.Z012(i, j).re, e.re, 1e-6) << i << "," << j;
      EXPECT_NEAR(r.value.Z012(i, j).im, e.im, 1e-6) << i << "," << j;
    }

  // Equality is exact here: shield constants that take no part in the arithmetic cannot change
  // even the last bit.
  LineCase other = lc;
  other.rs = 7.5f;
  other.xas = 0.01f;
  const auto r2 = run(other);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(r2.value.Z012(i, j).re, r.value.Z012(i, j).re);
      EXPECT_EQ(r2.value.Z012(i, j).im, r.value.Z012(i, j).im);
    }
}

// Moving a and a' to 26.4 and -26.4 gives a separation with a fraction, 52.8 ft, so that
// truncation differs from both the exact value and rounding to 53.
TEST(Calclinez, PartnerDistancesAreTruncatedWholeFeetAndOthersEuclidean) {
  LineCase lc = example();
  lc.phase(1, 1) = {26.4, 106};
  lc.phase(1, 2) = {-26.4, 106};
  const auto r = run(lc);
  const std::size_t at = r.trace.find(" distance da_a = ");
  ASSERT_NE(at, std::string::npos);
  double daap = 0, dabp = 0;
  // Both numbers must be read, or the test stops before comparing the zeros they were set to.
  ASSERT_EQ(std::sscanf(r.trace.c_str() + at, " distance da_a = %lf %lf", &daap, &dabp), 2);
  EXPECT_EQ(daap, 52.0);  // 52.8 truncated
  EXPECT_NEAR(dabp, std::hypot(26.4f + 39.0, 32.0), 1e-4);
}

TEST(Calclinez, SecondCircuitChangesOnlyMutualAndParallelValues) {
  for (int n = 0; n <= 2; ++n) {
    LineCase twin = example();
    twin.nshields = static_cast<short>(n);
    LineCase single = twin;
    single.dble = 0;
    // the single circuit's primes are not used: put them anywhere
    single.phase(1, 2) = {0, 0};
    // Both runs share conductors and shields and differ only in dble and the place of a', so Z012
    // must match bit for bit.
    const auto d = run(twin), s = run(single);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(d.value.Z012(i, j).re, s.value.Z012(i, j).re);
        EXPECT_EQ(d.value.Z012(i, j).im, s.value.Z012(i, j).im);
      }
    // Everything the single circuit prints from this heading to the end must appear unbroken in
    // the trace of the two circuits.
    const std::string single_lines = s.trace.substr(s.trace.find("SINGLE LINE IN OPERATION"));
    EXPECT_NE(d.trace.find(single_lines), std::string::npos);
    EXPECT_EQ(s.trace.find("PARALLEL OPERATION"), std::string::npos);
    EXPECT_NE(d.trace.find("PARALLEL OPERATION"), std::string::npos);
  }

  // a single-circuit calculation keeps the last mutual matrix for the save
  lineimp::LineImp c;
  c.line = example();
  c.line.dble = 0;
  c.ops = linemodels::build_sequence_operators();
  // A marker no calculation here would produce; finding it unchanged afterwards shows that the
  // matrix was left alone.
  c.Zmutual(2, 3) = {0.5, -0.25};
  plat::CaptureScope quiet;
  lineimp::calclinez(c);
  EXPECT_EQ(c.Zmutual(2, 3).re, 0.5);
  EXPECT_EQ(c.Zmutual(2, 3).im, -0.25);
  EXPECT_NEAR(c.Result012.im[2][2], example_Z012[4][1], tol);
}

// One shield makes ZSS a single element, so a zero self impedance leaves nothing to invert.
TEST(Calclinez, ASingularShieldMatrixLeavesNoImpedanceToShow) {
  // shield self impedance (rs + re) + j(xas + xe) made exactly zero
  const float xe =
      static_cast<float>(0.27942 * std::log10(2162.5361 * std::sqrt(static_cast<double>(100.0f / 60.0f))));
  lineimp::LineImp c;
  c.line = example();
  c.line.nshields = 1;
  c.line.rs = -0.095304f;
  // Resistance and reactance cancel only if xe is rounded to float as in the calculation; a
  // remainder in the last bit would give a huge inverse instead of a zero pivot.
  c.line.xas = -xe;
  c.ops = linemodels::build_sequence_operators();
  // Set beforehand so that the zeros checked below prove the result was cleared and not just never
  // written.
  c.Result012.re[2][2] = 1.0f;
  c.Zmutual(1, 1) = {0.25, 0.5};
  plat::CaptureScope capture;
  lineimp::calclinez(c);
  EXPECT_NE(capture.trace().find("zero IP,IR,I,JK"), std::string::npos);
  EXPECT_EQ(capture.trace().find("Symmetrical Components"), std::string::npos);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(c.Result012.re[i][j], 0.0f);
      EXPECT_EQ(c.Result012.im[i][j], 0.0f);
    }
  // The failed calculation clears Result012 but keeps the earlier mutual matrix, even though this
  // case has two circuits.
  EXPECT_EQ(c.Zmutual(1, 1).re, 0.25);
}
