// A noise-free snapshot of a power flow with resistive tap transformers, entered from
// either end, estimates back to the power-flow state: the estimator's transformer is
// the power flow's two-port (series admittance with its resistance, the tap at the
// record's from bus).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "estimation/estimate.h"
#include "estimation/estimator_core.h"
#include "loadflow/degrees.h"
#include "tests/estimation/snapshot_fixture.h"
#include "tests/harness/session.h"

namespace {

using engine_cases::Line;

// The example network with some of its lines replaced.
loadflow::NetworkCase example_with(const std::vector<std::pair<int, Line>>& changes) {
  std::vector<Line> lines = {{1, 2, 1.39f, 4.159f, 2.132f}, {3, 4, 0.181f, 1.318f, 0.9f},
                             {5, 3, 0.174f, 1.27f, 7.12f},  {4, 2, 0.435f, 1.154f, 0.66f},
                             {6, 4, 0.59f, 3.04f, 1.6f},    {6, 1, 0.2f, 0.13f, 0.1f},
                             {6, 5, 0.46f, 3.35f, 2.256f}};
  for (const auto& [L, rec] : changes) lines[std::size_t(L - 1)] = rec;
  return engine_cases::make_case(
      {{0, 0}, {-37.3f, 0.1f}, {-37.9f, 23.12f}, {-25.62f, 7.92f}, {-7.6f, 5.7f}, {171.1f, -57.31f}}, lines,
      5, 142.7f / 138.0f);
}

}  // namespace

TEST(TransformerSnapshot, EstimatesBackToThePowerFlowStateInEitherOrientation) {
  harness::TempDir dir;
  const struct {
    const char* what;
    std::vector<std::pair<int, Line>> changes;
  } cases[] = {
      {"MAR138-TB138 tap 1.05 at MAR138", {{3, {5, 3, 0.174f, 1.27f, 1.05f, 2}}}},
      {"TB138-MAR138 tap 1.05 at TB138", {{3, {3, 5, 0.174f, 1.27f, 1.05f, 2}}}},
      {"two taps, one each way",
       {{3, {5, 3, 0.174f, 1.27f, 1.05f, 2}}, {4, {2, 4, 0.435f, 1.154f, 0.95f, 2}}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const fixture::Solved solved =
        fixture::solve(example_with(k.changes), {"LNLTAP", "LNL138", "TB138", "CP138", "MAR138", "TA138"},
                       loadflow::FlowVariant::Regulated);
    ASSERT_TRUE(solved.converged);
    // The transformer loses real power in its resistance.
    EXPECT_GT(solved.c.Pin[3] + solved.c.Pout[3], 1e-5);
    const estimation::Snapshot snap = fixture::snapshot_of(solved);
    auto e = std::make_unique<estimation::Estimator>();
    std::string trace;
    {
      plat::CaptureScope cap;
      estimation::estimate(snap, *e, {});
      trace = cap.trace();
    }
    EXPECT_EQ(e->outcome, estimation::EstimateOutcome::Converged);
    EXPECT_EQ(harness::read_text("pwr_sys.est").find("BAD DATA"), std::string::npos);
    double dV = 0, dtheta = 0;
    for (int j = 1; j <= e->NBUSES; ++j) {
      const int b = fixture::engine_bus(solved, snap, e->BUSLIST[j]);
      dV = std::max(dV, std::fabs(double(e->XSTATE[j]) - solved.c.VMAG[b]));
      dtheta = std::max(dtheta,
                        std::fabs(e->XSTATE[e->NBUSES + j] - solved.c.VANG[b] / loadflow::kDegreesPerRadian));
    }
    // The snapshot's flows are rounded to the file's 0.001 MW.
    EXPECT_LT(dV, 2e-5);
    EXPECT_LT(dtheta, 2e-5);

    // At the estimate, the transformer's flows are its two-port's, formed here from the
    // record: y = 1/(R + jX), tap a at its from bus f.
    const int L = 3, f = e->position_of(snap.MP1[L]), t = e->position_of(snap.MQ1[L]);
    const std::complex<double> y = 1.0 / std::complex<double>(solved.c.Rpu[L], solved.c.Xpu[L]);
    const double a = solved.c.Ypu[L];
    const auto V = [&](int j) { return std::polar(double(e->XSTATE[j]), double(e->XSTATE[e->NBUSES + j])); };
    const std::complex<double> Sf = V(f) * std::conj(y / (a * a) * V(f) - y / a * V(t));
    const std::complex<double> St = V(t) * std::conj(-y / a * V(f) + y * V(t));
    const estimation::EstimatedFlows flows = estimation::estimated_flows(snap, *e);
    EXPECT_NEAR(flows.Pin[L], Sf.real(), 1e-5);
    EXPECT_NEAR(flows.Qin[L], Sf.imag(), 1e-5);
    EXPECT_NEAR(flows.Pout[L], St.real(), 1e-5);
    EXPECT_NEAR(flows.Qout[L], St.imag(), 1e-5);
  }
}

TEST(TransformerSnapshot, FlatStartRowsOfAResistiveTransformerAgreeWithFiniteDifferences) {
  harness::TempDir dir;
  const fixture::Solved solved = fixture::solve(example_with({{3, {3, 5, 1.74f, 12.7f, 1.1f, 2}}}),
                                                {"LNLTAP", "LNL138", "TB138", "CP138", "MAR138", "TA138"},
                                                loadflow::FlowVariant::Regulated);
  ASSERT_TRUE(solved.converged);
  const estimation::Snapshot snap = fixture::snapshot_of(solved);
  estimation::Estimator e;
  {
    plat::CaptureScope quiet;
    estimation::build_measurements(snap, e, 0.1f);
  }
  estimation::StateVector flat;
  for (int i = 1; i <= e.NBUSES; ++i) flat[i] = snap.V_REF;
  auto h = [&](const estimation::StateVector& X, int m) {
    e.XSTATE = X;
    estimation::calch(snap, e);
    return double(e.tab.hX[m]);
  };
  int checked = 0;
  for (int m = 1; m <= e.tab.NM; ++m) {
    if (m > e.tab.NINJ && e.tab.ML[m] != 3) continue;  // the injections and the transformer's flows
    e.XSTATE = flat;
    estimation::StateVector row;
    estimation::calcgrad1(snap, e, row, m);
    for (int i = 1; i <= e.NNS(); ++i) {
      estimation::StateVector up = flat, down = flat;
      const float d = 1e-3f;
      up[i] += d, down[i] -= d;
      EXPECT_NEAR(row[i], (h(up, m) - h(down, m)) / (2.0 * d), 2e-2) << "m " << m << " state " << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, e.tab.NINJ);
}
