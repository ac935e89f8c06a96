// The power-flow engine on the built-in example, on hand-made cases of jumpers,
// regulated buses, transformers and phase shifters, and on a 14-bus case checked
// against the power-flow equations themselves.
#include "loadflow/calcflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <regex>
#include <string>
#include <vector>

#include "loadflow/calcflow_internal.h"
#include "platform/console.h"
#include "tests/harness/session.h"
#include "tests/loadflow/fixtures/engine/cases.h"

using engine_cases::example_network;
using loadflow::FlowEngine;
using loadflow::FlowOutcome;
using loadflow::FlowVariant;
using loadflow::NetworkCase;

namespace {

struct Solve {
  FlowOutcome outcome;
  std::string trace;   // standard output
  std::string output;  // output.sss, CR LF read as LF
};

Solve solve(NetworkCase& c, FlowVariant v) {
  plat::CaptureScope cap;
  FlowOutcome o = loadflow::calcflow(c, v);
  return {o, cap.trace(), harness::exists("output.sss") ? harness::read_text("output.sss") : ""};
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

constexpr FlowVariant kVariants[] = {FlowVariant::Regulated, FlowVariant::Polar};

}  // namespace

TEST(Calcflow, ExampleConvergesInPassThreeWithTheSameVoltagesInBothVariants) {
  harness::TempDir dir;
  NetworkCase rect = example_network(), polar = example_network();
  Solve r = solve(rect, FlowVariant::Regulated);
  Solve p = solve(polar, FlowVariant::Polar);
  for (const Solve* s : {&r, &p}) {
    ASSERT_EQ(s->outcome, FlowOutcome::Converged);
    EXPECT_EQ(count(s->trace, "Solution converged in  3 iterations.\n"), 1);
    EXPECT_EQ(count(s->trace, "Solution converged in"), 1);
  }
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(rect.VMAG[i], polar.VMAG[i], 1e-4) << i;
    EXPECT_NEAR(rect.VANG[i], polar.VANG[i], 1e-3) << i;
    EXPECT_GT(rect.VMAG[i], 1.0f);
  }
  // An independent Newton solution of the same network in double precision, solved to
  // 1e-12 p.u. (angles converted with the engine's 57.3 degrees per radian).
  const struct {
    double V, deg;
  } reference[] = {{1.029554, 1.28852}, {1.030545, 0.30929}, {1.034467, -0.01226},
                   {1.032075, 0.26971}, {1.034058, 0.0},     {1.030100, 1.33308}};
  for (const NetworkCase* c : {&rect, &polar}) {
    for (int i = 1; i <= 6; ++i) {
      EXPECT_NEAR(c->VMAG[i], reference[i - 1].V, 2e-5) << i;
      EXPECT_NEAR(c->VANG[i], reference[i - 1].deg, 1e-3) << i;
    }
    EXPECT_NEAR(c->PSLACK, -0.69516, 1e-4);
    EXPECT_NEAR(c->QSLACK, 0.14279, 1e-4);
    EXPECT_NEAR(c->PLOSS, 0.00764, 1e-4);
    EXPECT_NEAR(c->QLOSS, -0.11891, 1e-4);
  }
  EXPECT_EQ(rect.VANG[5], 0.0f);  // MAR138, the slack
  EXPECT_EQ(polar.VANG[5], 0.0f);
  EXPECT_NEAR(rect.VMAG[5], 142.7f / 138.0f, 1e-6);
  EXPECT_NEAR(rect.PSLACK, polar.PSLACK, 1e-4);
  EXPECT_NEAR(rect.QSLACK, polar.QSLACK, 1e-4);
}

namespace {

using cplx = std::complex<double>;

struct Model {
  std::vector<std::vector<cplx>> Y;
  std::vector<bool> regulated;
  std::vector<double> setpoint;
};

// The bus admittance matrix over input buses, built from the line data alone.
Model admittance_model(const NetworkCase& c, FlowVariant v) {
  const int n = c.NBUSES;
  Model M;
  M.Y.assign(static_cast<std::size_t>(n) + 1, std::vector<cplx>(static_cast<std::size_t>(n) + 1));
  M.regulated.assign(static_cast<std::size_t>(n) + 1, false);
  M.setpoint.assign(static_cast<std::size_t>(n) + 1, 0.0);
  if (v == FlowVariant::Regulated)
    for (int L = 1; L <= c.NLINES; ++L) {
      if (c.tcomp[L] > 0) M.regulated[size_t(c.MP1[L])] = true, M.setpoint[size_t(c.MP1[L])] = c.tcomp[L];
      if (c.tcomp[c.NLINES + L] > 0)
        M.regulated[size_t(c.MQ1[L])] = true, M.setpoint[size_t(c.MQ1[L])] = c.tcomp[c.NLINES + L];
    }
  auto Y = [&](int i, int k) -> cplx& { return M.Y[size_t(i)][size_t(k)]; };
  for (int L = 1; L <= c.NLINES; ++L) {
    // Each record's two-port from its own from bus p to its to bus q.
    const int p = c.MP1[L], q = c.MQ1[L];
    const double R = c.Rpu[L], X = c.Xpu[L] == 0 ? 1e-6 : c.Xpu[L], C = c.Ypu[L];
    const cplx y = 1.0 / cplx(R, X);
    switch (c.LINTYPE[L]) {
      case 1:
        Y(p, p) += y + cplx(0, C), Y(q, q) += y + cplx(0, C), Y(p, q) -= y, Y(q, p) -= y;
        break;
      case 2:  // tap C at p
        Y(p, p) += y / (C * C), Y(q, q) += y, Y(p, q) -= y / C, Y(q, p) -= y / C;
        break;
      case 0: {  // shift of C degrees at p
        const cplx shift = std::polar(1.0, double(loadflow::CommonData::pi) * C / 180.0);
        Y(p, p) += y, Y(q, q) += y, Y(p, q) -= y * shift, Y(q, p) -= y / shift;
        break;
      }
    }
  }
  return M;
}

// Checks a solved case against the power-flow equations: specified injections at every
// load bus, real power and voltage at every regulated bus, the slack's injection and the
// losses as returned, and line flows that add up to the injection of every bus. The
// engine stops within 7e-5 p.u. of every specified injection: 8e-5 holds that with the
// rounding of the stored voltages.
void expect_solution_satisfies_equations(const NetworkCase& c, FlowVariant v, double tol = 2e-4) {
  const int n = c.NBUSES;
  const Model M = admittance_model(c, v);
  std::vector<cplx> V(size_t(n) + 1), S(size_t(n) + 1), flows(size_t(n) + 1);
  for (int i = 1; i <= n; ++i) V[size_t(i)] = std::polar(double(c.VMAG[i]), c.VANG[i] / 57.3);
  double Ptotal = 0;
  for (int i = 1; i <= n; ++i) {
    cplx I = 0;
    for (int k = 1; k <= n; ++k) I += M.Y[size_t(i)][size_t(k)] * V[size_t(k)];
    S[size_t(i)] = V[size_t(i)] * std::conj(I);
    Ptotal += S[size_t(i)].real();
  }
  for (int L = 1; L <= c.NLINES; ++L) {
    flows[size_t(c.MP1[L])] += cplx(c.Pin[L], c.Qin[L]);
    flows[size_t(c.MQ1[L])] += cplx(c.Pout[L], c.Qout[L]);
  }
  for (int i = 1; i <= n; ++i) {
    const cplx Si = S[size_t(i)];
    if (i == c.Nslk) {
      EXPECT_NEAR(Si.real(), c.PSLACK, tol) << "slack " << i;
      EXPECT_NEAR(Si.imag(), c.QSLACK, tol) << "slack " << i;
    } else {
      EXPECT_NEAR(Si.real(), c.PBUS[i] / c.Sbase, tol) << "P at bus " << i;
      if (M.regulated[size_t(i)])
        EXPECT_NEAR(c.VMAG[i], M.setpoint[size_t(i)], tol) << "V at bus " << i;
      else
        EXPECT_NEAR(Si.imag(), c.QBUS[i] / c.Sbase, tol) << "Q at bus " << i;
    }
    EXPECT_NEAR(flows[size_t(i)].real(), Si.real(), tol) << "flows at bus " << i;
    EXPECT_NEAR(flows[size_t(i)].imag(), Si.imag(), tol) << "flows at bus " << i;
  }
  EXPECT_NEAR(c.PLOSS, Ptotal, tol);
}

}  // namespace

