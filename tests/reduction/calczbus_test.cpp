/*
 * Checks how a case's line ends and ground elements become bus numbers, an admittance matrix, its
 * inverse and fault currents. The case object carries all of this state: findbusses fills busname,
 * MP1 and MQ1, and calczbus then fills Ybus, Zbus, Isc and Isc_ok, so a test that calls them
 * itself runs them in that order. Expected values come from closed formulas, from direct_ybus or
 * from a second description of the same network. Where the trace is checked, a CaptureScope is
 * opened before the calls.
 */
#include "reduction/calczbus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reduction/findbusses_zbus.h"
#include "tests/reduction/zbus_fixtures.h"

using namespace zbustest;

namespace {

// Isc = |S 1e-4 / (Z sqrt3 V)| worked out by hand: S 1e-4 / (sqrt3 V |Z|).
double isc_by_hand(const ZbusCase& c, int i) {
  const Complex z = c.Zbus(i, i);
  // The factor 1e-4 takes VA, kV and percent to kA: 1e8 VA, 138 kV and 10 percent give 1e4 /
  // (1.732 * 138 * 10) = 4.18 kA.
  return c.Sbase * 1e-4 / (std::sqrt(3.0) * c.Vnominal * std::hypot(z.re, z.im));
}

}  // namespace

TEST(Findbusses, ExampleNumbersLineEndsFirstWithItsTraces) {
  auto c = example();
  plat::CaptureScope cap;
  reduction::findbusses(*c);
  EXPECT_EQ(c->NBUSES, 3);
  EXPECT_EQ(c->busname[1].str(), "BUS1");
  EXPECT_EQ(c->busname[2].str(), "BUS3");
  EXPECT_EQ(c->busname[3].str(), "BUS2");
  EXPECT_EQ(cap.trace(),
            "from NBUSES=   1 kk=  0       BUS1\n"
            "to NBUSES=   2 m =  0         BUS3\n"
            "   1 frombus =       BUS1   2 tobus =       BUS3\n"
            "frombus kk =  0  tobus m =  0\n"
            "frombus kk =  2  tobus m =  0\n"
            "to NBUSES=   3 m =  0         BUS2\n"
            "   2 frombus =       BUS3   3 tobus =       BUS2\n"
            "j=   1 bus =       BUS1\n"
            "j=   2 bus =       BUS3\n"
            "j=   3 bus =       BUS2\n"
            "nsources=   1 bus with shunt term is =       BUS1\n"
            " bus=   1 has shunt admittance =  0.0100 -0.0500\n"
            " nsources=   2 bus with shunt term is =       BUS2\n"
            " bus=   3 has shunt admittance =  0.0050 -0.0667\n"
            " nsources=   3 bus with shunt term is =       BUS3\n"
            " bus=   2 has shunt admittance =  0.0033  0.0000\n"
            " Line =  1 MP1 =  1 MQ1 =  2\n"
            "Line =  2 MP1 =  2 MQ1 =  3\n"
            "NBUSES =  3 return from findbusses\n");
}

TEST(Findbusses, NamesDifferingInCaseShuntOnlyBusesAndSelfLoops) {
  auto c = make_case({{"BUS1", "bus2", 0, 1, 0}, {"Bus2", "BUS1", 0, 2, 0}, {"X", "x", 0, 1, 0}},
                     {{"GEN", 0, 5}, {"bus1", 0, 1}, {"gen", 0, 5}});
  plat::CaptureScope cap;
  reduction::findbusses(*c);
  ASSERT_EQ(c->NBUSES, 4);
  EXPECT_EQ(c->busname[2].str(), "bus2");  // the form met first
  EXPECT_EQ(c->busname[3].str(), "X");
  EXPECT_EQ(c->busname[4].str(), "GEN");  // after every line end, once
  EXPECT_EQ(c->MP1[2], 2);
  EXPECT_EQ(c->MQ1[2], 1);
  EXPECT_EQ(c->MP1[3], 3);
  EXPECT_EQ(c->MQ1[3], 3);
  EXPECT_EQ(reduction::count_buses(*c), 4);
}

TEST(Calczbus, ExampleIsTheInverseOfTheAdmittanceMatrixFormedDirectly) {
  auto c = example();
  plat::CaptureScope cap;
  reduction::findbusses(*c);
  ASSERT_TRUE(reduction::calczbus(*c).ok);
  const ComplexMatrix Y = direct_ybus(*c);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_TRUE(near(c->Ybus(i, j), Y(i, j), 1e-15));
      EXPECT_TRUE(near(c->Zbus(i, j), c->Zbus(j, i), 1e-12));
    }
  expect_inverse(c->Zbus, Y, 3, 1e-9);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(c->Isc_ok[i]);
    // The tolerance is a fraction of the current itself, so it is equally strict for large and
    // small currents.
    EXPECT_NEAR(c->Isc[i], isc_by_hand(*c, i), 1e-5 * c->Isc[i]);
  }
  // BUS1: 1/Z11 = 1/(j3 + ...) seen through its own generator mostly: a few kA at 138 kV.
  EXPECT_GT(c->Isc[1], 1.0f);
  const std::string& t = cap.trace();
  // The first line's impedance is j3, and 1/(j3) = -j0.3333. Adding the 0.0100 - j0.0500 of BUS1's
  // element gives the Y11 = 0.0100 - j0.3833 looked for next.
  EXPECT_NE(t.find("j=   1 INN =  1 JNN =  2 enter admittance b1 =  0.0000 -0.3333\n"), std::string::npos);
  EXPECT_NE(t.find("Y i,j=   1   1  y =  0.0100 -0.3833\n "), std::string::npos);
  EXPECT_NE(t.find("Zbus matrix\ni,j=   1   1  Z = "), std::string::npos);
  // The text is exactly 21 characters with its newline, so this also proves that nothing is traced
  // after it.
  EXPECT_EQ(t.substr(t.size() - 21), "Return from calczbus\n");
}

