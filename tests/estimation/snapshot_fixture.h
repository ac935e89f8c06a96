// Noise-free measurement snapshots made by solving a network with the power-flow engine
// and keeping what a save of that solution holds (flows, line-end voltages and
// injections at the precision of the file's formats; the slack's P and Q and the
// regulated buses' Q as solved), taken in with the estimators' conventions: buses
// numbered by first appearance, zero flows and injections excluded, the reference bus
// moved last and busname.dat written.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "estimation/estimator_core.h"
#include "estimation/snapshot.h"
#include "loadflow/calcflow.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/loadflow/fixtures/engine/cases.h"

namespace fixture {

using estimation::Snapshot;
using loadflow::NetworkCase;

// A value as the saved file holds it in the format fmt.
inline float as_saved(double v, const char* fmt) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, v);
  return std::strtof(text, nullptr);
}

// A solved network: the numbered case with its solution and the bus names.
struct Solved {
  NetworkCase c;
  std::vector<int> regulated;  // buses whose Q the engine sets
  bool converged = false;
};

inline Solved solve(NetworkCase c, const std::vector<std::string>& names, loadflow::FlowVariant v) {
  Solved s;
  for (int i = 1; i <= c.NBUSES; ++i) c.busname[i] = names[static_cast<std::size_t>(i - 1)];
  for (int L = 1; L <= c.NLINES; ++L) {
    if (c.tcomp[L] != 0.0f) s.regulated.push_back(c.MP1[L]);
    if (c.tcomp[c.NLINES + L] != 0.0f) s.regulated.push_back(c.MQ1[L]);
  }
  plat::CaptureScope quiet;
  s.converged = loadflow::calcflow(c, v) == loadflow::FlowOutcome::Converged;
  s.c = c;
  return s;
}

inline Solved solved_example() {
  return solve(engine_cases::example_network(), {"LNLTAP", "LNL138", "TB138", "CP138", "MAR138", "TA138"},
               loadflow::FlowVariant::Regulated);
}

// The example with a condenser SC (0 MW, 10 MVAR) on a line of no resistance from
// LNLTAP, which injects nothing: the line carries 0 MW, so that no real-power
// measurement reaches SC's angle (as in a well-known 14-bus case).
inline Solved solved_example_with_condenser() {
  NetworkCase c = engine_cases::example_network();  // no regulated end: tcomp stays 0
  const int sc = ++c.NBUSES, L = ++c.NLINES;
  c.Liin = L;
  c.QBUS[sc] = 10e6f;
  c.MP1[L] = 1, c.MQ1[L] = sc;
  c.X100[L] = 5.0f, c.Xpu[L] = 0.05f;
  c.LINTYPE[L] = 1;
  return solve(c, {"LNLTAP", "LNL138", "TB138", "CP138", "MAR138", "TA138", "SC"},
               loadflow::FlowVariant::Regulated);
}

inline std::vector<std::string> numbered_names(int n, const char* prefix) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back(plat::format("%s%d", prefix, i));
  return names;
}

// The made-up 14-bus mesh with three transformers (one with resistance) and three
// regulated buses.
inline Solved solved_fourteen_bus() {
  return solve(engine_cases::fourteen_bus_network(), numbered_names(14, "BUS"),
               loadflow::FlowVariant::Regulated);
}

// The solved injection of bus b, p.u.: the flows into the lines at its ends.
inline void solved_injection(const NetworkCase& c, int b, double& P, double& Q) {
  P = Q = 0.0;
  for (int L = 1; L <= c.NLINES; ++L) {
    if (c.MP1[L] == b) P += c.Pin[L], Q += c.Qin[L];
    if (c.MQ1[L] == b) P += c.Pout[L], Q += c.Qout[L];
  }
}

// busname.dat of the snapshot's buses in the current directory.
inline void write_busname_list(const Snapshot& snap) {
  plat::TextFile f;
  if (!f.open("busname.dat", plat::TextFile::Replace)) return;
  for (int j = 1; j <= snap.NBUSES; ++j) f.printf("%4d %15s\n", j, snap.busname[j].c_str());
  f.close();
}

