// Measurement functions of the estimator (the line model).
//
// A line l between the measuring bus s and the far bus f, with y = G + jB = 1/(R + jX)
// and the shunt susceptance g at the measuring end, carries into the line at s
//   S = V_s conj(y (V_s - V_f) + j g V_s),  theta = theta_s - theta_f:
//   p(l, s) = V_s [ G (V_s - V_f cos theta) - B V_f sin theta + g_c V_s ]
//   q(l, s) = V_s [ -B (V_s - V_f cos theta) - G V_f sin theta - g V_s ]
// A transformer of tap a at its from end (R and X already times a, so G + jB = y/a) is
// the pi section with the shunt admittances (1 - a)(G + jB)/a at its from end and
// (a - 1)(G + jB) at its to end: g their susceptance, g_c their conductance (0 for a line).
// An injection is the sum of p or q over the saved lines at its bus.
#include <cmath>

#include "estimation/estimator_core.h"

namespace estimation {

void series_admittance(float R, float X, float& G, float& B) {
  const float D = R * R + X * X;
  B = -X / D;
  G = R / D;
}

float shunt_term(const Snapshot& snap, const Estimator& e, int l, int side) {
  if (snap.LINTYPE[l] != 2) return snap.Ypu[l];
  const float a = snap.Ypu[l], B = e.BB[l];
  return side == kFromEnd ? (1.0f - a) * B / a : (a - 1.0f) * B;
}

float shunt_conductance(const Snapshot& snap, const Estimator& e, int l, int side) {
  if (snap.LINTYPE[l] != 2) return 0.0f;
  const float a = snap.Ypu[l], G = e.GG[l];
  return side == kFromEnd ? (1.0f - a) * G / a : (a - 1.0f) * G;
}

double term_p(const Snapshot& snap, const Estimator& e, const StateVector& X, const LineTerm& t) {
  const int NB = e.NBUSES;
  const double Vs = X[t.s], Vf = X[t.f], th = X[NB + t.s] - X[NB + t.f];
  const double G = e.GG[t.l], B = e.BB[t.l], gc = shunt_conductance(snap, e, t.l, t.side);
  return Vs * (G * (Vs - Vf * std::cos(th)) - B * Vf * std::sin(th) + gc * Vs);
}

double term_q(const Snapshot& snap, const Estimator& e, const StateVector& X, const LineTerm& t) {
  const int NB = e.NBUSES;
  const double Vs = X[t.s], Vf = X[t.f], th = X[NB + t.s] - X[NB + t.f];
  const double G = e.GG[t.l], B = e.BB[t.l], g = shunt_term(snap, e, t.l, t.side);
  return Vs * (-B * (Vs - Vf * std::cos(th)) - G * Vf * std::sin(th) - g * Vs);
}

namespace {

double injection(const Snapshot& snap, const Estimator& e, const StateVector& X, int s, bool reactive) {
  double sum = 0.0;
  for_each_injection_term(snap, e, s, [&](const LineTerm& t) {
    sum += reactive ? term_q(snap, e, X, t) : term_p(snap, e, X, t);
  });
  return sum;
}

}  // namespace

void calch(const Snapshot& snap, Estimator& e) {
  MeasurementTable& m = e.tab;
  m.hX.fill(0.0f);
  const StateVector& X = e.XSTATE;
  for (int i = 1; i <= m.NM; ++i) {
    const int s = m.MB[i];
    double h = 0.0;
    if (m.MT[i] == kVoltage) {
      h = X[s];
    } else if (i <= m.NINJ) {
      h = injection(snap, e, X, s, m.MT[i] == kReactivePower);
    } else {
      const LineTerm t{m.ML[i], s, m.ME[i], m.MSIDE[i]};
      h = m.MT[i] == kReactivePower ? term_q(snap, e, X, t) : term_p(snap, e, X, t);
    }
    m.hX[i] = static_cast<float>(h);
  }
}

EstimatedFlows estimated_flows(const Snapshot& snap, const Estimator& e) {
  EstimatedFlows out;
  Estimator model = e;  // GG and BB of every line the records hold, saved or not
  for (int l = 1; l <= snap.Liin; ++l) {
    const int fp = e.position_of(snap.MP1[l]), tp = e.position_of(snap.MQ1[l]);
    if (fp == 0 || tp == 0) continue;
    series_admittance(snap.Rpu[l], snap.Xpu[l], model.GG[l], model.BB[l]);
    out.line_known[l] = e.term_determined(fp, tp);
    const LineTerm from{l, fp, tp, kFromEnd}, to{l, tp, fp, kToEnd};
    out.Pin[l] = static_cast<float>(term_p(snap, model, e.XSTATE, from));
    out.Qin[l] = static_cast<float>(term_q(snap, model, e.XSTATE, from));
    out.Pout[l] = static_cast<float>(term_p(snap, model, e.XSTATE, to));
    out.Qout[l] = static_cast<float>(term_q(snap, model, e.XSTATE, to));
  }
  for (int s = 1; s <= e.NBUSES; ++s) {
    const int bus = e.BUSLIST[s];
    out.bus_known[bus] = injection_determined(snap, e, s);
    out.P[bus] = static_cast<float>(injection(snap, e, e.XSTATE, s, false));
    out.Q[bus] = static_cast<float>(injection(snap, e, e.XSTATE, s, true));
  }
  return out;
}

}  // namespace estimation