TEST(Calcflow, ExampleLossesAndLineFlowsBalance) {
  harness::TempDir dir;
  for (FlowVariant v : kVariants) {
    NetworkCase c = example_network();
    ASSERT_EQ(solve(c, v).outcome, FlowOutcome::Converged);
    // PLOSS is the slack's injection plus all the others.
    double others = 0;
    for (int i = 1; i <= 6; ++i)
      if (i != 5) others += c.PBUS[i] / c.Sbase;
    EXPECT_NEAR(c.PLOSS, c.PSLACK + others, 1e-5);
    EXPECT_GT(c.PLOSS, 0.0f);
    // Pin + Pout is the I^2 R loss of every line's series branch.
    for (int L = 1; L <= 7; ++L) {
      const cplx Vf = std::polar(double(c.VMAG[c.MP1[L]]), c.VANG[c.MP1[L]] / 57.3);
      const cplx Vt = std::polar(double(c.VMAG[c.MQ1[L]]), c.VANG[c.MQ1[L]] / 57.3);
      const double loss = std::norm((Vf - Vt) / cplx(c.Rpu[L], c.Xpu[L])) * c.Rpu[L];
      EXPECT_NEAR(c.Pin[L] + c.Pout[L], loss, 2e-5 + 1e-3 * loss) << "line " << L;
    }
    // Line 7, TA138 to MAR138, carries real power towards MAR138.
    EXPECT_GT(c.Pin[7], 0.0f);
    EXPECT_LT(c.Pout[7], 0.0f);
    EXPECT_GT(c.Pin[7] + c.Pout[7], 0.0f);
    EXPECT_LT(c.Pin[7] + c.Pout[7], 0.01f);
    expect_solution_satisfies_equations(c, v);
  }
}

TEST(Calcflow, FourteenBusCaseWithRegulatedBusesAndTapsSatisfiesTheEquations) {
  harness::TempDir dir;
  for (FlowVariant v : kVariants) {
    NetworkCase c = engine_cases::fourteen_bus_network();
    const NetworkCase before = c;
    Solve s = solve(c, v);
    ASSERT_EQ(s.outcome, FlowOutcome::Converged) << int(v);
    expect_solution_satisfies_equations(c, v);
    if (v == FlowVariant::Regulated) {
      EXPECT_EQ(count(s.trace, "regulated at V="), 3);
      EXPECT_NEAR(c.VMAG[3], 1.03f, 1e-4);
      EXPECT_NEAR(c.VMAG[6], 1.04f, 1e-4);
      EXPECT_NEAR(c.VMAG[10], 1.02f, 1e-4);
    }
    // Inputs stay as they were.
    for (int L = 1; L <= 2 * c.NLINES; ++L) EXPECT_EQ(c.tcomp[L], before.tcomp[L]);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(c.bussh[i], 0.0f);
    for (int i = 1; i <= c.NBUSES; ++i) EXPECT_EQ(c.PBUS[i], before.PBUS[i]);
  }
}

