// DC power flow.
//
// With every bus at 1 p.u., resistance neglected and small angle differences, the
// real power entering line j = (p, q) at p is
//     P_pq = (theta_p - theta_q) / x_j                          (p.u., radians)
// and the injection of bus i is the sum over its lines:
//     P_i = sum_j B_ij theta_j,   B_ii = sum 1/x over lines at i,  B_pq = -sum 1/x over p-q lines.
// B is singular (its rows add up to zero); fixing theta_s = 0 at the slack s and
// striking row and column s leaves the reduced B', which is regular when every bus
// is connected to the slack. Then
//     theta = B'^-1 P       (the inverse is traced as "Zbus")
// over the non-slack buses in bus order; the slack injects minus the sum of the other
// injections, whatever its own record specifies.
#include "loadflow/calcangle.h"

#include "loadflow/degrees.h"
#include "loadflow/inverse.h"
#include "loadflow/islands.h"
#include "loadflow/real_matrix.h"
#include "platform/console.h"
#include "platform/text.h"

namespace loadflow {

// A bus without a record injects nothing, and several records of one bus add up.
float dc_injection(const DcCase& c, const InjTable<float>& P, const CaseName& bus) {
  float sum = 0.0f;
  for (int k = 1; k <= c.Ninj; ++k)
    if (plat::same_name(c.INJNAME[k], bus)) sum += P[k];
  return sum;
}

AngleOutcome refuse_angles(std::string why) {
  plat::tprintf("DC power flow not solved: %s\n", why.c_str());
  return {false, std::move(why)};
}

std::string dc_injection_refusal(const DcCase& c) {
  for (int k = 1; k <= c.Ninj; ++k)
    if (!plat::within_float_limit(c.PINJ[k] * 1e6) || !plat::within_float_limit(c.QINJ[k] * 1e6))
      return plat::format("the injection of record %d (%s) is beyond what a case can hold in W", k,
                          c.INJNAME[k].c_str());
  return {};
}

namespace {

// The reasons a case has no DC solution, found before anything is computed.
std::string unsolvable(const DcCase& c, int s) {
  if (s < 1 || s > c.NBUSES) return plat::format("no bus bears the slack name %s", c.Saveslk.c_str());
  // Per-unit injections need a base; a file written from infinite angles could not
  // be read again.
  if (!(c.Sbase > 0.0f)) return plat::format("the base power Sbase is %.0f MW", c.Sbase / 1e6);
  for (int j = 1; j <= c.NLINES; ++j)
    if (c.Xpu[j] == 0.0f)
      return plat::format("line %s (#%2d) has X = 0, which has no DC admittance", c.Linename[j].c_str(), j);
  if (int i = bus_without_path(c, s); i != 0)
    return plat::format("bus %s is not connected to the slack bus %s", c.busname[i].c_str(),
                        c.busname[s].c_str());
  // The injections of a bus add up, in MW as shown and in p.u. as solved.
  for (int i = 1; i <= c.NBUSES; ++i) {
    double mw = 0, w = 0;
    for (int k = 1; k <= c.Ninj; ++k)
      if (plat::same_name(c.INJNAME[k], c.busname[i])) {
        mw += c.PINJ[k];
        w += c.PINJW[k];
      }
    if (!plat::within_float_limit(mw) || !plat::within_float_limit(w / c.Sbase))
      return plat::format("the injections of bus %s add up beyond what a case can hold",
                          c.busname[i].c_str());
  }
  return {};
}

// Whether the angles, the line flows in MW and the slack's injection that the result
// pages show and the save writes are all finite numbers a case can hold.
bool solution_fits(const DcCase& c) {
  const double S = c.Sbase / 1e6;
  if (!plat::within_float_limit(c.PSLACK * S)) return false;
  for (int i = 1; i <= c.NBUSES; ++i)
    if (!plat::within_float_limit(c.Angle[i] * kDegreesPerRadian)) return false;
  for (int j = 1; j <= c.NLINES; ++j) {
    const float p = dc_line_flow(c, j);
    if (!plat::within_float_limit(p) || !plat::within_float_limit(p * S)) return false;
  }
  return true;
}

void trace_matrix(const RealMatrix& B, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) plat::tprintf("i,j= %3d %3d  JK = %7.4f\n", i, j, B(i, j));
}

}  // namespace