TEST(Calczbus, ElementsEnterAsTheirTwoPortsAndShunts) {
  struct Row {
    const char* what;
    std::vector<Line> a;
    std::vector<Shunt> sa;
    std::vector<Line> b;
    std::vector<Shunt> sb;
  };
  // The fifth value of a Line is charging, unless the sixth is 2, which makes it a transformer and
  // the fifth its tap. In the second pair below, j10 and j40 in parallel are j(10 * 40 / 50) = j8.
  const std::vector<Shunt> g = {{"A", 0.5f, 10}, {"B", 1, 20}};
  // Each pair of cases describes one network two ways: their Zbus must agree.
  const Row rows[] = {
      {"transformer with alpha 1 is a line without charging",
       {{"A", "B", 1, 8, 1.0f, 2}},
       g,
       {{"A", "B", 1, 8, 0}},
       g},
      {"two elements at one bus are their parallel combination",
       {{"A", "B", 0, 8, 0}},
       {{"A", 0, 10}, {"A", 0, 40}, {"B", 1, 20}},
       {{"A", "B", 0, 8, 0}},
       {{"A", 0, 8}, {"B", 1, 20}}},
  };
  for (const Row& r : rows) {
    auto ca = make_case(r.a, r.sa), cb = make_case(r.b, r.sb);
    ASSERT_TRUE(compute(*ca).ok) << r.what;
    ASSERT_TRUE(compute(*cb).ok) << r.what;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_TRUE(near(ca->Zbus(i, j), cb->Zbus(i, j), 1e-9)) << r.what;
  }

  // Off-nominal tap 1.05 on the from side: y/a^2 there, y at the other end, -y/a between.
  auto t = make_case({{"A", "B", 1, 8, 1.05f, 2}}, g);
  ASSERT_TRUE(compute(*t).ok);
  // Taken from the float literal so that it carries the same rounding as the tap given to the
  // case; a double 1.05 would differ by about 5e-8.
  const double a = 1.05f;
  const Complex y = Complex(1.0) / Complex(1, 8);
  // Subtracting the ground element at A leaves only the transformer's share of the diagonal.
  EXPECT_TRUE(near(t->Ybus(1, 1) - Complex(1.0) / Complex(0.5, 10), y / Complex(a * a), 1e-8));
  EXPECT_TRUE(near(t->Ybus(2, 2) - Complex(1.0) / Complex(1, 20), y, 1e-8));
  EXPECT_TRUE(near(t->Ybus(1, 2), -(y / Complex(a)), 1e-8));
  expect_inverse(t->Zbus, direct_ybus(*t), 2, 1e-9);

  // Charging Y = 10 adds j5 to both end diagonals and nothing between them.
  auto y0 = make_case({{"A", "B", 1, 8, 0}}, g), y10 = make_case({{"A", "B", 1, 8, 10}}, g);
  ASSERT_TRUE(compute(*y0).ok);
  ASSERT_TRUE(compute(*y10).ok);
  EXPECT_TRUE(near(y10->Ybus(1, 1) - y0->Ybus(1, 1), Complex(0, 5), 1e-15));
  EXPECT_TRUE(near(y10->Ybus(2, 2) - y0->Ybus(2, 2), Complex(0, 5), 1e-15));
  // Zero tolerance: charging must not enter the off-diagonal entry at all, not even as rounding.
  EXPECT_TRUE(near(y10->Ybus(1, 2) - y0->Ybus(1, 2), Complex(0, 0), 0.0));

  // A bus that only its element names: Zbus is that impedance, coupled to nothing.
  auto s = make_case({{"A", "B", 0, 8, 0}}, {{"A", 0.5f, 10}, {"B", 1, 20}, {"C", 2, 30}});
  ASSERT_TRUE(compute(*s).ok);
  ASSERT_EQ(s->busname[3].str(), "C");
  // C is numbered last because line ends come first. Its row holds only 1/(2 + j30), so inverting
  // gives back 2 + j30, and the couplings must stay exactly 0.
  EXPECT_TRUE(near(s->Zbus(3, 3), Complex(2, 30), 1e-9));
  for (int j = 1; j <= 2; ++j) {
    EXPECT_TRUE(near(s->Zbus(3, j), Complex(0, 0), 0.0));
    EXPECT_TRUE(near(s->Zbus(j, 3), Complex(0, 0), 0.0));
  }
}