TEST(Calcflow, TransformerAndPhaseShifter) {
  harness::TempDir dir;
  // Slack 1; a transformer entered from bus 4 to bus 2 (tap at its from bus 4), a
  // 5-degree phase shifter 1-3 and lines closing the mesh.
  for (FlowVariant v : kVariants) {
    NetworkCase c = engine_cases::make_case({{0, 0}, {-30, -10}, {-40, -15}, {-25, -5}},
                                            {{1, 2, 1.0f, 5.0f, 2.0f},
                                             {4, 2, 0.5f, 8.0f, 0.95f, 2},
                                             {1, 3, 0.0f, 6.0f, 5.0f, 0},
                                             {3, 4, 1.5f, 6.0f, 1.5f},
                                             {2, 3, 2.0f, 9.0f, 1.0f}},
                                            1, 1.04f);
    FlowEngine E(c, v);
    {
      plat::CaptureScope cap;
      ASSERT_TRUE(loadflow::prepare_network(E));
    }
    // Numbered by first appearance (1, 2, 4, 3), the slack exchanged with the last:
    // the transformer runs from merged 3 (input bus 4, its tap) to merged 2, although
    // its from bus has the higher number.
    EXPECT_EQ((std::vector<int>{E.jumbus[1], E.jumbus[2], E.jumbus[3], E.jumbus[4]}),
              (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(E.NLOF[2], 3);
    EXPECT_EQ(E.NLOT[2], 2);
    Solve s = solve(c, v);
    ASSERT_EQ(s.outcome, FlowOutcome::Converged) << int(v);
    expect_solution_satisfies_equations(c, v);
    // The shifter carries power although it has no resistance: Pin + Pout is zero.
    EXPECT_GT(std::fabs(c.Pin[3]), 0.05f);
    EXPECT_NEAR(c.Pin[3] + c.Pout[3], 0.0f, 1e-5);
  }
}

namespace {

// G + jB of the engine's admittance matrix between merged buses i and k.
cplx engine_Y(const FlowEngine& E, int i, int k) {
  return {E.G(i, k), E.B(i, k)};
}

void expect_entry(const FlowEngine& E, int i, int k, cplx want) {
  EXPECT_NEAR(E.G(i, k), want.real(), 1e-4) << i << "," << k;
  EXPECT_NEAR(E.B(i, k), want.imag(), 1e-4) << i << "," << k;
}

}  // namespace

TEST(Calcflow, ElementTwoPortsMatchAMatrixFormedByHand) {
  // One element between two buses, R = 10%, X = 20%: y = 1/(0.1 + j0.2) = 2 - j4.
  // Transformer of tap 1.25 at its from bus: y/a^2 = 1.28 - j2.56 there, y at the to
  // bus, -y/a = -1.6 + j3.2 between. Shifter of 30 degrees at its from bus: y at both
  // ends, -y e^{j30} = -3.7321 + j2.4641 from the from bus to the to bus and
  // -y e^{-j30} = 0.2679 + j4.4641 back. Either orientation of the record, and
  // either end as the slack, puts the tap and the shift at the record's from bus.
  struct Element {
    const char* what;
    engine_cases::Line rec;
    cplx from_self, to_self, from_to, to_from;
  };
  const Element elements[] = {
      {"transformer 1-2", {1, 2, 10.0f, 20.0f, 1.25f, 2}, {1.28, -2.56}, {2, -4}, {-1.6, 3.2}, {-1.6, 3.2}},
      {"transformer 2-1", {2, 1, 10.0f, 20.0f, 1.25f, 2}, {1.28, -2.56}, {2, -4}, {-1.6, 3.2}, {-1.6, 3.2}},
      {"shifter 1-2", {1, 2, 10.0f, 20.0f, 30.0f, 0}, {2, -4}, {2, -4}, {-3.7321, 2.4641}, {0.2679, 4.4641}},
      {"shifter 2-1", {2, 1, 10.0f, 20.0f, 30.0f, 0}, {2, -4}, {2, -4}, {-3.7321, 2.4641}, {0.2679, 4.4641}},
  };
  for (const Element& el : elements)
    for (int slack : {1, 2})
      for (FlowVariant v : {FlowVariant::Regulated, FlowVariant::Polar, FlowVariant::Reiloss}) {
        SCOPED_TRACE(std::string(el.what) + ", slack " + std::to_string(slack));
        NetworkCase c = engine_cases::make_case({{0, 0}, {-10, -2}}, {el.rec}, slack, 1.0f);
        FlowEngine E(c, v);
        {
          plat::CaptureScope cap;
          ASSERT_TRUE(loadflow::prepare_network(E));
        }
        const int f = E.jumbus[el.rec.from], t = E.jumbus[el.rec.to];
        expect_entry(E, f, f, el.from_self);
        expect_entry(E, t, t, el.to_self);
        expect_entry(E, f, t, el.from_to);
        expect_entry(E, t, f, el.to_from);
        // A transformer in parallel adds its own terms.
        NetworkCase twin = engine_cases::make_case({{0, 0}, {-10, -2}}, {el.rec, el.rec}, slack, 1.0f);
        FlowEngine T(twin, v);
        {
          plat::CaptureScope cap;
          ASSERT_TRUE(loadflow::prepare_network(T));
        }
        for (int i : {1, 2})
          for (int k : {1, 2}) {
            const cplx one = engine_Y(E, i, k), two = engine_Y(T, i, k);
            EXPECT_NEAR(two.real(), 2 * one.real(), 1e-4) << i << "," << k;
            EXPECT_NEAR(two.imag(), 2 * one.imag(), 1e-4) << i << "," << k;
          }
      }
}

namespace {

// Every result of two solutions of one network, line by line and bus by bus.
void expect_same_solution(const NetworkCase& a, const NetworkCase& b, const std::vector<int>& line_of_b,
                          double tol) {
  for (int i = 1; i <= a.NBUSES; ++i) {
    EXPECT_NEAR(a.VMAG[i], b.VMAG[i], tol) << "bus " << i;
    EXPECT_NEAR(a.VANG[i], b.VANG[i], 57.3 * tol) << "bus " << i;
  }
  for (int L = 1; L <= a.NLINES; ++L) {
    const int M = line_of_b[size_t(L - 1)];
    EXPECT_NEAR(a.Pin[L], b.Pin[M], tol) << "line " << L;
    EXPECT_NEAR(a.Qin[L], b.Qin[M], tol) << "line " << L;
    EXPECT_NEAR(a.Pout[L], b.Pout[M], tol) << "line " << L;
    EXPECT_NEAR(a.Qout[L], b.Qout[M], tol) << "line " << L;
  }
  EXPECT_NEAR(a.PSLACK, b.PSLACK, tol);
  EXPECT_NEAR(a.QSLACK, b.QSLACK, tol);
  EXPECT_NEAR(a.PLOSS, b.PLOSS, tol);
  EXPECT_NEAR(a.QLOSS, b.QLOSS, tol);
}

// The example network with its lines changed as given (index into its seven records).
NetworkCase example_with(const std::vector<std::pair<int, engine_cases::Line>>& changes, bool reversed) {
  std::vector<engine_cases::Line> lines = {{1, 2, 1.39f, 4.159f, 2.132f}, {3, 4, 0.181f, 1.318f, 0.9f},
                                           {5, 3, 0.174f, 1.27f, 7.12f},  {4, 2, 0.435f, 1.154f, 0.66f},
                                           {6, 4, 0.59f, 3.04f, 1.6f},    {6, 1, 0.2f, 0.13f, 0.1f},
                                           {6, 5, 0.46f, 3.35f, 2.256f}};
  for (const auto& [L, rec] : changes) lines[size_t(L - 1)] = rec;
  if (reversed) std::reverse(lines.begin(), lines.end());
  return engine_cases::make_case(
      {{0, 0}, {-37.3f, 0.1f}, {-37.9f, 23.12f}, {-25.62f, 7.92f}, {-7.6f, 5.7f}, {171.1f, -57.31f}}, lines,
      5, 142.7f / 138.0f);
}

// Line 3 (MAR138-TB138) a transformer of tap 1.05, line 4 (CP138-LNL138) one of tap
// 0.95, line 5 (TA138-CP138) a shifter of 4 degrees, all with their resistance.
std::vector<std::pair<int, engine_cases::Line>> taps_and_shift() {
  return {{3, {5, 3, 0.174f, 1.27f, 1.05f, 2}},
          {4, {4, 2, 0.435f, 1.154f, 0.95f, 2}},
          {5, {6, 4, 0.59f, 3.04f, 4.0f, 0}}};
}

}  // namespace

TEST(Calcflow, NeutralTransformerAndShifterSolveAsTheLineWithoutCharging) {
  harness::TempDir dir;
  // Line 2 (R 0.181%, X 1.318%) as a transformer of tap 1 and as a shifter of 0
  // degrees: both are that line without its charging, whichever way they are entered.
  const std::vector<int> same = {1, 2, 3, 4, 5, 6, 7};
  for (FlowVariant v : kVariants) {
    NetworkCase line = example_with({{2, {3, 4, 0.181f, 1.318f, 0.0f}}}, false);
    ASSERT_EQ(solve(line, v).outcome, FlowOutcome::Converged);
    for (const engine_cases::Line rec : {engine_cases::Line{3, 4, 0.181f, 1.318f, 1.0f, 2},
                                         engine_cases::Line{3, 4, 0.181f, 1.318f, 0.0f, 0}}) {
      SCOPED_TRACE("type " + std::to_string(rec.type) + ", variant " + std::to_string(int(v)));
      NetworkCase c = example_with({{2, rec}}, false);
      ASSERT_EQ(solve(c, v).outcome, FlowOutcome::Converged);
      expect_same_solution(line, c, same, 2e-6);
      expect_solution_satisfies_equations(c, v, 8e-5);
      // The element has a real loss of its own.
      EXPECT_GT(c.Pin[2] + c.Pout[2], 1e-6);
    }
  }
}

TEST(Calcflow, TapsAndShiftsFollowTheirRecordsWhateverTheOrderOfTheLines) {
  harness::TempDir dir;
  // The taps and the shift of taps_and_shift(): the records in reverse order number the
  // buses otherwise, and the network is the same.
  const auto changes = taps_and_shift();
  const std::vector<int> reversed_line = {7, 6, 5, 4, 3, 2, 1};
  for (FlowVariant v : kVariants) {
    SCOPED_TRACE(int(v));
    NetworkCase forward = example_with(changes, false), backward = example_with(changes, true);
    ASSERT_EQ(solve(forward, v).outcome, FlowOutcome::Converged);
    ASSERT_EQ(solve(backward, v).outcome, FlowOutcome::Converged);
    expect_solution_satisfies_equations(forward, v, 8e-5);
    expect_solution_satisfies_equations(backward, v, 8e-5);
    expect_same_solution(forward, backward, reversed_line, 1e-4);
    // The taps act: LNL138 is not at the example's 1.0305 p.u.
    EXPECT_GT(std::fabs(forward.VMAG[2] - 1.030545), 2e-3);
    // The resistive transformers lose real power.
    EXPECT_GT(forward.Pin[3] + forward.Pout[3], 1e-5);
    EXPECT_GT(forward.Pin[4] + forward.Pout[4], 1e-5);
  }
  // The two engines solve the same network.
  NetworkCase rect = example_with(changes, false), polar = example_with(changes, false);
  ASSERT_EQ(solve(rect, FlowVariant::Regulated).outcome, FlowOutcome::Converged);
  ASSERT_EQ(solve(polar, FlowVariant::Polar).outcome, FlowOutcome::Converged);
  expect_same_solution(rect, polar, {1, 2, 3, 4, 5, 6, 7}, 1e-4);
}

TEST(Calcflow, ParallelElementsKeepTheirOwnFlows) {
  harness::TempDir dir;
  for (FlowVariant v : kVariants) {
    // A double circuit 1-2 carries what one line of half the impedance and twice the
    // charging carries, split evenly; each circuit's flows are its own.
    NetworkCase twin = engine_cases::make_case(
        {{0, 0}, {-60, -20}, {-10, -5}},
        {{1, 2, 2.0f, 8.0f, 4.0f}, {1, 2, 2.0f, 8.0f, 4.0f}, {2, 3, 1.0f, 4.0f, 1.0f}}, 1, 1.04f);
    NetworkCase single = engine_cases::make_case(
        {{0, 0}, {-60, -20}, {-10, -5}}, {{1, 2, 1.0f, 4.0f, 8.0f}, {2, 3, 1.0f, 4.0f, 1.0f}}, 1, 1.04f);
    ASSERT_EQ(solve(twin, v).outcome, FlowOutcome::Converged);
    ASSERT_EQ(solve(single, v).outcome, FlowOutcome::Converged);
    expect_solution_satisfies_equations(twin, v);
    EXPECT_NEAR(twin.VMAG[2], single.VMAG[2], 1e-5);
    EXPECT_NEAR(twin.Qin[1], twin.Qin[2], 1e-6);
    EXPECT_NEAR(twin.Pin[1] + twin.Pin[2], single.Pin[1], 1e-5);
    EXPECT_NEAR(twin.Qin[1] + twin.Qin[2], single.Qin[1], 1e-5);
    EXPECT_NEAR(twin.Qout[1] + twin.Qout[2], single.Qout[1], 1e-5);

    // A phase shifter beside a line: the same solution whichever of the two comes first.
    const engine_cases::Line shifter{1, 2, 0.0f, 10.0f, 4.0f, 0}, beside{1, 2, 1.0f, 6.0f, 2.0f};
    NetworkCase a = engine_cases::make_case({{0, 0}, {-40, -10}}, {shifter, beside}, 1, 1.02f);
    NetworkCase b = engine_cases::make_case({{0, 0}, {-40, -10}}, {beside, shifter}, 1, 1.02f);
    ASSERT_EQ(solve(a, v).outcome, FlowOutcome::Converged);
    ASSERT_EQ(solve(b, v).outcome, FlowOutcome::Converged);
    expect_solution_satisfies_equations(a, v);
    expect_solution_satisfies_equations(b, v);
    EXPECT_NEAR(a.VMAG[2], b.VMAG[2], 1e-5);
    EXPECT_NEAR(a.VANG[2], b.VANG[2], 1e-4);
    EXPECT_NEAR(a.Pin[1], b.Pin[2], 1e-5);
    EXPECT_NEAR(a.Qin[2], b.Qin[1], 1e-5);
  }
}

namespace {

std::vector<int> jumbus_of(const FlowEngine& E) {
  std::vector<int> j;
  for (int i = 1; i <= E.NBIN; ++i) j.push_back(E.jumbus[i]);
  return j;
}

// A line of 1% R and 5% X; R = X = 0 makes a jumper.
engine_cases::Line line(int f, int t) {
  return {f, t, 1.0f, 5.0f, 1.0f};
}
engine_cases::Line jumper(int f, int t) {
  return {f, t, 0.0f, 0.0f, 0.0f};
}

}  // namespace

TEST(Calcflow, ExampleNumberingPutsTheSlackLast) {
  NetworkCase c = example_network();
  FlowEngine E(c, FlowVariant::Regulated);
  plat::CaptureScope cap;
  ASSERT_TRUE(loadflow::prepare_network(E));
  EXPECT_EQ(jumbus_of(E), (std::vector<int>{1, 2, 3, 4, 6, 5}));
  EXPECT_EQ(E.NumBuses, 6);
  EXPECT_EQ(E.NumLines, 7);
  EXPECT_EQ(E.SLKORIG, 5);
  EXPECT_EQ(E.NREG, 1);
  EXPECT_EQ(E.KMRG[6], 2);
}

TEST(Calcflow, JumpersMergeTheirEndBuses) {
  harness::TempDir dir;
  // Lines 1-2, 3-4, 5-6 number the buses 1..6; a jumper 2-5 turns 5 into 2 and lowers
  // 6 to 5; the same jumper again changes nothing; a jumper from new bus 7 to bus 3
  // gives 7 the number 3.
  NetworkCase c = engine_cases::make_case(
      std::vector<engine_cases::Bus>(7, {-1, -0.5f}),
      {line(1, 2), line(3, 4), line(5, 6), jumper(2, 5), jumper(2, 5), jumper(7, 3), line(6, 3)}, 4, 1.0f);
  c.PRINT = 11;
  Solve s = solve(c, FlowVariant::Polar);
  EXPECT_NE(s.output.find("\n  jumbus -a \n   1   2   3   4   2   5   3\n"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("switch slack jumbus[NBIN] =   5\n"), std::string::npos);
  // After the merging the trace at level > 1 shows the table line by line.
  EXPECT_NE(
      s.trace.find(
          "L, LNF[L],LNT[L]   4   2   5 \n  jumbus in L, LNF,LNT   2   2 \n\n   1   2   3   4   2   5   0\n"),
      std::string::npos);

  FlowEngine E(c, FlowVariant::Polar);
  {
    plat::CaptureScope cap;
    ASSERT_TRUE(loadflow::prepare_network(E));
  }
  EXPECT_EQ(jumbus_of(E), (std::vector<int>{1, 2, 3, 5, 2, 4, 3}));  // slack 4 exchanged with 5
  EXPECT_EQ(E.NumBuses, 5);
  EXPECT_EQ(E.NumLines, 4);
  EXPECT_EQ(E.entry_of_line[4], 0);
  EXPECT_EQ(E.entry_of_line[7], 4);
  // The merged bus 2 carries the loads of input buses 2 and 5.
  EXPECT_NEAR(E.PMRG[2], -0.02f, 1e-7);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  // Merged buses share one voltage; the jumper's flows are not written.
  EXPECT_EQ(c.VMAG[2], c.VMAG[5]);
  EXPECT_EQ(c.VMAG[3], c.VMAG[7]);
  EXPECT_EQ(c.Pin[4], 0.0f);
}

TEST(Calcflow, JumperFromALoadBusCarriesItsLoadCurrent) {
  harness::TempDir dir;
  // Bus 3 hangs on bus 2 by a jumper only: the jumper carries bus 3's load current.
  NetworkCase c =
      engine_cases::make_case({{0, 0}, {-10, -2}, {-20, -5}}, {line(1, 2), jumper(3, 2)}, 1, 1.0f);
  c.PRINT = 1;
  Solve s = solve(c, FlowVariant::Regulated);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  const cplx V = std::polar(double(c.VMAG[3]), c.VANG[3] / 57.3);
  const cplx I = std::conj(cplx(-0.2, -0.05) / V);
  const double amps = 1000 * std::abs(I) * (I.real() < 0 ? -1 : 1);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s.output, m, std::regex("\n +2 +(-?[0-9.]+) +(-?[0-9.]+) ")));
  EXPECT_NEAR(std::stod(m[1]), amps, 0.01);
  EXPECT_LT(amps, 0);
}

TEST(Calcflow, SlackNumberBeyondTheMergedBusesIsRefusedWithTheErrorLines) {
  harness::TempDir dir;
  // Three buses joined by two jumpers and a fourth bus: two merged buses, slack 3.
  NetworkCase c = engine_cases::make_case(std::vector<engine_cases::Bus>(4, {-1, 0}),
                                          {jumper(1, 2), jumper(2, 3), line(3, 4)}, 3, 1.0f);
  c.VMAG[1] = 7.0f;
  c.Pin[3] = 9.0f;
  Solve s = solve(c, FlowVariant::Regulated);
  EXPECT_EQ(s.outcome, FlowOutcome::SlackTooHigh);
  EXPECT_NE(s.trace.find("ERROR--Selection of slack bus is too high number due to jumpers.\n"),
            std::string::npos);
  EXPECT_EQ(s.output, "ERROR--Selection of slack bus no. too high due to jumpers.\n");
  EXPECT_EQ(c.VMAG[1], 7.0f);
  EXPECT_EQ(c.Pin[3], 9.0f);
}

TEST(Calcflow, RegulatedBusesAreNumberedJustBeforeTheSlack) {
  harness::TempDir dir;
  // Six buses on a ring, regulated 2 and 4, slack 6: 1, 3, 5 become 1, 2, 3; 4 becomes
  // 4 and 2 becomes 5.
  std::vector<engine_cases::Line> ring{line(1, 2), line(2, 3), line(3, 4),
                                       line(4, 5), line(5, 6), line(6, 1)};
  ring[0].reg_to = 1.02f;
  ring[2].reg_to = 1.01f;
  NetworkCase c =
      engine_cases::make_case({{-10, -3}, {20, 0}, {-15, -4}, {10, 0}, {-12, -6}, {0, 0}}, ring, 6, 1.03f);
  FlowEngine E(c, FlowVariant::Regulated);
  {
    plat::CaptureScope cap;
    ASSERT_TRUE(loadflow::prepare_network(E));
    EXPECT_NE(cap.trace().find("Bus  2 regulated at V= 1.02000\nBINTYPE =  3 BVIN = 1.02000\n"),
              std::string::npos);
    EXPECT_NE(cap.trace().find("\n Slack bus =  6 V=     1.030 Reg busses =  3"), std::string::npos);
  }
  EXPECT_EQ(E.NREG, 3);
  EXPECT_EQ(jumbus_of(E), (std::vector<int>{1, 5, 2, 4, 3, 6}));
  EXPECT_EQ(E.KMRG[5], 3);
  EXPECT_EQ(E.KMRG[4], 3);
  EXPECT_EQ(E.VMRG[5], 1.02f);
  EXPECT_EQ(E.VMRG[4], 1.01f);

  // A regulated bus's voltage row holds 2e and 2f alone; its DELQ is the squared-voltage
  // error whatever reactive power it carries.
  loadflow::rectangular_start(E);
  E.e[5] = 1.01f, E.f[5] = -0.03f;
  E.EC[5] = std::hypot(E.e[5], E.f[5]);
  E.THETA[5] = std::atan(E.f[5] / E.e[5]);
  loadflow::build_rectangular_jacobian(E);
  const int n = 6;
  for (int col = 1; col <= 2 * (n - 1); ++col) {
    const float want = col == 5 ? 2 * 1.01f : col == 5 + n - 1 ? 2 * -0.03f : 0.0f;
    EXPECT_FLOAT_EQ(E.Jacobian(5 + n - 1, col), want) << col;
  }
  {
    plat::CaptureScope cap;
    loadflow::power_mismatch(E, false);
    loadflow::reactive_mismatch(E);
    loadflow::trace_reactive_mismatch(E, false);
    EXPECT_NE(cap.trace().find("Set voltage-control bus e,f,Delq= 1.01000  -0.03000  0.01940\n"),
              std::string::npos)
        << cap.trace();
  }
  EXPECT_NEAR(E.DELQ[5], 1.02 * 1.02 - 1.01 * 1.01 - 0.03 * 0.03, 1e-6);

  Solve s = solve(c, FlowVariant::Regulated);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  expect_solution_satisfies_equations(c, FlowVariant::Regulated);
}

TEST(Calcflow, RegulatedMarkerOnTheSlackIsOverridden) {
  harness::TempDir dir;
  std::vector<engine_cases::Line> lines{line(1, 2), line(2, 3)};
  lines[1].reg_to = 1.1f;  // bus 3, the slack
  NetworkCase c = engine_cases::make_case({{-10, -3}, {-5, -1}, {0, 0}}, lines, 3, 1.02f);
  FlowEngine E(c, FlowVariant::Regulated);
  {
    plat::CaptureScope cap;
    ASSERT_TRUE(loadflow::prepare_network(E));
  }
  EXPECT_EQ(E.NREG, 1);
  EXPECT_EQ(E.BINTYPE[3], 2);
  EXPECT_EQ(E.BVIN[3], 1.02f);
  ASSERT_EQ(solve(c, FlowVariant::Regulated).outcome, FlowOutcome::Converged);
  EXPECT_NEAR(c.VMAG[3], 1.02f, 1e-6);
}

TEST(Calcflow, ZeroReactanceOfALineWithResistanceIsReplaced) {
  NetworkCase c = engine_cases::make_case({{0, 0}, {-5, -1}, {-5, -1}},
                                          {{1, 2, 1.0f, 0.0f, 0.0f}, {2, 3, 0.0f, 5.0f, 0.0f}}, 1, 1.0f);
  FlowEngine E(c, FlowVariant::Polar);
  plat::CaptureScope cap;
  ASSERT_TRUE(loadflow::prepare_network(E));
  EXPECT_EQ(E.NumLines, 2);
  EXPECT_EQ(E.XNJ[1], 1.0e-6f);
  EXPECT_EQ(E.XNJ[2], 0.05f);
}

namespace {

// Prepares the example and moves it off the flat start, so that every Jacobian entry
// is exercised.
std::unique_ptr<FlowEngine> prepared_example(NetworkCase& c, FlowVariant v) {
  auto E = std::make_unique<FlowEngine>(c, v);
  plat::CaptureScope cap;
  EXPECT_TRUE(loadflow::prepare_network(*E));
  for (int i = 1; i <= E->NumBuses; ++i) {
    E->EC[i] = c.V_REF * (1.0f - 0.01f * static_cast<float>(i % 3));
    E->THETA[i] = i == E->NumBuses ? 0.0f : 0.02f * static_cast<float>(i) - 0.05f;
    E->e[i] = E->EC[i] * std::cos(E->THETA[i]);
    E->f[i] = E->EC[i] * std::sin(E->THETA[i]);
  }
  return E;
}

// Computed injections (specified minus mismatch), rows ordered as the Jacobian's.
std::vector<double> computed(FlowEngine& E) {
  plat::CaptureScope cap;
  loadflow::power_mismatch(E, false);
  loadflow::reactive_mismatch(E);
  const int n = E.NumBuses;
  std::vector<double> y(size_t(2 * (n - 1)) + 1);
  for (int i = 1; i < n; ++i) {
    y[size_t(i)] = double(E.PMRG[i]) - E.DELP[i];
    y[size_t(i + n - 1)] = E.KMRG[i] == 3 ? -double(E.DELQ[i]) : double(E.QMRG[i]) - E.DELQ[i];
  }
  return y;
}

}  // namespace

TEST(Calcflow, JacobiansMatchFiniteDifferencesOfTheMismatches) {
  // The example, and the example with resistive taps and a shift (whose two-ports have a
  // conductance to ground and, the shifter, no symmetry).
  for (FlowVariant v : kVariants)
    for (NetworkCase c : {example_network(), example_with(taps_and_shift(), false)}) {
      auto E = prepared_example(c, v);
      const int n = E->NumBuses, m = 2 * (n - 1);
      if (v == FlowVariant::Regulated) {
        loadflow::build_rectangular_jacobian(*E);
      } else {
        loadflow::build_polar_jacobian(*E);
      }
      const loadflow::RealMatrix J = E->Jacobian;
      const float h = 1e-3f;
      for (int col = 1; col <= m; ++col) {
        const int bus = col < n ? col : col - n + 1;
        const bool second = col >= n;  // f or EC
        auto set = [&](float delta) {
          FlowEngine& S = *E;
          if (v == FlowVariant::Regulated) {
            (second ? S.f[bus] : S.e[bus]) += delta;
            S.EC[bus] = std::hypot(S.e[bus], S.f[bus]);
            S.THETA[bus] = std::atan2(S.f[bus], S.e[bus]);
          } else {
            (second ? S.EC[bus] : S.THETA[bus]) += delta;
          }
        };
        set(h);
        const std::vector<double> up = computed(*E);
        set(-2 * h);
        const std::vector<double> down = computed(*E);
        set(h);
        for (int row = 1; row <= m; ++row) {
          const double fd = (up[size_t(row)] - down[size_t(row)]) / (2 * h);
          EXPECT_NEAR(J(row, col), fd, 2e-3 * (1 + std::fabs(fd)))
              << int(v) << " row " << row << " col " << col;
        }
      }
    }
}

TEST(Calcflow, CasesThatWouldDivideByZeroOrIndexOutsideAreRefusedWithNothingWritten) {
  harness::TempDir dir;
  struct Case {
    const char* what;
    void (*spoil)(NetworkCase&);
  } cases[] = {
      {"tap ratio 0", [](NetworkCase& c) { c.LINTYPE[2] = 2, c.Ypu[2] = 0; }},
      {"slack voltage 0", [](NetworkCase& c) { c.V_REF = 0; }},
      {"base power 0", [](NetworkCase& c) { c.Sbase = 0; }},
      {"slack number 0", [](NetworkCase& c) { c.Nslk = 0; }},
      {"bus number beyond the buses", [](NetworkCase& c) { c.MQ1[7] = 7; }},
      {"unknown line type", [](NetworkCase& c) { c.LINTYPE[3] = 5; }},
      {"no buses", [](NetworkCase& c) { c.NBUSES = 0; }},
  };
  for (const Case& k : cases) {
    for (FlowVariant v : kVariants) {
      NetworkCase c = example_network();
      k.spoil(c);
      c.VMAG[1] = 3.0f, c.Pin[1] = 4.0f, c.PLOSS = 5.0f;
      EXPECT_FALSE(loadflow::calcflow_refusal(c, v).empty()) << k.what;
      Solve s = solve(c, v);
      EXPECT_EQ(s.outcome, FlowOutcome::Refused) << k.what;
      EXPECT_EQ(s.trace, "") << k.what;
      EXPECT_FALSE(harness::exists("output.sss")) << k.what;
      EXPECT_EQ(c.VMAG[1], 3.0f);
      EXPECT_EQ(c.Pin[1], 4.0f);
      EXPECT_EQ(c.PLOSS, 5.0f);
    }
  }
  // A tap of 0 on a jumper is never used and does not stop the solve.
  NetworkCase c = example_network();
  c.Rpu[2] = c.Xpu[2] = 0, c.LINTYPE[2] = 2, c.Ypu[2] = 0;
  for (FlowVariant v : kVariants) EXPECT_EQ(loadflow::calcflow_refusal(c, v), "");
}

TEST(Calcflow, NoConvergenceWritesNoResults) {
  harness::TempDir dir;
  for (FlowVariant v : kVariants) {
    NetworkCase c = example_network();
    c.PBUS[2] = -5000e6f;  // far beyond what line 1 and 4 can carry
    c.VMAG[2] = 3.0f, c.VANG[2] = 4.0f, c.Pin[1] = 5.0f, c.PSLACK = 6.0f;
    Solve s = solve(c, v);
    EXPECT_EQ(s.outcome, FlowOutcome::NoConvergence);
    EXPECT_EQ(c.VMAG[2], 3.0f);
    EXPECT_EQ(c.VANG[2], 4.0f);
    EXPECT_EQ(c.Pin[1], 5.0f);
    EXPECT_EQ(c.PSLACK, 6.0f);
    EXPECT_EQ(count(s.trace, "Solution converged"), 0);
    ASSERT_GE(s.output.size(), 16u);
    EXPECT_EQ(s.output.substr(s.output.size() - 16), " NO CONVERGENCE\n");
    if (v == FlowVariant::Regulated) {
      EXPECT_EQ(count(s.output, "\n  No convergence in power flow."), 4);  // passes 11 to 14
      EXPECT_EQ(count(s.trace, "Jacobian,1st iteration"), 1);
    } else {
      EXPECT_EQ(count(s.output, "No convergence in power flow."), 0);
      EXPECT_EQ(count(s.trace, "Jacobian\n"), 10);
    }
  }
}

TEST(Calcflow, ZeroPivotStopsThePassesWithoutResults) {
  harness::TempDir dir;
  // At the flat start bus 1's angle row is sum V V B, and B of the line to the slack
  // cancels that of a 180-degree shifter to bus 3: the first pivot is exactly 0.
  NetworkCase c = engine_cases::make_case(
      {{-1, 0}, {0, 0}, {-1, 0}}, {{1, 2, 0.0f, 10.0f, 0.0f}, {1, 3, 0.0f, 10.0f, 180.0f, 0}}, 2, 1.0f);
  c.VMAG[1] = 3.0f;
  Solve s = solve(c, FlowVariant::Polar);
  EXPECT_EQ(s.outcome, FlowOutcome::NoConvergence);
  EXPECT_NE(s.trace.find("zero on diag   1"), std::string::npos);
  EXPECT_EQ(count(s.trace, "Jacobian\n"), 1);  // no second pass on an undefined matrix
  EXPECT_EQ(c.VMAG[1], 3.0f);
  EXPECT_NE(s.output.find(" NO CONVERGENCE\n"), std::string::npos);
}

namespace {

bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern));
}