// The snapshot of the solved case as stateest or lineest takes it in, reference bus
// switched last, busname.dat written in the current directory. slack_bus: the bus whose
// injection record is the reference (the engine's slack).
inline Snapshot snapshot_of(const Solved& s, estimation::Variant variant = estimation::Variant::stateest) {
  using namespace estimation;
  const NetworkCase& c = s.c;
  Snapshot snap;
  snap.variant = variant;
  snap.MSTAT.fill(kAvailable);
  snap.Liin = snap.NLINES = c.NLINES;
  snap.Sbase = c.Sbase;
  snap.BSMW = c.Sbase / 1e6f;
  snap.Vnominal = c.Vnominal;
  const float S = c.BSMW;
  plat::Table<int, CommonData::MAX_B> pf_bus;  // engine bus of each snapshot bus
  auto number = [&](int engine_bus, float kV) {
    for (int b = 1; b <= snap.NBUSES; ++b)
      if (pf_bus[b] == engine_bus) return b;
    const int b = ++snap.NBUSES;
    pf_bus[b] = engine_bus;
    snap.busname[b] = c.busname[engine_bus].str();
    snap.BSTAT[b] = snap.INJSTAT[b] = 1;
    snap.INJBUS[b] = b;
    snap.VBUS[b] = kV / c.Vnominal;
    if (kV == 0.0f) snap.MSTAT[bus_status(b, MeasV)] = kExcluded;
    return b;
  };
  for (int L = 1; L <= c.NLINES; ++L) {
    const float kVf = as_saved(c.VMAG[c.MP1[L]] * c.Vnominal, "%7.3f");
    const float kVt = as_saved(c.VMAG[c.MQ1[L]] * c.Vnominal, "%7.3f");
    snap.Linename[L] = plat::format("LINE%d", L);
    snap.MP1[L] = number(c.MP1[L], kVf);
    snap.MQ1[L] = number(c.MQ1[L], kVt);
    const float flows[4] = {as_saved(c.Pin[L] * S, "%6.3f"), as_saved(c.Qin[L] * S, "%6.3f"),
                            as_saved(c.Pout[L] * S, "%6.3f"), as_saved(c.Qout[L] * S, "%6.3f")};
    snap.Pin[L] = flows[0] * 1e6f, snap.Qin[L] = flows[1] * 1e6f;
    snap.Pout[L] = flows[2] * 1e6f, snap.Qout[L] = flows[3] * 1e6f;
    const Quantity q[4] = {MeasP, MeasQ, MeasP, MeasQ};
    const End e[4] = {FromEnd, FromEnd, ToEnd, ToEnd};
    for (int k = 0; k < 4; ++k)
      if (flows[k] == 0.0f) snap.MSTAT[line_status(L, e[k], q[k])] = kExcluded;
    snap.LMEAS[2 * L - 1] = snap.LMEAS[2 * L] = 1;
    snap.Vfrom[L] = kVf / c.Vnominal, snap.Vto[L] = kVt / c.Vnominal;
    const float R = c.R100[L], X = c.X100[L], Y = c.Y100[L];
    snap.R100[L] = R, snap.X100[L] = X, snap.Y100[L] = Y;
    snap.LINTYPEread[L] = c.LINTYPE[L];
    if (variant == Variant::stateest && c.LINTYPE[L] == 2) {
      snap.Rpu[L] = Y * R / 100, snap.Xpu[L] = Y * X / 100, snap.Ypu[L] = Y;
      snap.LINTYPE[L] = 2;
    } else {
      snap.Rpu[L] = R / 100, snap.Xpu[L] = X / 100, snap.Ypu[L] = Y * 0.5f / 100;
      snap.LINTYPE[L] = 1;
    }
  }
  // One injection record per bus, in snapshot order; the slack's P and Q and the
  // regulated buses' Q as solved.
  int reference = 0;
  for (int b = 1; b <= snap.NBUSES; ++b) {
    const int pb = pf_bus[b];
    double P = c.PBUS[pb] / c.Sbase, Q = c.QBUS[pb] / c.Sbase, Ps, Qs;
    solved_injection(c, pb, Ps, Qs);
    if (pb == c.Nslk) P = Ps, Q = Qs, reference = b;
    for (int r : s.regulated)
      if (r == pb) Q = Qs;
    const float MW = as_saved(P * S, "%7.4f"), MVAR = as_saved(Q * S, "%7.4f");
    snap.INJNAME[b] = snap.busname[b];
    snap.PBUS[b] = MW * 1e6f, snap.QBUS[b] = MVAR * 1e6f;
    if (MW == 0.0f) snap.MSTAT[bus_status(b, MeasP)] = kExcluded;
    if (MVAR == 0.0f) snap.MSTAT[bus_status(b, MeasQ)] = kExcluded;
  }
  snap.Ninj = snap.NBUSES;
  snap.Nslk = snap.NslkRecord = reference;
  // The reference bus last, with its data.
  const int R = reference, N = snap.NBUSES;
  for (int j = 1; j <= N; ++j) snap.jumbus[j] = j;
  if (R != N) {
    std::swap(snap.busname[R], snap.busname[N]);
    std::swap(snap.jumbus[R], snap.jumbus[N]);
    if (variant == Variant::stateest) {
      std::swap(snap.INJSTAT[R], snap.INJSTAT[N]);
      std::swap(snap.PBUS[R], snap.PBUS[N]);
      std::swap(snap.QBUS[R], snap.QBUS[N]);
      std::swap(snap.VBUS[R], snap.VBUS[N]);
      for (int q = 1; q <= 4; ++q) std::swap(snap.MSTAT[4 * (R - 1) + q], snap.MSTAT[4 * (N - 1) + q]);
    } else {
      std::swap(snap.INJBUS[R], snap.INJBUS[N]);
      std::swap(snap.INJSTAT[R], snap.INJSTAT[N]);
    }
    for (int L = 1; L <= snap.NLINES; ++L) {
      snap.MP1[L] = snap.jumbus[snap.MP1[L]];
      snap.MQ1[L] = snap.jumbus[snap.MQ1[L]];
    }
  }
  snap.V_REF = variant == Variant::stateest ? snap.VBUS[N] : snap.VBUS[R];
  // What estdriver excludes before each run.
  for (int b = 1; b <= CommonData::MAX_B; ++b) {
    snap.MSTAT[bus_status(b, MeasI)] = kExcluded;
    if (variant == Variant::lineest) snap.MSTAT[bus_status(b, MeasV)] = kExcluded;
  }
  for (int L = 1; L <= CommonData::MAX_L; ++L)
    for (End e : {FromEnd, ToEnd}) {
      snap.MSTAT[line_status(L, e, MeasI)] = kExcluded;
      if (variant == Variant::lineest) snap.MSTAT[line_status(L, e, MeasV)] = kExcluded;
    }
  write_busname_list(snap);
  return snap;
}

