// The estimator core on noise-free snapshots of solved power flows, on gross errors,
// on unobservable states and on the report it writes.
#include "estimation/estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "estimation/estimator_core.h"
#include "loadflow/calcflow_internal.h"
#include "tests/estimation/snapshot_fixture.h"
#include "tests/harness/session.h"

using estimation::EstimateOutcome;
using estimation::Estimator;
using estimation::Snapshot;
using estimation::Variant;

namespace {

// Drives the estimator end to end and through its inner steps, and compares what comes out with
// known power-flow states. A snapshot comes from a solved fixture case or is built by hand; run()
// passes it to estimate() with the console captured, then reads pwr_sys.est back, so a test sees
// the estimator's tables, the trace and the report together. Tests of the model itself skip run()
// and use build(), which stops at the measurement table, then call calch, calcgrad1 or info
// directly. Files go by relative names, so a temporary directory has to exist before a snapshot is
// built or run.
struct Result {
  // Held by pointer, so returning or moving a Result leaves the estimator where it is; references
  // taken as *r.e hold as long as the Result does.
  std::unique_ptr<Estimator> e = std::make_unique<Estimator>();
  std::string trace, report;
};

// Opens the capture before estimate() and copies the trace out before the scope ends, as the text
// is collected only in between. The report is read from the current directory, so the caller's
// TempDir must still be alive. Without w the estimator gets an empty hook.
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
// Two renumberings lie between the sides: estimator position k maps through BUSLIST to a snapshot
// bus, and engine_bus takes that to the bus of the solved case. XSTATE holds the voltages at
// 1..NBUSES and the angles, in radians, right behind them, so with 6 buses the angle of position 2
// is entry 8.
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

// Without noise the measurements agree with one another, so the estimate must reproduce the solved
// state to about single precision and no residual may be flagged.
TEST(Estimate, NoiseFreeSnapshotsGiveThePowerFlowStateWithNoBadData) {
  harness::TempDir dir;
  struct Case {
    const char* name;
    fixture::Solved solved;
    Variant variant;
    int NBUSES, NLINES, NM;
  };
  // NM is injection entries plus flow entries. Seven lines with two ends and P, Q and V give 7 * 2
  // * 3 = 42; lineest takes no voltages, so 7 * 2 * 2 = 28. The 0 for the 14-bus case means its
  // count is not checked.
  const Case cases[] = {
      {"example", fixture::solved_example(), Variant::stateest, 6, 7, 16 + 42},
      {"example lineest", fixture::solved_example(), Variant::lineest, 6, 7, 10 + 28},
      {"14 buses", fixture::solved_fourteen_bus(), Variant::stateest, 14, 18, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
    // Each line adds three pseudo-measurements after the real ones: for the example 58 + 3 * 7 =
    // 79 entries.
    EXPECT_EQ(e.tab.T, e.tab.NM + 3 * e.NLINES);
    const StateError err = state_error(c.solved, snap, e);
    EXPECT_LT(err.V, 2e-6);
    EXPECT_LT(err.theta, 2e-6);
    std::printf("%s: |dV| %.2e p.u., |dtheta| %.2e rad in %d passes\n", c.name, err.V, err.theta,
                e.iterations);
    EXPECT_EQ(r.report.find("BAD DATA"), std::string::npos);
    // The trace has to end its bad-data count at 0 and report convergence in this exact layout,
    // blank line included.
    EXPECT_NE(r.trace.find("Bad_Data=    0\nS.E. CONVERGED  \n\n"), std::string::npos);
  }
}

namespace {

// A run whose weights hook changes the table first (corrupts a value, sets weights).
Result run_with(Snapshot snap, const estimation::SetWeights& change) {
  snap.WEDIT = 1;
  return run(snap, change);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Counts occurrences that do not overlap, since the search resumes behind each match: "aa" is
// found twice in "aaaa". what must not be empty, or the position would not advance and the loop
// would not end.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

}  // namespace

// Follows one corrupted flow through outcome, worst-residual list, report and trace.
TEST(Estimate, AGrossErrorIsTheWorstResidualAndStandsBeforeItsRow) {
  harness::TempDir dir;
  Snapshot snap = fixture::snapshot_of(fixture::solved_example());
  snap.Pin[3] += 20e6f;  // 20 MW off at the from end of line 3
  Result r = run(snap);
  const Estimator& e = *r.e;
  int m = 0;
  // The entry number depends on which measurements the table holds, so it is looked up by line,
  // end and quantity among the flows, which start after NINJ. A result of 0 would mean the flow is
  // absent, and the checks below would then index the wrong entry.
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
  // ZM already contains the error of 20 MW, which is 0.2 p.u. on the 100 MVA base, so the row must
  // show the wrong reading as it was measured, not a corrected one.
  const std::string start = plat::format("%8s %10s  MW    %7.4f ", "MAR138", "TB138", e.tab.ZM[m]);
  EXPECT_EQ(row.substr(0, start.size()), start);
  EXPECT_NE(r.report.find(plat::format("Detected at Measurement  %3d\nSAV_BAD= %3d\n$\n", m, m)),
            std::string::npos);
  // One gross error may spread into the residuals of its neighbours; a single SAV_BAD line shows
  // that only the worst was reported.
  EXPECT_EQ(count(r.report, "SAV_BAD="), 1);
  EXPECT_TRUE(r.trace.ends_with(" NO CONV BAD DATA\n\n"));
}

// Runs the estimator once per table entry, with that entry alone in error, and requires that the
// largest residual points back at it.
TEST(Estimate, EachMeasurementCorruptedInTurnIsNamedWorst) {
  harness::TempDir dir;
  struct Case {
    const char* name;
    fixture::Solved solved;
    Variant variant;
  };
  const Case cases[] = {
      {"example", fixture::solved_example(), Variant::stateest},
      {"example lineest", fixture::solved_example(), Variant::lineest},
      {"14 buses", fixture::solved_fourteen_bus(), Variant::stateest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot snap = fixture::snapshot_of(c.solved, c.variant);
    // This run serves only to learn NM. The hook changes values and not the set of entries, so the
    // count holds for the corrupted runs too.
    Result clean = run(snap);
    const int NM = clean.e->tab.NM;
    int named = 0;
    std::string missed;
    for (int m = 1; m <= NM; ++m) {
      // 0.2 p.u.: 20 MW, 20 MVAR or 0.2 p.u. of voltage.
      Result r = run_with(snap, [&](estimation::MeasurementTable& t, int) { t.ZM[m] += 0.2f; });
      // Both conditions count: an error that is detected but blamed on another entry is a miss.
      // Misses are gathered instead of asserted one by one, so a failure lists every entry
      // concerned.
      if (r.e->outcome == EstimateOutcome::BadData && r.e->SAV_BAD[1] == m)
        ++named;
      else
        missed += plat::format(" %d", m);
    }
    std::printf("%s: named worst %d of %d; missed:%s\n", c.name, named, NM, missed.c_str());
    EXPECT_EQ(named, NM) << missed;
  }
}

namespace {

// A snapshot built by hand: buses 1..n at V (p.u.), no measurement until one is set.
Snapshot bare_snapshot(int n, float V) {
  using namespace estimation;
  Snapshot s;
  // Everything starts excluded, so a test has exactly the measurements it switches on with
  // measure().
  s.MSTAT.fill(kExcluded);
  s.NBUSES = n;
  s.Sbase = 1e8f;
  s.V_REF = V;
  // The last bus is the reference. With INJBUS[b] = b below, positions and bus numbers coincide
  // and no renumbering has to be followed.
  s.Nslk = n;
  for (int b = 1; b <= n; ++b) {
    s.BSTAT[b] = s.INJSTAT[b] = 1;
    s.INJBUS[b] = b;
    s.VBUS[b] = V;
    s.busname[b] = plat::format("BUS%d", b);
  }
  // The estimator reads its bus names from busname.dat, not from the snapshot, so the list is
  // written here; the caller must have its TempDir before calling.
  std::string list;
  for (int j = 1; j <= n; ++j) list += plat::format("%4d %15s\n", j, s.busname[j].c_str());
  harness::write_file("busname.dat", list);
  return s;
}

// Appends a line and keeps Liin equal to NLINES. For type 2, Y is the tap, and R and X are stored
// multiplied by it: X = 0.1 with tap 1.05 gives Xpu = 0.105, whose inverse 9.524 is the y/a
// between the two ends. Entries 2l - 1 and 2l of LMEAS mark the line's from and to ends as
// measured.
void add_line(Snapshot& s, int from, int to, float R, float X, float Y, int type = 1) {
  const int l = ++s.NLINES;
  s.Liin = s.NLINES;
  s.MP1[l] = from, s.MQ1[l] = to;
  s.LINTYPE[l] = type;
  s.Rpu[l] = type == 2 ? R * Y : R, s.Xpu[l] = type == 2 ? X * Y : X;
  s.Ypu[l] = Y;
  s.LMEAS[2 * l - 1] = s.LMEAS[2 * l] = 1;
}

// entry is an index into MSTAT, as bus_status() and line_status() compute it.
void measure(Snapshot& s, int entry) {
  s.MSTAT[entry] = estimation::kAvailable;
}

}  // namespace

// The smallest case: the only bus is also the reference, so there is no state to correct and the
// first pass must already count as converged.
TEST(Estimate, OneBusConvergesAtOnceWithNothingToCorrect) {
  harness::TempDir dir;
  Snapshot s = bare_snapshot(1, 1.02f);
  s.PBUS[1] = 5e6f;
  // A bus has four status slots and the second is left excluded here, which leaves P, Q and
  // voltage: NM = 3.
  for (int q = 1; q <= 4; ++q)
    if (q != 2) measure(s, q);
  Result r = run(s);
  EXPECT_EQ(r.e->tab.NM, 3);
  EXPECT_EQ(r.e->iterations, 1);
  EXPECT_NE(r.trace.find(" SOL. CONVERGED IN   1 ITERATIONS EPS=   0.000\n"), std::string::npos);
  // The voltage stays at V_REF, the value the estimate starts from. In the report below, 5 MW over
  // 100 MVA is 0.0500 p.u.; the estimate is 0 and S.D. is 1, so the normalized error is 0.0500 as
  // well.
  EXPECT_FLOAT_EQ(r.e->XSTATE[1], 1.02f);
  // No line: P and Q estimate 0; nothing to estimate, so d = 0 and S.D. = 1.
  EXPECT_EQ(r.report,
            " Number of measurements =   3\n"
            "************************* BUS SUMMARY **************************************\n"
            "           AC STATE                          INJECTIONS \n"
            "\n"
            "BUS      VOLTAGE        ANGLE        meas     NORM.     Zhat\n"
            "           (pu)          deg.        (pu)     ERR.\n"
            "       BUS1  1.0200  0.0000\n"
            "                         MW p.u.      0.0500  0.0500     0.0000\n"
            "                         MVAR p.u.    0.0000  0.0000     0.0000\n"
            "                         Voltage p.u. 1.0200  0.0000     1.0200\n"
            "******************************* LINE FLOW SUMMARY **************************\n"
            "\n"
            "\n"
            "           #  1  BUS1  V=   1.020 p.u.\n"
            "                            MEAS.   NORM.      Zhat\n"
            "  FROM          TO   (pU)           ERR.\n"
            "$\n");
  EXPECT_TRUE(r.trace.ends_with("Bad_Data=    0\nS.E. CONVERGED  \n\n"));
}

// One bus with one P measurement has an estimate of 0, so the criterion is the squared reading: 5
// MW gives 0.05^2 = 0.0025, and 20000 MW gives 200^2 = 40000, beyond the limit of 10000.
TEST(Estimate, ACriterionAboveTenThousandAtPassOneIsDivergingAtOnce) {
  struct Case {
    float MW;
    bool diverging;
  };
  for (const Case& c : {Case{5.0f, false}, Case{20000.0f, true}}) {  // J = (MW / 100)^2
    SCOPED_TRACE(c.MW);
    harness::TempDir dir;
    Snapshot s = bare_snapshot(1, 1.0f);
    s.PBUS[1] = c.MW * 1e6f;
    measure(s, estimation::bus_status(1, estimation::MeasP));
    Result r = run(s);
    const std::string pass1 =
        plat::format("   ITERATION No.=   1\n   CRITERION VALUE = %12.3f\n", (c.MW / 100) * (c.MW / 100));
    const std::size_t at = r.trace.find(pass1);
    ASSERT_NE(at, std::string::npos);
    // The 19 characters are the length of the message with its line end. Comparing at the end of
    // the pass-1 text proves that the message follows that pass directly and not a later one.
    EXPECT_EQ(r.trace.compare(at + pass1.size(), 19, "SOLUTION DIVERGING\n") == 0, c.diverging);
    EXPECT_EQ(count(r.trace, "SOLUTION DIVERGING"), c.diverging ? 1 : 0);
  }
}

// Reuses one Estimator, unlike run(), which makes a new one each time. Any counter, list or table
// that estimate() fails to reset would show up as a difference in the second trace or report.
TEST(Estimate, ASecondRunRepeatsTheFirst) {
  harness::TempDir dir;
  Snapshot snap = fixture::snapshot_of(fixture::solved_example());
  snap.Qout[5] *= 1.03f;
  Estimator e;
  std::string trace[2], report[2];
  for (int k = 0; k < 2; ++k) {
    plat::CaptureScope cap;
    estimation::estimate(snap, e);
    trace[k] = cap.trace();
    report[k] = harness::read_text("pwr_sys.est");
  }
  EXPECT_EQ(trace[0], trace[1]);
  EXPECT_EQ(report[0], report[1]);
}

// Perturbs the line readings only; the bus injections keep their solved values.
TEST(Estimate, NoiseChangesTheEstimateButItStillConverges) {
  harness::TempDir dir;
  const fixture::Solved solved = fixture::solved_example();
  Snapshot snap = fixture::snapshot_of(solved);
  // Factors within +-1 %, as a snapshot editor's noise would give.
  unsigned state = 1;
  // A linear congruential generator on unsigned arithmetic, which wraps by definition, so the
  // noise is the same on every run. Bits 16 to 30 give 0..32767 and so a factor of 0.99 to 1.01:
  // the first state is 22695478, its bits give 346, and the factor is about 0.9902.
  auto factor = [&] {
    state = state * 22695477u + 1u;
    return 1.0f + 0.02f * (static_cast<float>((state >> 16) & 0x7fff) / 32767.0f - 0.5f);
  };
  for (int l = 1; l <= snap.NLINES; ++l) {
    // The comma operator fixes the order of the draws, so each reading gets the same factor every
    // time.
    snap.Pin[l] *= factor(), snap.Qin[l] *= factor(), snap.Pout[l] *= factor(), snap.Qout[l] *= factor();
    snap.Vfrom[l] *= factor(), snap.Vto[l] *= factor();
  }
  Result r = run(snap);
  // Bad data is an accepted outcome here, since noise may push a residual over the test; only a
  // failure to converge is not.
  EXPECT_NE(r.e->outcome, EstimateOutcome::NoConvergence);
  const StateError err = state_error(solved, snap, *r.e);
  // The lower bound shows that the noise really reached the estimate; without it the test would
  // also pass on unchanged readings.
  EXPECT_GT(err.V + err.theta, 5e-6);  // noise-free: below 5e-7
  EXPECT_LT(err.V, 0.01);
  EXPECT_LT(err.theta, 0.01);
}

// With weight 0 the entry no longer pulls on the estimate, so its residual is the whole error
// added to it. Divided by 1000, an error of 50 p.u. gives 0.05 and passes, while 150 p.u. gives
// 0.15 and is flagged.
TEST(Estimate, AWeightOfZeroTestsAgainstAStandardDeviationOfAThousand) {
  harness::TempDir dir;
  const Snapshot snap = fixture::snapshot_of(fixture::solved_example());
  Result clean = run(snap);
  const int flow = clean.e->tab.NINJ + 1;
  struct Case {
    float error;  // p.u.
    bool bad;     // error / 1000 > STEST
  };
  for (const Case& c : {Case{50.0f, false}, Case{150.0f, true}}) {
    SCOPED_TRACE(c.error);
    Result r = run_with(snap, [&](estimation::MeasurementTable& t, int) {
      t.W[flow] = 0.0f;
      t.ZM[flow] += c.error;
    });
    EXPECT_EQ(r.e->outcome, c.bad ? EstimateOutcome::BadData : EstimateOutcome::Converged);
    EXPECT_EQ(count(r.report, plat::format("BAD DATA detected for this measurement %3d\n", flow)),
              c.bad ? 1 : 0);
    EXPECT_NE(r.report.find(plat::format(" %7.4f    %7.4f\n", c.error / 1000, r.e->tab.hX[flow])),
              std::string::npos);
  }
}

// The deviation is the root of 1/W - d: for W = 1 and d = 0.5 that is sqrt(0.5) = 0.7071. Where no
// positive variance results, 1000 stands in and keeps the normalized residual finite.
TEST(Estimate, AStandardDeviationWithoutASquareRootIsAThousand) {
  struct Case {
    float W, d, SD;
    bool usable;
  };
  const Case cases[] = {
      {1.0f, 0.5f, std::sqrt(0.5f), true},
      {0.0f, 0.5f, 1000.0f, true},            // weight 0: no variance, no complaint
      {1.0f, 1.0f, 1000.0f, false},           // d >= 1
      {2.0f, 0.5f, 1000.0f, false},           // 1/W - d = 0: S.D. 0
      {4.0f, 0.5f, 1000.0f, false},           // 1/W - d < 0
      {1.0f, std::nanf(""), 1000.0f, false},  // no d at all
  };
  for (const Case& c : cases) {
    // Set to true again for each case, so a result of false can only come from the call just made.
    bool usable = true;
    EXPECT_FLOAT_EQ(estimation::standard_deviation(c.W, c.d, usable), c.SD) << c.W << " " << c.d;
    EXPECT_EQ(usable, c.usable) << c.W << " " << c.d;
  }
}

namespace {

using estimation::MeasP;
using estimation::MeasQ;

// Snapshot edits as the dialogue makes them.
void eliminate_injections(Snapshot& s) {
  for (int e = 1; e <= estimation::kBusStatus; ++e) s.MSTAT[e] = estimation::kExcluded;
}
void delete_flows(Snapshot& s, int l) {
  for (auto end : {estimation::FromEnd, estimation::ToEnd})
    for (auto q : {MeasP, MeasQ}) s.MSTAT[estimation::line_status(l, end, q)] = estimation::kExcluded;
}

// The two fields after the bus name in the bus summary of the report.
std::vector<std::string> bus_row(const std::string& report, const std::string& name) {
  std::smatch m;
  const std::regex row("\n +" + name + " +(\\S+) +(\\S+)\n");
  if (!std::regex_search(report, m, row)) return {};
  return {m[1], m[2]};
}

}  // namespace

TEST(Estimate, StatesTheMeasurementsLeaveOpenAreUndeterminedInWordsAndTheRestIsThePowerFlowState) {
  struct Case {
    const char* name;
    Variant v;
    bool condenser;  // the example with SC on a 0 MW line from LNLTAP; else the example
    bool no_injections;
    std::vector<int> deleted;
    const char* lines;                            // what the report says, in order
    std::vector<std::string> open_V, open_theta;  // buses whose state is undetermined
    int open_measurements;                        // those resting on them: out of fit and test
  };
  const Case cases[] = {
      {"lone angle",
       Variant::stateest,
       true,
       false,
       {},
       "The measurements do not determine the angle of bus SC: its estimate is not determined\n",
       {},
       {"SC"},
       3},  // SC's Q injection and the line's Q at both ends
      {"lone angle, lineest",
       Variant::lineest,
       true,
       false,
       {},
       "The measurements do not determine the voltage and angle of bus SC: its estimate is not determined\n",
       {"SC"},
       {"SC"},
       3},
      {"floating pair",
       Variant::stateest,
       false,
       true,
       {4, 6},
       "The measurements do not determine the angle of bus LNLTAP: its estimate is not determined\n"
       "The measurements do not determine the angle of bus LNL138: its estimate is not determined\n"
       "The angles of buses LNLTAP, LNL138 float together against the reference bus MAR138\n",
       {},
       {"LNLTAP", "LNL138"},
       0},
      {"floating pair, lineest",
       Variant::lineest,
       false,
       true,
       {4, 6},
       "The measurements do not determine the voltage and angle of bus LNLTAP: its estimate is not "
       "determined\n"
       "The measurements do not determine the voltage and angle of bus LNL138: its estimate is not "
       "determined\n",
       {"LNLTAP", "LNL138"},
       {"LNLTAP", "LNL138"},
       4},  // line 1's flows rest on the voltages
      {"nothing at LNLTAP but its voltages",
       Variant::stateest,
       false,
       true,
       {1, 6},
       "The measurements do not determine the angle of bus LNLTAP: its estimate is not determined\n",
       {},
       {"LNLTAP"},
       0},
      {"nothing at LNLTAP, lineest",
       Variant::lineest,
       false,
       true,
       {1, 6},
       "The measurements do not determine the voltage and angle of bus LNLTAP: its estimate is not "
       "determined\n",
       {"LNLTAP"},
       {"LNLTAP"},
       0},
  };
  harness::TempDir solving;  // the engine writes its trace file
  const fixture::Solved example = fixture::solved_example(),
                        condenser = fixture::solved_example_with_condenser();
  ASSERT_TRUE(example.converged && condenser.converged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    const fixture::Solved& solved = c.condenser ? condenser : example;
    Snapshot snap = fixture::snapshot_of(solved, c.v);
    if (c.no_injections) eliminate_injections(snap);
    for (int l : c.deleted) delete_flows(snap, l);
    Result r = run(snap);
    const Estimator& e = *r.e;
    std::string named;
    for (std::size_t p = 0; p < r.report.size(); p = r.report.find('\n', p) + 1) {
      const std::string line = r.report.substr(p, r.report.find('\n', p) + 1 - p);
      if (line.starts_with("The measurements") || line.starts_with("The angles")) named += line;
    }
    EXPECT_EQ(named, c.lines);
    EXPECT_TRUE(has(r.trace, c.lines));
    EXPECT_EQ(e.outcome, EstimateOutcome::Converged);
    EXPECT_EQ(r.report.find("BAD DATA"), std::string::npos);
    for (const std::string* text : {&r.trace, &r.report})
      EXPECT_FALSE(std::regex_search(*text, std::regex("\\b(nan|inf)\\b")));

    auto listed = [](const std::vector<std::string>& v, const std::string& name) {
      return std::find(v.begin(), v.end(), name) != v.end();
    };
    // Each state: undetermined in words, or the power-flow state.
    for (int k = 1; k <= e.NBUSES; ++k) {
      const std::string name = snap.busname[e.BUSLIST[k]].str();
      SCOPED_TRACE(name);
      const bool V_open = listed(c.open_V, name), theta_open = listed(c.open_theta, name);
      EXPECT_EQ(e.V_determined(k), !V_open);
      EXPECT_EQ(e.theta_determined(k), !theta_open);
      const std::vector<std::string> row = bus_row(r.report, name);
      ASSERT_EQ(row.size(), 2u);
      EXPECT_EQ(row[0] == "undetermined", V_open);
      EXPECT_EQ(row[1] == "undetermined", theta_open);
      const int b = fixture::engine_bus(solved, snap, e.BUSLIST[k]);
      // 1e-5: the file's three decimals of kV
      if (!V_open) {
        EXPECT_NEAR(e.XSTATE[k], solved.c.VMAG[b], 1e-5);
      }
      if (!theta_open) {
        EXPECT_NEAR(e.XSTATE[e.NBUSES + k], solved.c.VANG[b] / loadflow::kDegreesPerRadian, 1e-5);
      }
    }
    // The measurements left out are those at an undetermined state, each shown untested.
    int open = 0;
    for (int m = 1; m <= e.tab.NM; ++m) {
      if (!e.tab.open[m]) continue;
      ++open;
      const std::string at = snap.busname[e.BUSLIST[e.tab.MB[m]]].str(),
                        other = snap.busname[e.BUSLIST[e.tab.ME[m]]].str();
      EXPECT_TRUE(listed(c.open_theta, at) || listed(c.open_theta, other)) << m;
    }
    EXPECT_EQ(open, c.open_measurements);
    EXPECT_EQ(count(r.report, "undetermined (not tested)"), open);
    EXPECT_EQ(count(r.report, "rest on undetermined states: left out of the bad-data test"),
              open > 0 ? 1 : 0);

    // A flow is known when no undetermined state moves it: both ends fixed, or both
    // ends in the pair that floats together with their voltages known.
    const estimation::EstimatedFlows f = estimation::estimated_flows(snap, e);
    const loadflow::NetworkCase& pf = solved.c;
    for (int l = 1; l <= snap.Liin; ++l) {
      const std::string from = snap.busname[snap.MP1[l]].str(), to = snap.busname[snap.MQ1[l]].str();
      const bool fixed = !listed(c.open_theta, from) && !listed(c.open_theta, to);
      const bool together = listed(c.open_theta, from) && listed(c.open_theta, to) && c.open_V.empty() &&
                            c.open_theta.size() == 2;
      EXPECT_EQ(f.line_known[l], fixed || together) << l;
      if (!f.line_known[l]) continue;
      EXPECT_NEAR(f.Pin[l], pf.Pin[l], 1e-4) << l;
      EXPECT_NEAR(f.Qout[l], pf.Qout[l], 1e-4) << l;
    }
    for (int k = 1; k <= e.NBUSES; ++k) {
      if (!f.bus_known[e.BUSLIST[k]]) continue;
      double P, Q;
      fixture::solved_injection(pf, fixture::engine_bus(solved, snap, e.BUSLIST[k]), P, Q);
      EXPECT_NEAR(f.P[e.BUSLIST[k]], P, 2e-4) << k;
      EXPECT_NEAR(f.Q[e.BUSLIST[k]], Q, 2e-4) << k;
    }
  }
}

namespace {

// A three-bus case of a line, a transformer (tap 1.05 at bus 1) and two parallel lines,
// every flow, injection and voltage measured; bus 3 is the reference.
Snapshot three_bus() {
  using namespace estimation;
  Snapshot s = bare_snapshot(3, 1.03f);
  add_line(s, 1, 2, 0.02f, 0.08f, 0.01f);
  // With a tap of 1.05 this is stored as Xpu = 0.105 and Ypu = 1.05, not as a shunt.
  add_line(s, 1, 3, 0.0f, 0.1f, 1.05f, 2);
  add_line(s, 2, 3, 0.03f, 0.12f, 0.015f);
  // Repeats the line before it on purpose: two lines between the same buses must both be added
  // into the gain matrix.
  add_line(s, 2, 3, 0.03f, 0.12f, 0.015f);
  // Status slots come in fours and the second of each group, e = 2, 6, 10 and so on, stays
  // excluded.
  for (int e = 1; e <= line_status(s.NLINES, ToEnd, MeasV); ++e)
    if ((e - 1) % 4 != 1) measure(s, e);
  // These readings need not fit together, as the tests using this case check the model's values
  // and derivatives and do not solve for a state.
  for (int b = 1; b <= 3; ++b) s.PBUS[b] = s.QBUS[b] = 1e6f * static_cast<float>(b);
  for (int l = 1; l <= s.NLINES; ++l) s.Pin[l] = s.Qin[l] = s.Pout[l] = s.Qout[l] = 2e6f;
  for (int l = 1; l <= s.NLINES; ++l) s.Vfrom[l] = s.Vto[l] = 1.0f;
  return s;
}

// Stops after the measurement table, so the model functions can be called on a state the test
// chooses. Unit weights reduce H^T W H to H^T H, which the gain-matrix test relies on.
void build(const Snapshot& s, Estimator& e) {
  plat::CaptureScope quiet;
  estimation::build_measurements(s, e, 0.1f);
  for (int k = 1; k <= e.tab.T + 2; ++k) e.tab.W[k] = 1.0f;
}

// h of measurement m at X, through calch.
float h_at(const Snapshot& s, Estimator& e, const estimation::StateVector& X, int m) {
  // Overwrites the estimator's state and recomputes hX, so the caller must put its own state back
  // before using e further.
  e.XSTATE = X;
  estimation::calch(s, e);
  return e.tab.hX[m];
}

}  // namespace

TEST(Estimate, TransformerFlowsFollowTheTapModelAtEachEnd) {
  harness::TempDir dir;
  const Snapshot s = three_bus();
  Estimator e;
  build(s, e);
  // V1 = 1.01 at 0.05 rad, V3 = 1.03 at 0: the tap model with y = 1/(jX), tap a at 1:
  //   I1 = y/a^2 V1 - y/a V3,  I3 = -y/a V1 + y V3.
  e.XSTATE[1] = 1.01f, e.XSTATE[2] = 0.99f, e.XSTATE[3] = 1.03f;
  e.XSTATE[4] = 0.05f, e.XSTATE[5] = -0.02f, e.XSTATE[6] = 0.0f;
  estimation::calch(s, e);
  const std::complex<double> y = 1.0 / std::complex<double>(0.0, 0.1), V1 = std::polar(1.01, 0.05), V3 = 1.03;
  const double a = 1.05;
  // Complex power into the line is V times the conjugate of the current, with the currents of the
  // tap model above.
  const std::complex<double> S1 = V1 * std::conj(y / (a * a) * V1 - y / a * V3);
  const std::complex<double> S3 = V3 * std::conj(-y / a * V1 + y * V3);
  int checked = 0;
  for (int m = e.tab.NINJ + 1; m <= e.tab.NM; ++m) {
    if (e.tab.ML[m] != 2 || e.tab.MT[m] == estimation::kVoltage) continue;
    const std::complex<double> S = e.tab.MSIDE[m] == estimation::kFromEnd ? S1 : S3;
    const double expected = e.tab.MT[m] == estimation::kRealPower ? S.real() : S.imag();
    EXPECT_NEAR(e.tab.hX[m], expected, 1e-5) << m;
    ++checked;
  }
  // P and Q at both ends make four; the count keeps the loop from passing without having compared
  // anything.
  EXPECT_EQ(checked, 4);
  EXPECT_EQ(e.tab.MT[e.tab.NM + 3 * 2], estimation::kTransformer);  // the transformer's pseudo-measurement
  EXPECT_EQ(e.tab.ZM[e.tab.NM + 3 * 2], 0.0f);
}

TEST(Estimate, FlatStartRowsAndGainMatrixAgreeWithFiniteDifferencesOfTheModel) {
  harness::TempDir dir;
  const Snapshot s = three_bus();
  Estimator e;
  build(s, e);
  const int NB = e.NBUSES, NNS = e.NNS(), n = e.reduced();
  estimation::StateVector flat;
  for (int i = 1; i <= NB; ++i) flat[i] = s.V_REF;
  // H0 by central differences of calch at the flat start.
  std::vector<std::vector<double>> H(static_cast<std::size_t>(e.tab.NM + 1), std::vector<double>(NNS + 1));
  const float delta = 1e-3f;
  for (int i = 1; i <= NNS; ++i) {
    estimation::StateVector up = flat, down = flat;
    up[i] += delta, down[i] -= delta;
    for (int m = 1; m <= e.tab.NM; ++m) H[m][i] = (h_at(s, e, up, m) - h_at(s, e, down, m)) / (2.0 * delta);
  }
  e.XSTATE = flat;
  for (int m = 1; m <= e.tab.NM; ++m) {
    estimation::StateVector row;
    estimation::calcgrad1(s, e, row, m);
    for (int i = 1; i <= NNS; ++i) EXPECT_NEAR(row[i], H[m][i], 2e-2) << "m " << m << " state " << i;
  }
  // Info times the reduced H0^T W H0 is the identity, the parallel lines included.
  {
    plat::CaptureScope quiet;
    plat::TextFile report;
    ASSERT_TRUE(report.open("pwr_sys.est", plat::TextFile::Replace));
    e.ELIM[1] = NB;
    estimation::BusNames names;
    ASSERT_TRUE(estimation::info(s, e, estimation::estimator_form(Variant::stateest), names, report));
  }
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) {
        double A = 0.0;
        const int sk = estimation::reduced_to_state(k, NB), sc = estimation::reduced_to_state(c, NB);
        for (int m = 1; m <= e.tab.NM; ++m) A += H[m][sk] * H[m][sc];
        sum += e.Info(r, k) * A;
      }
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-2) << r << "," << c;
    }
}

// The flows must come from the line model and the estimated state, not from table positions, so
// they have to be right even for quantities that were not measured.
TEST(Estimate, EstimatedFlowsAndInjectionsAreThoseOfThePowerFlow) {
  harness::TempDir dir;
  const fixture::Solved solved = fixture::solved_example();
  Snapshot snap = fixture::snapshot_of(solved);
  // With line 2's flows and a bus injection excluded, the table no longer holds them
  // where a fixed layout would look; the line model still gives them.
  for (auto end : {estimation::FromEnd, estimation::ToEnd})
    for (auto q : {estimation::MeasP, estimation::MeasQ})
      snap.MSTAT[estimation::line_status(2, end, q)] = estimation::kExcluded;
  snap.MSTAT[estimation::bus_status(3, estimation::MeasP)] = estimation::kExcluded;
  Result r = run(snap);
  const estimation::EstimatedFlows f = estimation::estimated_flows(snap, *r.e);
  const loadflow::NetworkCase& c = solved.c;
  for (int l = 1; l <= snap.Liin; ++l) {
    ASSERT_TRUE(f.line_known[l]);
    // Snapshot line l is engine line l, possibly with the ends of the switch exchanged.
    // 1e-4 p.u.: an angle good to 2e-7 rad across line 6's impedance of 0.0024 p.u.
    EXPECT_NEAR(f.Pin[l], c.Pin[l], 1e-4) << l;
    EXPECT_NEAR(f.Qin[l], c.Qin[l], 1e-4) << l;
    EXPECT_NEAR(f.Pout[l], c.Pout[l], 1e-4) << l;
    EXPECT_NEAR(f.Qout[l], c.Qout[l], 1e-4) << l;
  }
  for (int b = 1; b <= snap.NBUSES; ++b) {
    double P, Q;
    fixture::solved_injection(c, fixture::engine_bus(solved, snap, b), P, Q);
    ASSERT_TRUE(f.bus_known[b]);
    EXPECT_NEAR(f.P[b], P, 2e-4) << b;
    EXPECT_NEAR(f.Q[b], Q, 2e-4) << b;
  }
}

// With P, Q and V at 21 buses and at both ends of 52 lines, NM = 63 + 312 = 375; three
// pseudo-measurements per line add 156, which makes 531. Both table limits are met exactly, so one
// more entry would not fit.
TEST(Estimate, TheLargestSnapshotTheTablesHoldFitsAndGivesItsState) {
  // 21 buses and 52 lines with everything measured: 375 real measurements and 531
  // entries, beyond the 500 of a fixed table.
  harness::TempDir dir;
  estimation::StateVector truth;
  const Snapshot snap = fixture::largest_snapshot(truth);
  Result r = run(snap);
  const Estimator& e = *r.e;
  EXPECT_EQ(e.tab.NM, estimation::kMaxReal);
  EXPECT_EQ(e.tab.T, estimation::kMaxEntries);
  EXPECT_EQ(e.outcome, EstimateOutcome::Converged);
  for (int i = 1; i <= 2 * e.NBUSES; ++i) EXPECT_NEAR(e.XSTATE[i], truth[i], 2e-6) << i;
}

TEST(Estimate, ASnapshotThatWouldDivideByZeroIsRefusedInOneLine) {
  struct Case {
    const char* name;
    void (*spoil)(Snapshot&);
    const char* reason;
  };
  const Case cases[] = {
      {"Sbase 0", [](Snapshot& s) { s.Sbase = 0; }, "The base power must be above 0 MW."},
      {"Sbase negative", [](Snapshot& s) { s.Sbase = -1e8f; }, "The base power must be above 0 MW."},
      {"Sbase that no p.u. flow survives", [](Snapshot& s) { s.Sbase = 1e-34f; },
       "A measurement on the base power of 1e-40 MW is beyond a float in p.u."},
      {"jumper", [](Snapshot& s) { s.Rpu[4] = s.Xpu[4] = 0; },
       "Line 4 has R = X = 0 and cannot be estimated."},
      {"tap 0",
       [](Snapshot& s) {
         s.LINTYPE[2] = 2;
         s.Ypu[2] = 0;
       },
       "Line 2 is a transformer with a tap of 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    Snapshot snap = fixture::snapshot_of(fixture::solved_example());
    c.spoil(snap);
    EXPECT_EQ(estimation::estimate_refusal(snap), c.reason);
    Result r = run(snap);
    EXPECT_EQ(r.e->outcome, EstimateOutcome::NoConvergence);
    EXPECT_EQ(r.report, std::string(c.reason) + "\n$\n");
    EXPECT_EQ(r.trace, std::string(c.reason) + "\n");
  }
}

// A folder bearing the file's name makes opening it for writing fail, without relying on access
// rights.
TEST(Estimate, AFileThatCannotBeWrittenOrReadEndsTheProgramWithItsMessage) {
  struct Case {
    const char* in_the_way;  // a folder where the file should be, or the file removed
    bool remove;
    const char* message;
  };
  const Case cases[] = {
      {"pwr_sys.est", false, "Error in writing to pwr_sys.est\n"},
      {"yyy", false, "Error in writing to yyy \n"},
      {"busname.dat", true, "Error in reading busnames\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_the_way);
    harness::TempDir dir;
    const Snapshot snap = fixture::snapshot_of(fixture::solved_example());
    if (c.remove)
      std::remove(c.in_the_way);
    else
      std::filesystem::create_directory(c.in_the_way);
    auto e = std::make_unique<Estimator>();
    plat::CaptureScope cap;
    // Stays 0 if estimate() returns normally, so the check below also fails when the program does
    // not end at all.
    int status = 0;
    try {
      estimation::estimate(snap, *e);
    } catch (const plat::ProgramExit& x) {
      status = x.status;
    }
    EXPECT_NE(status, 0);
    EXPECT_TRUE(cap.trace().ends_with(c.message));
  }
}

// Checks the order that other code uses to find entries by arithmetic.
TEST(Estimate, TheTableListsInjectionsByPositionThenFlowsByLineThenPseudoMeasurements) {
  harness::TempDir dir;
  const Snapshot snap = fixture::snapshot_of(fixture::solved_example());
  Estimator e;
  build(snap, e);
  const estimation::MeasurementTable& t = e.tab;
  for (int m = 2; m <= t.NINJ; ++m) EXPECT_LE(t.MB[m - 1], t.MB[m]) << m;
  // Starts at NINJ + 2 because each entry is compared with the one before it, and the first flow
  // must not be compared with the last injection.
  for (int m = t.NINJ + 2; m <= t.NM; ++m) {
    EXPECT_LE(t.ML[m - 1], t.ML[m]) << m;
    if (t.ML[m - 1] == t.ML[m]) {
      EXPECT_LE(t.MSIDE[m - 1], t.MSIDE[m]) << m;
    }
  }
  for (int k = 1; k <= e.NLINES; ++k) {
    // The three entries of line k begin here: NM + 1 for k = 1, NM + 4 for k = 2. L_sav turns the
    // estimator's line number into the snapshot's, whose R, X and Y give the expected values.
    const int m = t.NM + 3 * (k - 1) + 1, l = e.L_sav[k];
    EXPECT_EQ(t.MT[m], estimation::kSusceptance);
    EXPECT_FLOAT_EQ(t.ZM[m], -snap.Xpu[l] / (snap.Rpu[l] * snap.Rpu[l] + snap.Xpu[l] * snap.Xpu[l]));
    EXPECT_EQ(t.MT[m + 1], estimation::kConductance);
    EXPECT_EQ(t.MT[m + 2], estimation::kLineShunt);
    EXPECT_FLOAT_EQ(t.ZM[m + 2], snap.Ypu[l]);
  }
  // Line 7 (TA138 - MAR138) runs from position 5 to the reference at 6 after the switch.
  EXPECT_EQ(snap.MP1[7], 5);
  EXPECT_EQ(snap.MQ1[7], 6);
}

TEST(Estimate, LineestReadsEachStatusWhereItsBusDataSit) {
  // lineest's switch leaves the reference bus's data at index 5 with INJBUS[5] = 6:
  // excluding the P status at 5 removes the reference bus's P, not that of bus 5.
  harness::TempDir dir;
  Snapshot snap = fixture::snapshot_of(fixture::solved_example(), Variant::lineest);
  ASSERT_EQ(snap.INJBUS[5], 6);
  snap.MSTAT[estimation::bus_status(5, estimation::MeasP)] = estimation::kExcluded;
  Estimator e;
  build(snap, e);
  int P5 = 0, P6 = 0;
  for (int m = 1; m <= e.tab.NINJ; ++m) {
    if (e.tab.MT[m] != estimation::kRealPower) continue;
    if (e.tab.MB[m] == 5) {
      P5 = m;
      // The exchange works both ways: position 5 takes its value from index 6, as the reference
      // bus's data occupy index 5.
      EXPECT_FLOAT_EQ(e.tab.ZM[m], snap.PBUS[6] / snap.Sbase);
    }
    if (e.tab.MB[m] == 6) P6 = m;
  }
  // Bus 5 must still be present, which also proves that the value check in the loop was reached.
  EXPECT_NE(P5, 0);
  EXPECT_EQ(P6, 0);
}