const std::string kNum3 = " +-?[0-9]+\\.[0-9]{3}";

}  // namespace

TEST(Calcflow, OutputFileAtTheUsualLevelHoldsTheFinalBlocks) {
  harness::TempDir dir;
  NetworkCase c = example_network();
  Solve s = solve(c, FlowVariant::Regulated);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  std::string p_line, q_line;
  for (int i = 1; i <= 6; ++i) {
    p_line += plat::format(" %12.3f", i == 5 ? c.PSLACK : c.PBUS[i] / c.Sbase);
    q_line += plat::format(" %12.3f", i == 5 ? c.QSLACK : c.QBUS[i] / c.Sbase);
  }
  std::string volts;
  for (int i = 1; i <= 6; ++i) volts += plat::format("%10.8f  ", c.VMAG[i]);
  const std::string want = "^\n\n\n\n\n\n Final voltages, Buses 1..NBIN \n" + volts +
                           "\n Final Phase Angles, Buses 1..NBIN, \\(deg\\) \n( *-?[0-9]+\\.[0-9]{8}  ){6}"
                           "\n   Calculated current into and out of the lines \\(amps\\)"
                           "\nLine   Amps in      Amps out of line(\n +[1-7]" +
                           kNum3 + kNum3 +
                           " ){7}"
                           "\n P Injections. p.u. \n" +
                           p_line + "\n\n Q Injections. p.u. \n" + q_line +
                           "\n\n  Network Real Losses \\(p.u.\\) = " + plat::format("%12.3f", c.PLOSS) +
                           "\n  Network Reactive Loss \\(p.u.\\)= " + plat::format("%12.3f", c.QLOSS) + "$";
  EXPECT_TRUE(matches(s.output, want)) << s.output;
  // Standard output at the usual level.
  EXPECT_NE(s.trace.find("\n Buses into power flow =  6 Source =          1\n Lines into power flow =  7\n"),
            std::string::npos);
  EXPECT_EQ(count(s.trace, "BINTYPE =  1 BVIN = 1.03406\n"), 6);
  EXPECT_EQ(count(s.trace, " R,X,C = "), 7 + 14);  // each element, then each line end
  EXPECT_EQ(count(s.trace, "G,B,Y  "), 14);
  EXPECT_EQ(count(s.trace, " L1_Pow  = "), 7);
  EXPECT_EQ(count(s.trace, "Bus  1 pN = 0.00000\n"), 1);
  EXPECT_EQ(count(s.trace, "\n Calculated voltages \n"), 2);  // after passes 1 and 2
  EXPECT_EQ(count(s.trace, "   IJ="), 100);
  EXPECT_NE(s.trace.find(" Inverse of the Jacobian\n"), std::string::npos);
  EXPECT_NE(s.trace.find(plat::format("  Voltage 5 =   1.0341 angle = 0.000000\n")), std::string::npos);
  EXPECT_EQ(count(s.trace, " Enter inverse"), 0);
}