// The engine bus that estimation position k of the snapshot stands for.
inline int engine_bus(const Solved& s, const Snapshot& snap, int k) {
  for (int b = 1; b <= s.c.NBUSES; ++b)
    if (s.c.busname[b].str() == snap.busname[k].str()) return b;
  return 0;
}

// The largest snapshot the tables hold: 21 buses, 52 lines (a ring, chords to the bus
// after next and to the fifth bus on), every P, Q and V of every bus and line end
// measured, the values those of a known state through the estimator's line model.
// Bus 21 is the reference. truth receives the state.
inline Snapshot largest_snapshot(estimation::StateVector& truth) {
  using namespace estimation;
  constexpr int NB = CommonData::MAX_B;
  Snapshot s;
  s.MSTAT.fill(kAvailable);
  s.NBUSES = NB;
  s.Nslk = s.NslkRecord = NB;
  s.Sbase = 1e8f;
  s.Vnominal = 138.0f;
  for (int b = 1; b <= NB; ++b) {
    s.BSTAT[b] = s.INJSTAT[b] = 1;
    s.INJBUS[b] = s.jumbus[b] = b;
    s.busname[b] = plat::format("NODE%d", b);
    s.INJNAME[b] = s.busname[b];
    s.MSTAT[bus_status(b, MeasI)] = kExcluded;
  }
  s.Ninj = NB;
  auto add = [&](int from, int to) {
    const int l = ++s.NLINES;
    const float k = static_cast<float>(l % 7);
    s.Linename[l] = plat::format("L%d", l);
    s.MP1[l] = from, s.MQ1[l] = to;
    s.LINTYPE[l] = 1;
    s.Rpu[l] = 0.01f + 0.002f * k, s.Xpu[l] = 0.05f + 0.01f * k, s.Ypu[l] = 0.01f;
    s.LMEAS[2 * l - 1] = s.LMEAS[2 * l] = 1;
    for (End e : {FromEnd, ToEnd}) s.MSTAT[line_status(l, e, MeasI)] = kExcluded;
  };
  for (int b = 1; b <= NB; ++b) add(b, b % NB + 1);
  for (int b = 1; b <= NB; ++b) add(b, (b + 1) % NB + 1);
  for (int b = 1; b <= 10; ++b) add(b, b + 5);
  s.Liin = s.NLINES;
  for (int b = 1; b <= NB; ++b) {
    truth[b] = 1.0f + 0.02f * std::sin(static_cast<float>(b));
    truth[NB + b] = b == NB ? 0.0f : -0.01f * static_cast<float>(b % 9);
  }
  s.V_REF = truth[NB];
  auto e = std::make_unique<Estimator>();
  {
    plat::CaptureScope quiet;
    build_measurements(s, *e, s.STEST);
  }
  e->XSTATE = truth;
  const EstimatedFlows f = estimated_flows(s, *e);
  for (int l = 1; l <= s.NLINES; ++l) {
    s.Pin[l] = f.Pin[l] * s.Sbase, s.Qin[l] = f.Qin[l] * s.Sbase;
    s.Pout[l] = f.Pout[l] * s.Sbase, s.Qout[l] = f.Qout[l] * s.Sbase;
    s.Vfrom[l] = truth[s.MP1[l]], s.Vto[l] = truth[s.MQ1[l]];
  }
  for (int b = 1; b <= NB; ++b) {
    s.PBUS[b] = f.P[b] * s.Sbase, s.QBUS[b] = f.Q[b] * s.Sbase;
    s.VBUS[b] = truth[b];
  }
  write_busname_list(s);
  return s;
}

}  // namespace fixture
