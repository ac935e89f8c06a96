// The constant gain matrix G = H0^T W H0 of the fixed-gain iteration, built once per
// run at the flat start over the states V_1..V_NB, theta_1..theta_(NB-1), with the
// reference voltage V_NB eliminated and the rest inverted in place into Info.
//
// G is positive semi-definite: states that the measurements do not determine make it
// singular. One state per direction of its null space is held at the flat start and
// leaves the inversion; the others are estimated.
#include <cmath>
#include <vector>

#include "estimation/estimator_core.h"
#include "loadflow/inverse.h"
#include "platform/console.h"

namespace estimation {
namespace {

// A = sum over the real measurements in the fit of w h h^T, h the flat-start derivative
// row.
void gain_matrix(const Snapshot& snap, const Estimator& e, double (*A)[kMaxStates + 1]) {
  const int NNS = e.NNS();
  for (int i = 0; i <= NNS; ++i)
    for (int j = 0; j <= NNS; ++j) A[i][j] = 0.0;
  StateVector h;
  int nz[kMaxStates];
  for (int m = 1; m <= e.tab.NM; ++m) {
    if (e.tab.open[m]) continue;
    calcgrad1(snap, e, h, m);
    const double w = e.tab.W[m];
    int count = 0;
    for (int i = 1; i <= NNS; ++i)
      if (h[i] != 0.0f) nz[count++] = i;
    for (int a = 0; a < count; ++a)
      for (int b = 0; b < count; ++b) A[nz[a]][nz[b]] += w * h[nz[a]] * h[nz[b]];
  }
}

}  // namespace

bool info(const Snapshot& snap, Estimator& e, const EstimatorForm& form, BusNames& names,
          plat::TextFile& report) {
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

  // Elimination: the states not listed in ELIM in increasing order, then those listed;
  // the listed ones are left out.
  int order[kMaxStates + 1];
  int n = 0;
  for (int i = 1; i <= NNS; ++i) {
    bool eliminated = false;
    for (int k = 1; k <= e.N_EL; ++k) eliminated = eliminated || e.ELIM[k] == i;
    if (!eliminated) order[++n] = i;
  }
  // A measurement that rests on an undetermined state cannot be fitted: the state is held
  // where it starts, not where the network has it. Without such measurements fewer states
  // may be determined, so the search goes on until it leaves no more out.
  static thread_local double A[kMaxStates + 1][kMaxStates + 1];
  std::vector<int> held;
  for (bool more = true; more;) {
    gain_matrix(snap, e, A);
    e.null_space = null_space(A, order, n, held);
    more = false;
    for (int m = 1; m <= e.tab.NM; ++m)
      if (!e.tab.open[m] && !measurement_determined(snap, e, m)) e.tab.open[m] = more = true;
  }
  report_undetermined(e, names, report);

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