TEST(Calcflow, PolarOutputAtTheUsualLevel) {
  harness::TempDir dir;
  NetworkCase c = example_network();
  Solve s = solve(c, FlowVariant::Polar);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  EXPECT_TRUE(matches(s.output,
                      "^ Final voltages, Buses 1..NBIN \n( *[0-9]\\.[0-9]{8}  ){6}"
                      "\n Final Phase Angles, Buses 1..NBIN, \\(deg\\) \n( *-?[0-9]+\\.[0-9]{8}   ){6}"
                      "\n   Calculated current into and out of the lines \\(amps\\)"
                      "\nLine     Amps in         Amps other end(\n +[1-7]" +
                          kNum3 + kNum3 +
                          " ){7}"
                          "\n Injections. p.u. Buses 1..NBIN \n(" +
                          kNum3 +
                          "){6}\n"
                          "\n  Network Real Losses \\(p.u.\\) =" +
                          kNum3 + "\n  Network Reactive Loss \\(p.u.\\)=" + kNum3 + "$"))
      << s.output;
  EXPECT_EQ(count(s.trace, "BINTYPE"), 0);
  EXPECT_NE(s.trace.find("EC  1 =   1.034\nEC  2 =   1.034\n"), std::string::npos);
  EXPECT_NE(s.trace.find("BM Matrix\n"), std::string::npos);
  EXPECT_EQ(count(s.trace, "Jacobian\n"), 3);
  EXPECT_EQ(count(s.trace, " Bus =  "), 15);  // five buses in each of three passes
  EXPECT_EQ(count(s.trace, " RESIS,REACT = "), 7);
  EXPECT_EQ(count(s.trace, "Bus   6 R,X,C = "), 3);  // TA138 has three lines
  EXPECT_EQ(count(s.trace, " Slack bus Reactive(p.u.)nnn = "), 1);
  EXPECT_EQ(count(s.trace, "Calculated voltages"), 0);  // needs level > 1 here
}

