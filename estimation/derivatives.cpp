// Flat-start derivatives of the measurement functions (the constant Jacobian H0).
//
// At V_s = V_f = V0, theta = 0 the line terms p(l, s) and q(l, s) give
//   dp/dV_s = (2g_c + G) V0, dp/dV_f = -G V0,  dp/dth_s = -B V0^2,  dp/dth_f = B V0^2
//   dq/dV_s = -(2g + B) V0,  dq/dV_f = B V0,   dq/dth_s = -G V0^2,  dq/dth_f = G V0^2
// with g and g_c the shunt susceptance and conductance of the measuring end. The state vector is V_1..V_NB
// followed by theta_1..theta_(NB-1); derivatives by the reference angle theta_NB are dropped.
#include "estimation/estimator_core.h"

namespace estimation {
namespace {

void add_term(const Snapshot& snap, const Estimator& e, int type, const LineTerm& t, double V0,
              StateVector& g) {
  const int NB = e.NBUSES;
  const double G = e.GG[t.l], B = e.BB[t.l];
  double dVs, dVf, dths, dthf;
  if (type == kRealPower) {
    const double gc = shunt_conductance(snap, e, t.l, t.side);
    dVs = (2.0 * gc + G) * V0, dVf = -G * V0, dths = -B * V0 * V0, dthf = B * V0 * V0;
  } else {
    const double sh = shunt_term(snap, e, t.l, t.side);
    dVs = -(2.0 * sh + B) * V0, dVf = B * V0, dths = -G * V0 * V0, dthf = G * V0 * V0;
  }
  g[t.s] = static_cast<float>(g[t.s] + dVs);
  g[t.f] = static_cast<float>(g[t.f] + dVf);
  if (t.s < NB) g[NB + t.s] = static_cast<float>(g[NB + t.s] + dths);
  if (t.f < NB) g[NB + t.f] = static_cast<float>(g[NB + t.f] + dthf);
}

}  // namespace

void calcgrad1(const Snapshot& snap, const Estimator& e, StateVector& g, int m) {
  const MeasurementTable& tab = e.tab;
  for (int i = 1; i <= e.NNS(); ++i) g[i] = 0.0f;
  const double V0 = e.XSTATE[e.NBUSES];
  const int type = tab.MT[m], s = tab.MB[m];
  if (type == kVoltage) {
    g[s] = 1.0f;
  } else if (m <= tab.NINJ) {
    for_each_injection_term(snap, e, s, [&](const LineTerm& t) { add_term(snap, e, type, t, V0, g); });
  } else {
    add_term(snap, e, type, LineTerm{tab.ML[m], s, tab.ME[m], tab.MSIDE[m]}, V0, g);
  }
}

void calcgrad(const Snapshot& snap, const Estimator& e, StateVector& g) {
  const MeasurementTable& tab = e.tab;
  const int NNS = e.NNS();
  double sum[kMaxStates + 1] = {};
  StateVector row;
  for (int m = 1; m <= tab.NM; ++m) {
    if (tab.open[m]) continue;  // out of the fit
    const double err = (static_cast<double>(tab.hX[m]) - tab.ZM[m]) * tab.W[m];
    calcgrad1(snap, e, row, m);
    for (int i = 1; i <= NNS; ++i) sum[i] += err * row[i];
  }
  for (int i = 1; i <= NNS; ++i) g[i] = static_cast<float>(sum[i]);
}

}  // namespace estimation
