// Line flows, line currents, the slack injection and the losses of a solved state.
//
// With V_m the voltage of merged bus m, the current entering an element at its record's
// from end f and at its to end t is that of the element's two-port,
//   I_f = Yff V_f + Yft V_t,   I_t = Ytf V_f + Ytt V_t,
// and the power entering it S = V conj(I). The same two-ports built the admittance
// matrix, so the flows out of a bus add up to its injection, and the losses are
//   P_loss + j Q_loss = S_slack + sum_{i<n} S_i.
#include <cmath>

#include "loadflow/calcflow_internal.h"
#include "platform/console.h"

namespace loadflow {
namespace {

using plat::Complex;

Complex voltage(const FlowEngine& E, int m) {
  const double t = E.THETA[m];
  return {E.EC[m] * std::cos(t), E.EC[m] * std::sin(t)};
}

float signed_amps(Complex I) {
  const double a = CommonData::thousand * std::sqrt(I.re * I.re + I.im * I.im);
  return static_cast<float>(I.re < 0.0 ? -a : a);
}

void line_ends(FlowEngine& E) {
  NetworkCase& c = E.c;
  for (int L = 1; L <= E.NLIN; ++L) E.IFROM[L] = E.ITO[L] = Complex();
  for (int s = 1; s <= E.NBIN; ++s) {
    const int m = E.jumbus[s];
    Complex Is;
    if (s != E.SLKORIG && E.EC[m] != 0.0f) {
      const double P = E.PBUSPU[s], Q = E.QBUSPU[s], t = E.THETA[m];
      Is = {(P * std::cos(t) + Q * std::sin(t)) / E.EC[m], (P * std::sin(t) - Q * std::cos(t)) / E.EC[m]};
    }
    int jumpers = 0, jumper = 0;
    for (int L = 1; L <= E.NLIN; ++L) {
      if (E.LOF[L] != s && E.LOT[L] != s) continue;
      const int far = E.LOT[L] == s ? E.LOF[L] : E.LOT[L];
      const int q = E.jumbus[far];
      if (E.kind[L] == 3) {
        ++jumpers;
        jumper = L;
        continue;
      }
      const int k = E.entry_of_line[L];
      const double R = E.RNJ[k], X = E.XNJ[k], Y = E.YNJ[k];
      if (E.level(0)) {
        if (!E.traits.bus_in_rxc_line)
          plat::tprintf(" R,X,C = %7.3f %7.5f %7.3f\n", R, X, Y);
        else
          plat::tprintf("Bus %3d R,X,C = %7.3f %7.5f %7.3f\n", s, R, X, Y);
      }
      // The series branch of the element's pi: y, y/a of a transformer.
      const TwoPort el = element_two_port(E, k);
      const Complex y = E.TNJ[k] == 0 ? el.ff : -el.ft;
      plat::tprintf("G,B,Y  %7.3f %7.3f %7.3f\n", y.re, y.im, E.YSH[m][q]);
      const bool from = E.LOF[L] == s;
      const Complex Vm = voltage(E, m), Vq = voltage(E, q);
      const Complex I1 = from ? el.current(true, Vm, Vq) : el.current(false, Vq, Vm);
      if (from) {
        const Complex I2 = el.current(false, Vm, Vq);
        const Complex S1 = Vm * I1.conj(), S2 = Vq * I2.conj();
        c.Pin[L] = static_cast<float>(S1.re);
        c.Qin[L] = static_cast<float>(S1.im);
        c.Pout[L] = static_cast<float>(S2.re);
        c.Qout[L] = static_cast<float>(S2.im);
        E.IFROM[L] = I1;
        E.ITO[L] = I2;
        plat::tprintf(" %2d L1_Pow  = %8.2f Var = %8.2f\n", L, c.Pin[L], c.Qin[L]);
        plat::tprintf(" L2_Pow %2d = %8.2f Var = %8.2f\n", L, c.Pout[L], c.Qout[L]);
      }
      Is -= I1;
    }
    // A jumper carries what its bus injects less what the bus's other lines take.
    if (jumpers == 1) {
      if (E.LOF[jumper] == s) E.IFROM[jumper] = Is;
      if (E.LOT[jumper] == s) E.ITO[jumper] = Is;
    }
  }
}

// S_m = V_m sum_k conj(Y_mk V_k): what merged bus m injects at the solved state.
void merged_injection(const FlowEngine& E, int m, double& P, double& Q) {
  P = Q = 0;
  for (int k = 1; k <= E.NumBuses; ++k) {
    if (E.CONN[m][k] == 0) continue;
    const double t = static_cast<double>(E.THETA[m]) - E.THETA[k];
    const double VV = static_cast<double>(E.EC[m]) * E.EC[k];
    P += VV * (E.G(m, k) * std::cos(t) + E.B(m, k) * std::sin(t));
    Q += VV * (E.G(m, k) * std::sin(t) - E.B(m, k) * std::cos(t));
  }
}

// A regulated bus injects the Q that holds its voltage: that of its merged bus less the
// specified Q of the buses merged with it.
void solved_regulated_q(FlowEngine& E) {
  NetworkCase& c = E.c;
  for (int s = 1; s <= E.NBIN; ++s) {
    c.BUSREG[s] = 0;
    c.QREG[s] = 0;
    const int m = E.jumbus[s];
    if (!E.regulated() || s == E.SLKORIG || E.BINTYPE[s] != 3 || m == E.NumBuses) continue;
    double P = 0, Q = 0;
    merged_injection(E, m, P, Q);
    for (int o = 1; o <= E.NBIN; ++o)
      if (o != s && E.jumbus[o] == m) Q -= E.QBUSPU[o];
    c.BUSREG[s] = 1;
    c.QREG[s] = static_cast<float>(Q);
  }
}

}  // namespace

void flow_results(FlowEngine& E) {
  NetworkCase& c = E.c;
  const int n = E.NumBuses;
  line_ends(E);
  for (int L = 1; L <= E.NLIN; ++L) {
    E.AMPF[L] = signed_amps(E.IFROM[L]);
    E.AMPT[L] = signed_amps(E.ITO[L]);
  }
  for (int s = 1; s <= E.NBIN; ++s) c.VANG[s] = static_cast<float>(E.THETA[E.jumbus[s]] * kDegreesPerRadian);

  if (E.level(E.traits.final_level)) {
    const int full = E.NBIN / 8 * 8;
    E.file(" Final voltages, Buses 1..NBIN \n");
    for (int s = 1; s <= E.NBIN; ++s) {
      const double v = E.EC[E.jumbus[s]];
      if (s <= full) {
        E.file("%10.6f  ", v);
        if (s % 8 == 0) E.file("\n");
      } else {
        E.file("%10.8f  ", v);
      }
    }
    E.file("\n Final Phase Angles, Buses 1..NBIN, (deg) \n");
    for (int s = 1; s <= E.NBIN; ++s) {
      const double a = E.THETA[E.jumbus[s]] * kDegreesPerRadian;
      if (s <= full) {
        E.file(E.traits.angle_in_full_rows, a);
        if (s % 8 == 0) E.file("\n");
      } else {
        E.file(E.traits.angle_after_full_rows, a);
      }
    }
    E.file("\n   Calculated current into and out of the lines (amps)");
    E.file("%s", E.traits.amps_heading);
    for (int L = 1; L <= E.NLIN; ++L) E.file("\n %3d %12.3f %12.3f ", L, E.AMPF[L], E.AMPT[L]);
  }

  double Psl = 0, Qsl = 0;
  merged_injection(E, n, Psl, Qsl);
  solved_regulated_q(E);
  const float P_sl = static_cast<float>(Psl), Q_sl = static_cast<float>(Qsl);
  E.PBUSPU[E.SLKORIG] = P_sl;
  E.QBUSPU[E.SLKORIG] = Q_sl;
  if (E.level(1)) E.file("\n  Slack bus Power  (p.u.) =%10.3f ", P_sl);
  c.PSLACK = P_sl;
  c.QSLACK = Q_sl;
  if (E.level(E.traits.final_level)) {
    plat::tprintf(" Slack bus Real Power(p.u.) = %10.3f\n", P_sl);
    plat::tprintf(" Slack bus Reactive(p.u.)nnn = %10.3f\n", Q_sl);
    if (E.traits.p_and_q_injections) {
      E.file("\n P Injections. p.u. \n");
      for (int s = 1; s <= E.NBIN; ++s) E.file(" %12.3f", E.PBUSPU[s]);
      E.file("\n");
      E.file("\n Q Injections. p.u. \n");
      for (int s = 1; s <= E.NBIN; ++s) E.file(" %12.3f", E.QBUSPU[s]);
      E.file("\n");
    } else {
      E.file("%s", E.traits.injections_heading);
      for (int s = 1; s <= E.NBIN; ++s) E.file(" %12.3f", E.PBUSPU[s]);
      E.file("\n");
    }
  }

  double PL = Psl, QL = Qsl;
  for (int k = 1; k <= n - 1; ++k) PL += E.PMRG[k], QL += E.QMRG[k];
  // A regulated bus injects its solved Q, not the one specified.
  for (int s = 1; s <= E.NBIN; ++s)
    if (c.BUSREG[s] == 1) QL += c.QREG[s] - E.QBUSPU[s];
  if (E.level(E.traits.final_level)) {
    E.file("\n  Network Real Losses (p.u.) = %12.3f", PL);
    E.file("\n  Network Reactive Loss (p.u.)= %12.3f", QL);
  }
  for (int s = 1; s <= E.NBIN; ++s) {
    c.VMAG[s] = E.EC[E.jumbus[s]];
    plat::tprintf("  Voltage%2d = %8.4f angle = %8.6f\n", s, c.VMAG[s], c.VANG[s]);
  }
  c.PLOSS = static_cast<float>(PL);
  c.QLOSS = static_cast<float>(QL);
  if (E.level(1)) {
    E.file(" Real Losses(Watts) = %10.4f\n", c.PLOSS);
    E.file(" Reactive Losses(Vars) = %10.4f\n", c.QLOSS);
  }
}

}  // namespace loadflow