TEST(Calcflow, DebugLevelsGateTheTraces) {
  harness::TempDir dir;
  {
    NetworkCase c = example_network();
    c.PRINT = 0;
    Solve s = solve(c, FlowVariant::Regulated);
    ASSERT_EQ(s.outcome, FlowOutcome::Converged);
    EXPECT_EQ(s.output, "\n\n\n\n\n\n");
    EXPECT_EQ(count(s.trace, "Buses into power flow"), 0);
    EXPECT_EQ(count(s.trace, " R,X,C"), 0);
    EXPECT_EQ(count(s.trace, "G,B,Y  "), 14);
    EXPECT_EQ(count(s.trace, "Solution converged in  3 iterations.\n"), 1);
    EXPECT_EQ(count(s.trace, "  Voltage"), 6);
  }
  {
    NetworkCase c = example_network();
    c.PRINT = 2;
    Solve s = solve(c, FlowVariant::Regulated);
    EXPECT_NE(s.output.find("\n  Slack bus Power  (p.u.) =" + plat::format("%10.3f ", c.PSLACK)),
              std::string::npos);
    EXPECT_NE(s.output.find(plat::format(" Real Losses(Watts) = %10.4f\n Reactive Losses(Vars) = %10.4f\n",
                                         c.PLOSS, c.QLOSS)),
              std::string::npos);
    EXPECT_EQ(count(s.trace, " Enter inverse, K = 10\n Leave Invert\n"), 3);
    EXPECT_EQ(count(s.trace, " ICNVGP,ICNVGQ "), 3);
    EXPECT_NE(s.trace.find("\n ITR =  3"), std::string::npos);
  }
  {
    NetworkCase c = example_network();
    c.PRINT = 11;
    Solve s = solve(c, FlowVariant::Regulated);
    EXPECT_EQ(
        s.output.rfind(
            "\n Nslk =  5\n\n Buses into power flow =  6\n Lines into power flow =  7\n real power array a "
            "        0.0000  -37.3000",
            0),
        0u);
    EXPECT_NE(s.output.find(" Transmission Lines \n No.       R           X           Y \n"
                            "  1     0.013900     0.041590     0.010660  1  2\n"),
              std::string::npos);
    EXPECT_NE(s.output.find("switch slack jumbus[NBIN] =   6\n"), std::string::npos);
    EXPECT_NE(s.output.find("\n 1,NumBuses =  6, NBIN =  6   NumLines =  7 \n"), std::string::npos);
    EXPECT_NE(s.output.find("\n 4,NumBuses =  6, NBIN =  6   EC \n"), std::string::npos);
    EXPECT_EQ(count(s.output, "\n  Enter the ITR loop ITR = "), 3);
    EXPECT_NE(s.trace.find("\n jumbus -b \n   1   2   3   4   6   5\n"), std::string::npos);
    EXPECT_NE(s.trace.find("GM\nIJ=11"), std::string::npos);
    EXPECT_EQ(count(s.trace, " CP,K,DELP "), 15);
  }
  {
    NetworkCase c = example_network();
    c.PRINT = 21;
    Solve s = solve(c, FlowVariant::Polar);
    ASSERT_EQ(s.outcome, FlowOutcome::Converged);
    EXPECT_NE(s.output.find("\n Slack bus =      1.034"), std::string::npos);
    EXPECT_NE(s.output.find(" jumbus -b \n   1   2   3   4   6   5\n  Injections \n"), std::string::npos);
    EXPECT_TRUE(
        matches(s.output, "ITR =  1 \n(\n( *-?[0-9]+\\.[0-9]{3} ){10}){10}\n  Enter the ITR loop ITR =  2"))
        << s.output;
  }
}

