#include "reduction/unbalanced.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/harness/session.h"
#include "tests/reduction/zbus_fixtures.h"

using namespace zbustest;
using reduction::FaultStep;
using reduction::ZeroSequence;

namespace {

// A zbus.sss as the programs save it, with the given bus names and matrix rows (the
// entries as they stand between the parentheses).
std::string saved_case(const std::vector<std::string>& names,
                       const std::vector<std::vector<std::string>>& rows) {
  std::string t =
      "  2   0\n"
      "  1  LINE13    1    0.000  0.000   -29.500  9.500  BUS1 BUS3  0.000  3.000  0.000   1 140.000 "
      "141.900\n"
      "  2  LINE32    2  -10.600 15.100    10.900 -15.500  BUS3 BUS2  0.000  4.000  0.000   1   0.000 "
      "140.700\n"
      "  2   3  138.00 100000000.00\n"
      "BUS1  3.8462 19.2308\nBUS2  1.1187 14.9161\nBUS3 300.0000  0.0000\n"
      "Bus Impedance Matrix\n";
  for (const std::string& n : names) t += "   " + std::string(10 - n.size(), ' ') + n + "   ";
  t += "\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    t += std::string(10 - names[i].size(), ' ') + names[i] + "   Isc =    1.234 kA\n";
    for (const std::string& e : rows[i]) t += "(" + e + ") ";
    t += "\n";
  }
  return t;
}

const std::vector<std::string> kBuses = {"BUS1", "BUS3", "BUS2"};

std::vector<std::vector<std::string>> diagonal(const std::vector<std::string>& d) {
  std::vector<std::vector<std::string>> rows(d.size(),
                                             std::vector<std::string>(d.size(), " 0.0000   0.0000"));
  for (std::size_t i = 0; i < d.size(); ++i) rows[i][i] = d[i];
  return rows;
}

std::unique_ptr<ZbusCase> solved_example() {
  auto c = example();
  EXPECT_TRUE(compute(*c).ok);
  return c;
}

}  // namespace

TEST(ReadZeroSequence, TakesTheDiagonalWhateverTheBlanksInTheParentheses) {
  auto c = solved_example();
  ZeroSequence Z0;
  reduction::ZeroLabels label;
  // A real part that fills its seven characters leaves no blank after "(".
  const std::string text = saved_case(kBuses, {{"-1.2345  0.5000", "0.1 0.2", "3 4"},
                                               {"0 0", "10.1234  2.0000", "0 0"},
                                               {"0 0", "0 0", "  0.2500   7.5000"}});
  ASSERT_EQ(reduction::read_zero_sequence(text, *c, Z0, label), "");
  EXPECT_EQ(Z0[1].re, -1.2345);
  EXPECT_EQ(Z0[1].im, 0.5);
  EXPECT_EQ(Z0[2].re, 10.1234);
  EXPECT_EQ(Z0[3].im, 7.5);
  // Names compare without regard to letter case, and label the Z0 lines as zero.sss has them.
  EXPECT_EQ(reduction::read_zero_sequence(
                saved_case({"bus1", "Bus3", "BUS2"}, diagonal({"1 1", "1 1", "1 1"})), *c, Z0, label),
            "");
  EXPECT_EQ(label[1].str(), "bus1");
  EXPECT_EQ(label[2].str(), "Bus3");
}

TEST(ReadZeroSequence, RefusesWhatDoesNotFitTheCase) {
  auto c = solved_example();
  const std::string good = saved_case(kBuses, diagonal({"1 1", "1 1", "1 1"}));
  struct Row {
    std::string text, why;
  };
  const Row rows[] = {
      {saved_case(kBuses, diagonal({" 0.0000   0.0000", " 0.0000   0.0000", " 0.0000   0.0000"})),
       "zero.sss: its matrix was never computed (all entries are 0)"},
      {saved_case({"BUS1", "BUS3"}, diagonal({"1 1", "1 1"})), "zero.sss: holds 2 buses, the case has 3"},
      {saved_case({"BUS1", "BUS2", "BUS3"}, diagonal({"1 1", "1 1", "1 1"})),
       "zero.sss: bus 2 is BUS2, the case's bus 2 is BUS3"},
      {good.substr(0, good.size() - 20), "zero.sss: entry 2 of row 3 is not (real imag)"},
      {good.substr(0, good.find("Bus Impedance")),
       "zero.sss: holds no Bus Impedance Matrix (the case was never saved with one)"},
      {good.substr(0, 40), "zero.sss: ends early in its line records"},
      {"", "zero.sss: the header record is not two counts"},
      // Counts far beyond the text end with it.
      {"9223372036854775807 0\n1 L 1 0 0 0 0 A B 0 1 0 1 0 0\n", "zero.sss: ends early in its line records"},
      {good.substr(0, good.find("  2   3  138.00")) + "2 4611686018427387904 138 1e8\nBUS1 0 1\n",
       "zero.sss: ends early in its shunt elements"},
      {saved_case(kBuses, diagonal({"1 1", "x 1", "1 1"})), "zero.sss: entry 2 of row 2 is not (real imag)"},
  };
  for (const Row& r : rows) {
    ZeroSequence Z0;
    reduction::ZeroLabels label;
    EXPECT_EQ(reduction::read_zero_sequence(r.text, *c, Z0, label), r.why);
  }
}

