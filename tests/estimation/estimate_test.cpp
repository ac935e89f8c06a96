// The estimator core on noise-free snapshots of solved power flows, on gross errors,
// on unobservable states and on the report it writes.
#include "estimation/estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "loadflow/calcflow_internal.h"
#include "tests/estimation/snapshot_fixture.h"

using estimation::EstimateOutcome;
using estimation::Estimator;
using estimation::Snapshot;
using estimation::Variant;

namespace {

struct Result {
  std::unique_ptr<Estimator> e = std::make_unique<Estimator>();
  std::string trace, report;
};

Result run(const Snapshot& snap, const estimation::SetWeights& w = {}) {
  Result r;
  plat::CaptureScope cap;
  estimation::estimate(snap, *r.e, w);
  r.trace = cap.trace();
  r.report = harness::read_text("pwr_sys.est");
  return r;
}

// Largest difference between the estimate and the power-flow state (p.u., rad).
struct StateError {
  double V = 0, theta = 0;
};
StateError state_error(const fixture::Solved& s, const Snapshot& snap, const Estimator& e) {
  StateError err;
  for (int k = 1; k <= e.NBUSES; ++k) {
    const int b = fixture::engine_bus(s, snap, e.BUSLIST[k]);
    err.V = std::max(err.V, static_cast<double>(std::fabs(e.XSTATE[k] - s.c.VMAG[b])));
    const double theta = s.c.VANG[b] / loadflow::kDegreesPerRadian;  // as the engine gave it
    err.theta = std::max(err.theta, std::fabs(e.XSTATE[e.NBUSES + k] - theta));
  }
  return err;
}

}  // namespace

TEST(Estimate, NoiseFreeSnapshotsGiveThePowerFlowStateWithNoBadData) {
  struct Case {
    const char* name;
    fixture::Solved solved;
    Variant variant;
    int NBUSES, NLINES, NM;
  };
  const Case cases[] = {
      {"example", fixture::solved_example(), Variant::stateest, 6, 7, 16 + 42},
      {"example lineest", fixture::solved_example(), Variant::lineest, 6, 7, 10 + 28},
      {"14 buses", fixture::solved_fourteen_bus(), Variant::stateest, 14, 18, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    ASSERT_TRUE(c.solved.converged);
    const Snapshot snap = fixture::snapshot_of(c.solved, c.variant);
    Result r = run(snap);
    const Estimator& e = *r.e;
    EXPECT_EQ(e.outcome, EstimateOutcome::Converged);
    EXPECT_EQ(e.NBUSES, c.NBUSES);
    EXPECT_EQ(e.NLINES, c.NLINES);
    if (c.NM) {
      EXPECT_EQ(e.tab.NM, c.NM);
    }
    EXPECT_EQ(e.tab.T, e.tab.NM + 3 * e.NLINES);
    const StateError err = state_error(c.solved, snap, e);
    EXPECT_LT(err.V, 2e-6);
    EXPECT_LT(err.theta, 2e-6);
    std::printf("%s: |dV| %.2e p.u., |dtheta| %.2e rad in %d passes\n", c.name, err.V, err.theta,
                e.iterations);
    EXPECT_EQ(r.report.find("BAD DATA"), std::string::npos);
    EXPECT_NE(r.trace.find("Bad_Data=    0\nS.E. CONVERGED  \n\n"), std::string::npos);
  }
}

namespace {

// A run whose weights hook changes the table first (corrupts a value, sets weights).
Result run_with(Snapshot snap, const estimation::SetWeights& change) {
  snap.WEDIT = 1;
  return run(snap, change);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

}  // namespace

TEST(Estimate, AGrossErrorIsTheWorstResidualAndStandsBeforeItsRow) {
  harness::TempDir dir;
  Snapshot snap = fixture::snapshot_of(fixture::solved_example());
  snap.Pin[3] += 20e6f;  // 20 MW off at the from end of line 3
  Result r = run(snap);
  const Estimator& e = *r.e;
  int m = 0;
  for (int k = e.tab.NINJ + 1; k <= e.tab.NM; ++k)
    if (e.tab.ML[k] == 3 && e.tab.MSIDE[k] == estimation::kFromEnd && e.tab.MT[k] == estimation::kRealPower)
      m = k;
  ASSERT_NE(m, 0);
  EXPECT_EQ(e.outcome, EstimateOutcome::BadData);
  EXPECT_EQ(e.SAV_BAD[1], m);
  const std::string bad = plat::format("BAD DATA detected for this measurement %3d\n", m);
  const std::size_t at = r.report.find(bad);
  ASSERT_NE(at, std::string::npos);
  // Its row follows at once: this bus, the other end, MW, the measured 20 MW too high.
  const std::string row =
      r.report.substr(at + bad.size(), r.report.find('\n', at + bad.size()) - at - bad.size());
  const std::string start = plat::format("%8s %10s  MW    %7.4f ", "MAR138", "TB138", e.tab.ZM[m]);
  EXPECT_EQ(row.substr(0, start.size()), start);
  EXPECT_NE(r.report.find(plat::format("Detected at Measurement  %3d\nSAV_BAD= %3d\n$\n", m, m)),
            std::string::npos);
  EXPECT_EQ(count(r.report, "SAV_BAD="), 1);
  EXPECT_TRUE(r.trace.ends_with(" NO CONV BAD DATA\n\n"));
}

TEST(Estimate, EachMeasurementCorruptedInTurnIsNamedWorst) {
  harness::TempDir dir;
  const Snapshot snap = fixture::snapshot_of(fixture::solved_example());
  Result clean = run(snap);
  const int NM = clean.e->tab.NM;
  int named = 0;
  std::string missed;
  for (int m = 1; m <= NM; ++m) {
    // 0.2 p.u.: 20 MW, 20 MVAR or 0.2 p.u. of voltage.
    Result r = run_with(snap, [&](estimation::MeasurementTable& t, int) { t.ZM[m] += 0.2f; });
    if (r.e->outcome == EstimateOutcome::BadData && r.e->SAV_BAD[1] == m)
      ++named;
    else
      missed += " " + std::to_string(m);
  }
  std::printf("named worst: %d of %d; missed:%s\n", named, NM, missed.c_str());
  EXPECT_EQ(named, NM) << missed;
}