TEST(Calcflow, VoltageBlockGroupsEightValuesPerLine) {
  harness::TempDir dir;
  std::vector<engine_cases::Line> chain;
  for (int i = 1; i < 10; ++i) chain.push_back(line(i, i + 1));
  NetworkCase c = engine_cases::make_case(std::vector<engine_cases::Bus>(10, {-2, -1}), chain, 1, 1.05f);
  Solve s = solve(c, FlowVariant::Regulated);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  EXPECT_TRUE(matches(
      s.output,
      " Final voltages, Buses 1..NBIN \n( *[0-9]\\.[0-9]{6}  ){8}\n( *[0-9]\\.[0-9]{8}  ){2}\n Final Phase"))
      << s.output;
  EXPECT_TRUE(
      matches(s.output, "\\(deg\\) \n( *-?[0-9]+\\.[0-9]{8}   ){8}\n( *-?[0-9]+\\.[0-9]{8}  ){2}\n   Calc"))
      << s.output;
}

TEST(Calcflow, JumperBetweenBusesOfDifferentKindsTakesTheKindOfItsLastInputBus) {
  harness::TempDir dir;
  // Bus 3 is regulated and bus 4 a load; a jumper joins them. In the first case the load
  // (input bus 4, the higher number) decides, in the second the regulated bus 4 does.
  for (bool regulated_is_last : {false, true}) {
    std::vector<engine_cases::Line> lines{line(1, 2), line(2, 3), jumper(3, 4), line(4, 5), line(5, 1)};
    (regulated_is_last ? lines[2].reg_to : lines[1].reg_to) = 1.03f;
    NetworkCase c = engine_cases::make_case({{0, 0}, {-10, -3}, {5, 0}, {-5, -1}, {-8, -2}}, lines, 1, 1.04f);
    FlowEngine E(c, FlowVariant::Regulated);
    {
      plat::CaptureScope cap;
      ASSERT_TRUE(loadflow::prepare_network(E));
    }
    EXPECT_EQ(E.NumBuses, 4);
    EXPECT_EQ(E.NREG, regulated_is_last ? 2 : 1);
    EXPECT_EQ(E.KMRG[3], regulated_is_last ? 3 : 1);  // the merged bus just below the slack
    EXPECT_EQ(E.jumbus[3], E.jumbus[4]);
    ASSERT_EQ(solve(c, FlowVariant::Regulated).outcome, FlowOutcome::Converged);
    if (regulated_is_last) {
      EXPECT_NEAR(c.VMAG[3], 1.03f, 1e-4);
    }
  }
}