TEST(Calczbus, RefusesMatricesItCannotInvertAndLeavesThemAtZero) {
  struct Row {
    const char* what;
    std::vector<Line> lines;
    std::vector<Shunt> shunts;
    const char* why;
  };
  // Each row must fail for its own reason, and the text is matched exactly. For the tap near 0,
  // 1/alpha^2 is about 1e40, while a 32-bit real ends near 3.4e38.
  const Row rows[] = {
      {"an island without an element to ground",
       {{"A", "B", 0, 1, 0}, {"C", "D", 0, 1, 0}},
       {{"A", 0, 1}},
       "bus C reaches no bus-to-ground element through lines"},
      {"no element to ground at all",
       {{"A", "B", 0, 1, 0}},
       {},
       "bus A reaches no bus-to-ground element through lines"},
      {"a tap of 0", {{"A", "B", 0, 1, 0, 2}}, {{"A", 0, 1}}, "line 1 (L1) has no finite admittance"},
      // 1/(alpha^2 z) at the tap side is finite in double but not in the traced copy.
      {"a tap near 0",
       {{"A", "B", 0, 1, 1e-20f, 2}},
       {{"A", 0, 1}},
       "the admittance matrix entry 1,1 is beyond a 32-bit real"},
      // -j2 of the element cancels j2 of the series capacitor: the first pivot is 0.
      {"a zero pivot",
       {{"A", "B", 0, -0.5f, 0}},
       {{"A", 0, 0.5f}, {"B", 0, 1}},
       "the admittance matrix has a zero pivot"},
  };
  for (const Row& r : rows) {
    auto c = make_case(r.lines, r.shunts);
    plat::CaptureScope cap;
    reduction::findbusses(*c);
    // A stale value planted after numbering: finding 0 here later proves that a refusal clears
    // Zbus rather than leaving an old result.
    c->Zbus(1, 1) = {9, 9};
    const reduction::ZbusOutcome o = reduction::calczbus(*c);
    EXPECT_FALSE(o.ok) << r.what;
    EXPECT_EQ(o.why, r.why) << r.what;
    EXPECT_FALSE(c->zbus_computed);
    EXPECT_TRUE(c->Zbus(1, 1).is_zero()) << r.what;
    EXPECT_EQ(c->Isc[1], 0.0f);
    EXPECT_NE(cap.trace().find(std::string("Zbus not computed: ") + r.why + "\n"), std::string::npos);
    // A refused case must not have printed a non-finite number on its way to the refusal.
    EXPECT_EQ(cap.trace().find("nan"), std::string::npos) << r.what;
    EXPECT_EQ(cap.trace().find("inf"), std::string::npos) << r.what;
  }
}

TEST(Calczbus, ZeroDiagonalGivesNoShortCircuitCurrent) {
  // At B the series capacitor (j2) cancels the element (-j2): Y22 = 0, so Z11 = 0.
  auto c = make_case({{"A", "B", 0, -0.5f, 0}}, {{"A", 0, 1}, {"B", 0, 0.5f}});
  // Y11 = j2 - j1 = j1, so the first pivot is usable although Y22 is 0. With Y12 = -j2 the
  // determinant is 4, giving Z11 = 0 and Z22 = j0.25.
  ASSERT_TRUE(compute(*c).ok);
  // An exact test works because 0.5 and its reciprocal have no rounding in binary, so the
  // cancellation is complete.
  EXPECT_TRUE(c->Zbus(1, 1).is_zero());
  EXPECT_FALSE(c->Isc_ok[1]);
  EXPECT_EQ(c->Isc[1], 0.0f);
  EXPECT_TRUE(c->Isc_ok[2]);
  EXPECT_TRUE(std::isfinite(c->Isc[2]));
}

TEST(FaultKA, FormulaAndItsRefusals) {
  const double s3 = std::sqrt(3.0);
  // 100 MVA, 138 kV, Z = j10 percent: base current 418.37 A, 10 p.u. of it.
  EXPECT_NEAR(*reduction::fault_kA(1e8f, 138.0f, {0, 10}, s3), 1e8 * 1e-4 / (10 * s3 * 138), 1e-6);
  // The divisor and the multiplier are both replaced: |3 + j4| = 5, so the result is 3 * 1e4 / (5
  // * 2 * 138) = 21.7 kA.
  EXPECT_NEAR(*reduction::fault_kA(1e8f, 138.0f, {3, 4}, 2.0, 3.0), 3 * 1e8 * 1e-4 / (5 * 2 * 138.0), 1e-5);
  // An empty result stands for no usable current: first zero impedance, then zero voltage.
  EXPECT_FALSE(reduction::fault_kA(1e8f, 138.0f, {0, 0}, s3));
  EXPECT_FALSE(reduction::fault_kA(1e8f, 0.0f, {0, 10}, s3));
  // The quotient, about 1.7e94, is finite in double but far beyond a 32-bit real, and is refused
  // as well.
  EXPECT_FALSE(reduction::fault_kA(3e38f, 1e-30f, {0, 1e-30}, s3));
}
