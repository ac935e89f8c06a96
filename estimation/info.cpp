// The constant gain matrix G = H0^T W H0 of the fixed-gain iteration, built once per
// run at the flat start over the states V_1..V_NB, theta_1..theta_(NB-1), with the
// reference voltage V_NB eliminated and the rest inverted in place into Info.
//
// G is positive semi-definite: a state that the measurements do not determine makes it
// singular, with an empty row when nothing touches the state. Such states are named
// before the inversion and held at the flat start; the others are estimated.
#include <cmath>
#include <vector>

#include "estimation/estimator_core.h"
#include "loadflow/inverse.h"
#include "platform/console.h"

namespace estimation {
namespace {

// One line per bus that has a state nothing measures.
void report_undetermined(const Estimator& e, plat::TextFile& report) {
  for (int p = 1; p <= e.NBUSES; ++p) {
    bool V = false, theta = false;
    for (const UndeterminedState& u : e.undetermined)
      if (u.position == p) (u.angle ? theta : V) = true;
    if (!V && !theta) continue;
    const std::string line =
        plat::format("The measurements do not determine the %s of bus %s: its estimate is not determined\n",
                     V && theta ? "voltage and angle"
                     : V        ? "voltage"
                                : "angle",
                     busname_of(e.BUSLIST[p]).c_str());
    plat::tputs(line);
    report.puts(line);
  }
}

// The reduced states (positions in `order`) that the measurements leave undetermined:
// eliminating A in the order of the inversion, the pivot of such a state vanishes
// against its own diagonal, a zero row (nothing measures it) or a row that the states
// before it already fix (a part of the network that only its own flows measure, whose
// angles then float together). Each is held and the elimination goes on without it.
std::vector<int> held_states(const double (*A)[kMaxStates + 1], const int* order, int n) {
  constexpr double kVanishing = 1.0e-6;  // of the diagonal; G comes from single-precision rows
  static thread_local double M[kMaxStates + 1][kMaxStates + 1];
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) M[r][c] = A[order[r]][order[c]];
  std::vector<int> held;
  for (int k = 1; k <= n; ++k) {
    const double diagonal = A[order[k]][order[k]];
    if (!(std::fabs(M[k][k]) > kVanishing * std::fabs(diagonal))) {
      held.push_back(k);
      for (int i = k; i <= n; ++i) M[i][k] = M[k][i] = 0.0;
      continue;
    }
    for (int i = k + 1; i <= n; ++i) {
      const double f = M[i][k] / M[k][k];
      for (int j = k + 1; j <= n; ++j) M[i][j] -= f * M[k][j];
    }
  }
  return held;
}

}  // namespace

bool info(const Snapshot& snap, Estimator& e, const EstimatorForm& form, plat::TextFile& report) {
  const int NB = e.NBUSES, NNS = e.NNS();
  plat::tprintf("IN INFO SUBROUTINE N_EL=%3d PRINT=%2d\n", e.N_EL, snap.PRINT);
  plat::TextFile yyy;
  if (!yyy.open("yyy", plat::TextFile::Replace)) {
    plat::refuse("Error in writing to yyy \n");
  }
  plat::tprintf("State Vector \n");
  for (int i = 1; i <= NNS; ++i) plat::tprintf("  %7.4f\n", e.XSTATE[i]);
  const StateVector saved = e.XSTATE;
  plat::tprintf("Start matrix construction\n");
  for (int i = 1; i <= NB; ++i) {
    e.XSTATE[i] = e.XSTATE[NB];
    if (i < NB) e.XSTATE[NB + i] = 0.0f;
  }

  // A = sum over the real measurements of w h h^T, h the flat-start derivative row.
  static thread_local double A[kMaxStates + 1][kMaxStates + 1];
  for (int i = 0; i <= NNS; ++i)
    for (int j = 0; j <= NNS; ++j) A[i][j] = 0.0;
  StateVector h;
  int nz[kMaxStates];
  for (int m = 1; m <= e.tab.NM; ++m) {
    calcgrad1(snap, e, h, m);
    const double w = e.tab.W[m];
    int count = 0;
    for (int i = 1; i <= NNS; ++i)
      if (h[i] != 0.0f) nz[count++] = i;
    for (int a = 0; a < count; ++a)
      for (int b = 0; b < count; ++b) A[nz[a]][nz[b]] += w * h[nz[a]] * h[nz[b]];
  }

  // Elimination: the states not listed in ELIM in increasing order, then those listed;
  // the listed ones are left out.
  int order[kMaxStates + 1];
  int n = 0;
  for (int i = 1; i <= NNS; ++i) {
    bool eliminated = false;
    for (int k = 1; k <= e.N_EL; ++k) eliminated = eliminated || e.ELIM[k] == i;
    if (!eliminated) order[++n] = i;
  }
  const std::vector<int> held = held_states(A, order, n);
  e.undetermined.clear();
  for (int r : held) {
    const int state = order[r];
    e.undetermined.push_back(state <= NB ? UndeterminedState{state, false}
                                         : UndeterminedState{state - NB, true});
  }
  report_undetermined(e, report);

  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) e.Info(r, c) = static_cast<float>(A[order[r]][order[c]]);
  // A held state keeps its flat-start value: its row and column leave the inversion (a
  // zero pivot that stateest's inverse replaces and reports, a unit pivot for lineest's
  // plain one) and are cleared afterwards, so that no correction reaches it.
  for (int r : held) {
    for (int c = 1; c <= n; ++c) e.Info(r, c) = e.Info(c, r) = 0.0f;
    if (form.zero_pivot == loadflow::ZeroPivot::Stop) e.Info(r, r) = 1.0f;
  }

  plat::tprintf("call inverse NNS-N_EL=%3d\n", NNS - e.N_EL);
  bool ok = loadflow::inverse(e.Info, n, form.zero_pivot);
  for (int r : held)
    for (int c = 1; c <= n; ++c) e.Info(r, c) = e.Info(c, r) = 0.0f;
  for (int r = 1; r <= n && ok; ++r)
    for (int c = 1; c <= n && ok; ++c) ok = std::isfinite(e.Info(r, c));

  e.XSTATE = saved;
  if (!yyy.close()) {
    plat::refuse("Error in writing to yyy \n");
  }
  return ok;
}

}  // namespace estimation