TEST(Calcflow, NetworkMergedIntoTheSlackConvergesInPassOne) {
  harness::TempDir dir;
  NetworkCase c = engine_cases::make_case({{0, 0}, {-10, -3}}, {jumper(1, 2)}, 1, 1.02f);
  Solve s = solve(c, FlowVariant::Regulated);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  EXPECT_NE(s.trace.find("Solution converged in  1 iterations.\n"), std::string::npos);
  EXPECT_EQ(c.VMAG[1], 1.02f);
  EXPECT_EQ(c.VMAG[2], 1.02f);
}

TEST(Calcflow, SlackStaysTheNamedBusWhenAJumperBelowItShiftsTheNumbers) {
  harness::TempDir dir;
  // Buses 1 and 2 merge, so input bus 3 (the slack) is merged bus 2 and input bus 4 is
  // merged bus 3: the slack is still bus 3, and bus 4 keeps its load.
  NetworkCase c = engine_cases::make_case({{-5, -1}, {-5, -1}, {0, 0}, {-20, -4}},
                                          {jumper(1, 2), line(2, 3), line(3, 4)}, 3, 1.02f);
  Solve s = solve(c, FlowVariant::Regulated);
  ASSERT_EQ(s.outcome, FlowOutcome::Converged);
  EXPECT_EQ(c.VANG[3], 0.0f);
  EXPECT_EQ(c.VMAG[3], 1.02f);
  EXPECT_NEAR(c.Pout[3], -0.2f, 1e-4);  // bus 4 draws its 20 MW from line 3
  EXPECT_NEAR(c.PSLACK, 0.3f + c.PLOSS, 1e-4);
}

TEST(Calcflow, ToleranceIsStrictlyGreaterAndNeverPassesANonNumber) {
  EXPECT_TRUE(loadflow::within_tolerance(7.0e-5f));
  EXPECT_TRUE(loadflow::within_tolerance(-7.0e-5f));
  EXPECT_FALSE(loadflow::within_tolerance(7.01e-5f));
  EXPECT_FALSE(loadflow::within_tolerance(std::nanf("")));
  EXPECT_FALSE(loadflow::within_tolerance(INFINITY));
}