TEST(FaultCurrents, AgreeWithADirectPhaseDomainSolution) {
  // Thevenin equivalent at the bus in phases: Zabc = A diag(Z0, Z1, Z1) A^-1 (ohms), sources
  // E (1, a^2, a) with E the phase-to-neutral voltage, and the fault as a constraint.
  using C = std::complex<double>;
  const C a = std::polar(1.0, 2 * M_PI / 3);
  const double S = 1e8, V = 138.0;  // VA, kV
  const double ohms_per_percent = V * V / (S / 1e6) / 100.0;
  struct Row {
    C Z1, Z0;  // percent
  };
  const Row rows[] = {{{0.5, 6.0}, {1.2, 15.0}}, {{2.0, 1.0}, {0.1, 0.4}}, {{0.0, 3.0}, {0.0, 3.0}}};
  for (const Row& r : rows) {
    const C z1 = r.Z1 * ohms_per_percent, z0 = r.Z0 * ohms_per_percent;
    // Self and mutual phase impedances of A diag(z0, z1, z1) A^-1.
    const C zs = (z0 + 2.0 * z1) / 3.0, zm = (z0 - z1) / 3.0;
    const C E = V / std::sqrt(3.0);  // kV, so E / ohms is kA
    const C Ea = E, Eb = E * a * a, Ec = E * a;
    // L-G on a: Va = Ea - zs Ia = 0.  L-L b to c: Ib = -Ic, Vb = Vc:
    // Eb - (zs - zm) Ib = Ec + (zs - zm) Ib.  3-phase: each phase alone on zs - zm = z1.
    const double ILG = std::abs(Ea / zs), ILL = std::abs((Eb - Ec) / (2.0 * (zs - zm))),
                 I3 = std::abs(Ea / (zs - zm));
    const reduction::FaultCurrents f = reduction::fault_currents(
        {r.Z1.real(), r.Z1.imag()}, {r.Z0.real(), r.Z0.imag()}, static_cast<float>(S), 138.0f);
    ASSERT_TRUE(f.computed);
    EXPECT_NEAR(f.I3, I3, 1e-6 * I3);
    EXPECT_NEAR(f.ILL, ILL, 1e-6 * ILL);
    EXPECT_NEAR(f.ILG, ILG, 1e-6 * ILG);
  }
  EXPECT_FALSE(reduction::fault_currents({0, 0}, {1, 1}, 1e8f, 138.0f).computed);
  EXPECT_FALSE(reduction::fault_currents({1, 1}, {-2, -2}, 1e8f, 138.0f).computed);
}

TEST(Unbalanced, ZeroSequenceEqualToTheCaseGivesEqualGroundAndThreePhaseCurrents) {
  auto c = solved_example();
  harness::TempDir dir;
  std::vector<std::vector<std::string>> rows(3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      rows[static_cast<std::size_t>(i - 1)].push_back(
          plat::format("%7.4f  %7.4f", c->Zbus(i, j).re, c->Zbus(i, j).im));
  // Its names in another letter case: the Z0 lines show them, the fault lines the case's.
  harness::write_file("zero.sss", dos(saved_case({"bus1", "bus3", "bus2"}, rows)));
  plat::CaptureScope cap("yabc");
  ASSERT_EQ(reduction::unbalanced(*c), FaultStep::Computed);
  EXPECT_TRUE(c->faults);
  for (int k = 1; k <= 3; ++k) {
    const reduction::FaultCurrents& f = c->fault[k];
    EXPECT_NEAR(f.ILG, f.I3, 2e-4 * f.I3);  // Z0 as saved, to four decimals
    EXPECT_NEAR(f.ILL, f.I3 * std::sqrt(3.0) / 2, 1e-6 * f.I3);
    EXPECT_NEAR(f.I3, c->Isc[k], 1e-6 * f.I3);
  }
  EXPECT_NE(cap.console().find(
                plat::format("\n       BUS1  3-phase  I= %8.4f KA,  L-L = %8.4f kA,  L-G = %8.4f kA\n",
                             c->fault[1].I3, c->fault[1].ILL, c->fault[1].ILG)),
            std::string::npos);
  EXPECT_NE(cap.console().find("\n Z0 bus3 = "), std::string::npos);
  EXPECT_EQ(cap.trace(), "Return from unbalanced\n");
}

TEST(Unbalanced, NoCurrentsWhenDeclinedMissingOrRefused) {
  auto c = solved_example();
  harness::TempDir dir;
  {
    plat::CaptureScope cap("n");
    EXPECT_EQ(reduction::unbalanced(*c), FaultStep::Declined);
  }
  {
    plat::CaptureScope cap("yk");
    EXPECT_EQ(reduction::unbalanced(*c), FaultStep::Refused);
    EXPECT_NE(cap.console().find("Zero sequence file missing: no unbalanced fault currents.\n\n Hit any key "
                                 "to save the case without fault currents."),
              std::string::npos);
  }
  harness::write_file("zero.sss", saved_case({"BUS1"}, diagonal({"1 1"})));
  {
    plat::CaptureScope cap("Yk");
    EXPECT_EQ(reduction::unbalanced(*c), FaultStep::Refused);
    EXPECT_EQ(cap.trace(), "No fault currents: zero.sss: holds 1 buses, the case has 3\n");
  }
  EXPECT_FALSE(c->faults);
}