AngleOutcome calcangle(DcCase& c, DcVariant variant) {
  const int n = c.NBUSES;
  // Nslk comes from the file or a dialogue and may lie outside the bus list.
  const char* at_Nslk = c.Nslk >= 1 && c.Nslk <= c.cap.buses ? c.busname[c.Nslk].c_str() : "";
  plat::tprintf("In calcangle.  From input,slack bus no. =%2d %s\n", c.Nslk, at_Nslk);

  // The name decides which bus is the slack; Nslk is only a position in the
  // injection list. Without a bus of that name the right-hand side would take a row
  // for every bus and no longer line up with the reduced matrix.
  int s = 0;
  for (int i = 1; i <= n; ++i)
    if (plat::same_name(c.busname[i], c.Saveslk)) {
      plat::tprintf("Slack bus should be no.= %2d %s\n", i, c.busname[i].c_str());
      s = i;
    }
  if (std::string why = unsolvable(c, s); !why.empty()) return refuse_angles(why);

  RealMatrix B;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) B(i, j) = 0.0f;
  for (int j = 1; j <= c.NLINES; ++j) plat::tprintf("i = %2d MP1 = %2d MQ1 = %2d \n", j, c.MP1[j], c.MQ1[j]);

  // Each line enters once, at its from bus; parallel lines add their admittances.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= c.NLINES; ++j) {
      if (!plat::same_name(c.frombus[j], c.busname[i])) continue;
      const int INN = c.MP1[j], JNN = c.MQ1[j];
      const float y = 1.0f / c.Xpu[j];
      plat::tprintf("j= %3d INN = %2d JNN = %2d enter admittance y = %7.4f\n", j, INN, JNN, y);
      B(INN, INN) += y;
      B(INN, JNN) -= y;
      B(JNN, JNN) += y;
      B(JNN, INN) -= y;
    }

  plat::tprintf("Delete row and column of slack bus =%2d\n", s);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      plat::tprintf("i,j= %3d %3d  JK = %7.4f\n", i, j, B(i, j));
      if (j > s) B(i, j - 1) = B(i, j);
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n - 1; ++j)
      if (i > s) B(i - 1, j) = B(i, j);

  plat::tputs("Matrix to invert\n");
  trace_matrix(B, n - 1);
  // A connected network of nonzero reactances can still give a zero pivot (series
  // capacitors cancelling an inductance); the inverse is then unusable.
  if (!inverse(B, n - 1)) return refuse_angles("the susceptance matrix has a zero pivot");
  plat::tputs("Zbus matrix\n");
  trace_matrix(B, n - 1);

  // Right-hand side: one entry per non-slack bus, in bus order, so that entry m meets
  // row m of the inverse.
  InjTable<float> RHS;
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    if (i != s) {
      m = m + 1;
      RHS[m] = dc_injection(c, c.PINJW, c.busname[i]) / c.Sbase;
    }
    if (variant == DcVariant::Area)
      plat::tprintf("i= %2d RHS[%2d] = %7.6f  %7.6f\n", i, m, RHS[m], c.PINJW[i]);
    else
      plat::tprintf("i= %2d p.u. RHS[%2d] = %7.6f\n", i, m, RHS[m]);
  }
  // The DC network is lossless: the slack injects what the other buses do not.
  double others = 0;
  for (int i = 1; i <= n; ++i)
    if (i != s) others += dc_injection(c, c.PINJW, c.busname[i]);
  c.PSLACK = static_cast<float>(-others / c.Sbase);

  plat::tputs("Multiply to get phase angles\n");
  // Angles that overflow are found before any of them is traced; the case then keeps
  // the values it had.
  const DcCase before = c;
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    c.VMAG[i] = 1.0f;
    if (i == s) {
      c.Angle[i] = 0.0f;
      continue;
    }
    k = k + 1;
    float sum = 0.0f;
    for (int j = 1; j <= n - 1; ++j) sum += B(k, j) * RHS[j];
    c.Angle[i] = sum;
  }
  if (!solution_fits(c)) {
    c = before;
    return refuse_angles("the angles or flows of this case overflow single precision");
  }
  for (int i = 1; i <= n; ++i)
    if (i != s) plat::tprintf("Angle[%3d] =  %9.6f\n", i, c.Angle[i]);
  plat::tputs("Return from calcangle\n");
  return {true, {}};
}

float dc_line_flow(const DcCase& c, int j) {
  return (c.Angle[c.MP1[j]] - c.Angle[c.MQ1[j]]) / c.Xpu[j];
}

}  // namespace loadflow
