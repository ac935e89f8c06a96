// REI reduction and loss coefficients.
//
// The solved network is split into kept buses (generators) and eliminated buses
// (loads). Every eliminated bus k becomes a constant admittance yL_k to a new
// zero-power node G: its load S_k (drawn, p.u.) and its line charging jH_k give
//   yL_k = conj(S_k) / |V_k|^2 + j H_k,   the current yL_k V_k being the load current.
// With G at 0 V the currents meet there, IT = sum yL_k V_k, and leave through the
// remote admittance yR to a remote bus R that draws the total load power
//   ST = sum |V_k|^2 conj(yL_k):   VR = ST / conj(IT),   yR = -IT / VR = -conj(ST) / |VR|^2.
// Every record is the two-port of the power flow (loadflow/two_port.h): a series part
// whose rows sum to zero and the shunts Yff + Yft, Ytt + Ytf at its ends. A line's
// charging goes into yL, or into a kept bus's injection; the shunts of transformers and
// phase shifters (of no shift here) become branches to G, which sits at 0 V (into yL at an eliminated bus,
// a branch of their own at a kept bus). Their conductance is a loss, not a load: ST
// leaves it out, so that it stays in the network's loss. With no branch to ground left
// but yR, the currents depend only on voltage differences. Kron elimination of the loads and G,
//   F = Y22 - Y21 Y11^-1 Y12   over the kept buses and R,
// and inversion of F's kept block (R as the reference) give Z3 with V - VR = Z3 I. The
// power into the network is then I^H Z3 I, whose real part is the network's real loss.
// With I_i = p_i (1 - j s_i) / conj(V_i), s_i = q_i / p_i (q_i including the charging),
//   P_loss = sum_ij p_i p_j Re(conj(c_i) Z3_ij c_j),   c_i = (1 - j s_i) / conj(V_i),
// and only the symmetric part of that matrix is seen by p^T B p: B = Re(Z3_ij) Re(conj(c_i) c_j).
// Powers in MW: B in 1/MW after division by BSMW.
#include "reduction/rei_losses.h"

#include <algorithm>
#include <cmath>

#include "loadflow/two_port.h"
#include "platform/console.h"
#include "reduction/cinverse.h"

namespace reduction {
namespace {

constexpr double kDegreesPerRadian = 57.3;
constexpr float kZeroReactance = 1.0e-6f;  // the power flow's X of a line that has only R

using Partition = ComplexMatrixOf<kReiPartition + 1>;

Complex single(Complex z) {
  return {static_cast<float>(z.re), static_cast<float>(z.im)};
}

Complex voltage(const ReiCase& c, int bus) {
  const double theta = c.VANG[bus] / kDegreesPerRadian;
  return {c.VMAG[bus] * std::cos(theta), c.VMAG[bus] * std::sin(theta)};
}

template <typename M>
void trace_entries(const M& A, int rows, int cols) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) plat::tprintf(" %2d %2d %8.3f %8.3f\n", i, j, A(i, j).re, A(i, j).im);
}

void trace_jumbus(const ReiCase& c) {
  plat::tprintf("jumbus = ");
  for (int i = 1; i <= c.NBUSES; ++i) plat::tprintf(" %2d ", c.jumbus[i]);
  plat::tprintf("\n");
}

void bus_order(ReiCase& c) {
  if (!c.USERSAVE) {
    for (int i = 1; i <= c.NBUSES; ++i) c.jumbus[i] = 0;
    c.NELM = 0;
    for (int i = 1; i <= c.NBUSES; ++i)
      if (c.status[i] == Eliminated) {
        plat::tprintf("Bus %2d _status = 1\n", i);
        c.NELM += 1;
        c.jumbus[c.NELM] = i;
        c.NEWORDER[c.NELM] = c.INJNAME[i];
      }
    c.NGEN = 0;
    for (int i = 1; i <= c.NBUSES; ++i)
      if (c.status[i] == Kept) {
        c.NGEN += 1;
        c.jumbus[c.NELM + c.NGEN] = i;
        c.NEWORDER[c.NELM + c.NGEN] = c.INJNAME[i];
      }
    trace_jumbus(c);
  }
  trace_jumbus(c);
  if (c.USERSAVE)
    for (int i = 1; i <= c.NBUSES; ++i) {
      c.NEWORDER[i] = c.INJNAME[c.jumbus[i]];
      plat::tprintf(" %10s\n", c.NEWORDER[i].c_str());
    }
}

int position_of(const ReiCase& c, int bus) {
  int at = 0;
  for (int i = 1; i <= c.NBUSES; ++i)
    if (c.jumbus[i] == bus) at = i;
  return at;
}

// Series branches by position; the line charging and the other two-ports' shunts per
// position. Parallel records add.
void admittance_matrix(ReiCase& c) {
  for (int l = 1; l <= c.Liin; ++l) {
    const float R = c.Rpu[l];
    const float X = (c.Xpu[l] == 0.0f) ? kZeroReactance : c.Xpu[l];
    const float d = R * R + X * X;
    const int K = position_of(c, c.MP1[l]), L = position_of(c, c.MQ1[l]);
    plat::tprintf(" i = %2d K = %2d L=%2d %8.3f\n", l, K, L, c.Ypu[l]);
    const Complex y{R / d, -X / d};
    if (c.LINTYPE[l] == 0 || c.LINTYPE[l] == 2) {
      // From the record's from bus (position K) to its to bus (L).
      const loadflow::TwoPort el = loadflow::branch_two_port(c.LINTYPE[l], y, c.Ypu[l]);
      c.Y(K, K) -= el.ft;
      c.Y(L, L) -= el.tf;
      c.Y(K, L) += el.ft;
      c.Y(L, K) += el.tf;
      c.TAPSH[K] += el.shunt_at_from();
      c.TAPSH[L] += el.shunt_at_to();
    } else {
      c.Y(K, K) += y;
      c.Y(L, L) += y;
      c.Y(K, L) -= y;
      c.Y(L, K) -= y;
      if (c.LINTYPE[l] == 1) {
        c.Hterms[K] += c.Ypu[l];
        c.Hterms[L] += c.Ypu[l];
      }
    }
  }
}

void trace_admittances(const ReiCase& c) {
  plat::tprintf("H terms\n");
  for (int i = 1; i <= c.NBUSES; ++i) plat::tprintf("  %8.4f", c.Hterms[i]);
  plat::tprintf("\n");
  plat::tprintf("YYY   Admittances only\n");
  trace_entries(c.Y, c.NBUSES + 1, c.NBUSES + 1);
  plat::tprintf(" NEW ORDER\n");
  for (int j = 1; j <= c.NBUSES; ++j)
    plat::tprintf("j= %3d bus = %10s  voltage = %7.4f p/u.\n", j, c.NEWORDER[j].c_str(), c.VMAG[c.jumbus[j]]);
}

bool finite(Complex z) {
  return std::isfinite(z.re) && std::isfinite(z.im);
}

template <typename M>
bool all_finite(const M& A, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!finite(A(i, j))) return false;
  return true;
}

// The kept bus's injection into the network without its charging (MW, MVAR) and the
// reactive-to-real ratio of its current; a bus without real power carries none.
struct KeptInjection {
  int k;
  float p, q, s;
};
KeptInjection kept_injection(const ReiCase& c, int i) {
  const int k = c.jumbus[c.NELM + i];
  const float V2 = c.VMAG[k] * c.VMAG[k];
  const float p = c.PINJ[k];
  const float q = static_cast<float>(c.QINJ[k] + c.BSMW * static_cast<double>(c.Hterms[c.NELM + i]) * V2);
  const float s = (p == 0.0f) ? 0.0f : q / p;
  return {k, p, q, s};
}

}  // namespace

std::string rei_limits(const ReiCase& c) {
  if (c.NBUSES > kReiBuses)
    return plat::format("%d buses; the reduction holds at most %d.", c.NBUSES, kReiBuses);
  if (c.USERSAVE && (c.NGEN + 1 > kReiPartition || c.NBUSES - c.NGEN + 1 > kReiPartition))
    return plat::format("%d kept buses of %d; the reduction holds at most %d of either.", c.NGEN, c.NBUSES,
                        kReiPartition - 1);
  for (int i = 1; i <= c.NBUSES; ++i)
    if (i > c.Ninj || !plat::same_name(c.INJNAME[i], c.busname[i]))
      return plat::format("injection %d is not bus %d, %s; list one per bus in bus order.", i, i,
                          c.busname[i].c_str());
  if (c.Ninj > c.NBUSES)
    return plat::format("%d injection records for %d buses; list one per bus in bus order.", c.Ninj,
                        c.NBUSES);
  return {};
}

void keep_buses(ReiCase& c, std::span<const int> typed) {
  c.USERSAVE = true;
  c.NGEN = static_cast<int>(typed.size());
  c.NELM = c.NBUSES - c.NGEN;
  for (int i = 1; i <= c.NGEN; ++i) c.jumbus[c.NELM + i] = typed[static_cast<std::size_t>(i - 1)];
  int at = 0;
  for (int b = 1; b <= c.NBUSES && at < c.NELM; ++b)
    if (std::find(typed.begin(), typed.end(), b) == typed.end()) c.jumbus[++at] = b;
}

std::string rei_losses(ReiCase& c) {
  c.reduced = false;
  plat::tprintf("In rei_losses, NGEN = %2d NBUSES = %2d\n", c.NGEN, c.NBUSES);
  if (std::string why = rei_limits(c); !why.empty()) return why;
  c.Hterms.fill(0.0f);
  c.TAPSH.fill(Complex());
  c.Y = ComplexMatrix{};

  bus_order(c);
  if (c.NELM == 0) return "no bus to eliminate.";
  if (c.NGEN == 0) return "no bus to keep.";
  for (int l = 1; l <= c.Liin; ++l)
    if (c.Rpu[l] == 0.0f && c.Xpu[l] == 0.0f)
      return plat::format("line %d has R = X = 0: it has no admittance here.", l);
  // A shift does not conserve the current of the series network, so no network of
  // admittances to the remote bus stands for it.
  for (int l = 1; l <= c.Liin; ++l)
    if (c.LINTYPE[l] == 0 && c.Ypu[l] != 0.0f)
      return plat::format("line %d shifts the phase: the reduction holds no phase shift.", l);

  admittance_matrix(c);
  trace_admittances(c);

  const int NELM = c.NELM, NGEN = c.NGEN, G = NELM + 1, R = NGEN + 1;
  Partition Y11, Y12, Y22;
  for (int i = 1; i <= NELM; ++i)
    for (int j = 1; j <= NELM; ++j) Y11(i, j) = c.Y(i, j);
  for (int i = 1; i <= NELM; ++i)
    for (int j = 1; j <= NGEN; ++j) Y12(i, j) = c.Y(i, NELM + j);
  for (int i = 1; i <= NGEN; ++i)
    for (int j = 1; j <= NGEN; ++j) Y22(i, j) = c.Y(NELM + i, NELM + j);

  // Radial equivalent of the loads.
  Complex IT, ST;
  for (int i = 1; i <= NELM; ++i) {
    const int k = c.jumbus[i];
    plat::tprintf(" %2d %8.3f %8.3f\n", i, c.PINJ[k], c.QINJ[k]);
    const double V2 = static_cast<double>(c.VMAG[k]) * c.VMAG[k];
    const Complex yL =
        Complex(-c.PINJ[k], c.QINJ[k]) / Complex(c.BSMW * V2) + Complex(0.0, c.Hterms[i]) + c.TAPSH[i];
    ST += Complex(V2) * yL.conj() - Complex(V2 * c.TAPSH[i].re);
    IT += yL * voltage(c, k);
    Y11(i, i) += yL;
    Y11(i, G) = -yL;
    Y11(G, i) = -yL;
    Y11(G, G) += yL;
  }
  // The two-ports' shunts at the kept buses, branches to G.
  for (int i = 1; i <= NGEN; ++i) {
    const Complex ysh = c.TAPSH[NELM + i];
    if (ysh.is_zero()) continue;
    const int k = c.jumbus[NELM + i];
    const double V2 = static_cast<double>(c.VMAG[k]) * c.VMAG[k];
    ST += Complex(V2) * ysh.conj() - Complex(V2 * ysh.re);
    IT += ysh * voltage(c, k);
    Y22(i, i) += ysh;
    Y12(G, i) -= ysh;
    Y11(G, G) += ysh;
  }
  plat::tprintf("Total Load Power = %8.3f %8.3f\n", ST.re, ST.im);
  const Complex ITs = single(IT);
  if (ITs.is_zero() || ST.is_zero()) return "the eliminated buses draw no current: no remote voltage.";
  const Complex VR = ST / ITs.conj();
  plat::tprintf("Calculated remote voltage = %8.3f %8.3f\n", VR.re, VR.im);
  const Complex yR = -ST.conj() / (single(VR).conj() * VR);
  plat::tprintf("Calculated remote admittance = %8.3f %8.3f\n", yR.re, yR.im);
  Y11(G, G) += yR;
  Y12(G, R) = -yR;
  Y22(R, R) = yR;

  plat::tprintf("Y11    (NELM+1)X(NELM+1)\n");
  for (int i = 1; i <= G; ++i)
    for (int j = 1; j <= G; ++j) {
      plat::tprintf(" %2d %2d %8.3f %8.3f\n", i, j, Y11(i, j).re, Y11(i, j).im);
      c.Y(i, j) = Y11(i, j);
    }
  plat::tprintf("Y12   (NELM+1)X(NGEN+1)\n");
  trace_entries(Y12, G, R);
  plat::tprintf("Y22   (NELM+1)X(NGEN+1)\n");
  trace_entries(Y22, R, R);

  // Kron elimination of the loads and the zero-power node.
  if (!cinverse(c.Y, G) || !all_finite(c.Y, G)) return "a zero pivot in the inversion of Y11.";
  plat::tprintf("Y11 inverse  (NELM+1)X(NELM+1)\n");
  trace_entries(c.Y, G, G);
  Partition W;  // Y11^-1 Y12
  for (int i = 1; i <= G; ++i)
    for (int j = 1; j <= R; ++j)
      for (int m = 1; m <= G; ++m) W(i, j) += c.Y(i, m) * Y12(m, j);
  plat::tprintf("Y11 inverse* Y12  (NELM+1)X(NGEN+1)\n");
  trace_entries(W, G, R);
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= R; ++j) {
      Complex t;
      for (int m = 1; m <= G; ++m) t += Y12(m, i) * W(m, j);  // Y21 = Y12^T
      c.Y(i, j) = t;
    }
  plat::tprintf("Y21*Y11inverse*Y12 (NGEN+1)X(NGEN+1)\n");
  trace_entries(c.Y, R, R);
  Partition F;
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= R; ++j) F(i, j) = Y22(i, j) - c.Y(i, j);
  plat::tprintf("FINAL Y matrix\n");
  trace_entries(F, R, R);
  c.Y = ComplexMatrix{};
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= R; ++j) {
      plat::tprintf(" %2d %2d %8.3f %8.3f\n", i, j, F(i, j).re, F(i, j).im);
      c.Y(i, j) = F(i, j);
    }

  // The kept block with R as the reference.
  if (!cinverse(c.Y, NGEN) || !all_finite(c.Y, NGEN))
    return "a zero pivot in the inversion of the reduced network.";
  plat::tprintf("ZBUS for Generators plus Ties\n");
  c.Z3 = ComplexMatrix{};
  for (int i = 1; i <= NGEN; ++i)
    for (int j = 1; j <= NGEN; ++j) {
      plat::tprintf(" %2d %2d %8.3f %8.3f\n", i, j, c.Y(i, j).re, c.Y(i, j).im);
      c.Z3(i, j) = c.Y(i, j);
    }

  // Current per MW of each kept bus: columns by c_j, rows by conj(c_i).
  for (int i = 1; i <= NGEN; ++i) {
    const KeptInjection in = kept_injection(c, i);
    plat::tprintf("Inj bus= %2d %8.3f %8.3f\n", in.k, c.PINJ[in.k], c.QINJ[in.k]);
    plat::tprintf("Inj bus= %2d %8.3f %8.3f H=%8.3f\n", in.k, in.p, in.q, c.Hterms[NELM + i]);
    const Complex factor = Complex(1.0, -in.s) / voltage(c, in.k).conj();
    plat::tprintf(" Coeff i=%2d  %8.3f %8.3f\n", i, factor.re, factor.im);
    for (int r = 1; r <= NGEN; ++r) c.Y(r, i) *= factor;
  }
  for (int i = 1; i <= NGEN; ++i) {
    const KeptInjection in = kept_injection(c, i);
    plat::tprintf("Inj bus= %2d %8.3f %8.3f\n", in.k, c.PINJ[in.k], c.QINJ[in.k]);
    const Complex factor = Complex(1.0, in.s) / voltage(c, in.k);
    plat::tprintf(" Coeff i=%2d  %8.3f %8.3f\n", i, factor.re, factor.im);
    for (int col = 1; col <= NGEN; ++col) c.Y(i, col) *= factor;
  }
  // p^T B p sees only the symmetric part.
  for (int i = 1; i <= NGEN; ++i)
    for (int j = i + 1; j <= NGEN; ++j) {
      const Complex mean = Complex(0.5) * (c.Y(i, j) + c.Y(j, i));
      c.Y(i, j) = c.Y(j, i) = mean;
    }
  if (!all_finite(c.Y, NGEN) || !all_finite(c.Z3, NGEN)) return "results that are not numbers.";

  plat::tprintf("LOSS COEFFICIENT MATRIX for Generators plus Ties\n");
  for (int i = 1; i <= NGEN; ++i)
    for (int j = 1; j <= NGEN; ++j)
      plat::tprintf(" %2d %2d %12.10f imag = %12.10f\n", i, j, c.Y(i, j).re / c.BSMW, c.Y(i, j).im / c.BSMW);
  float sum = 0.0f;
  for (int i = 1; i <= NGEN; ++i)
    for (int j = 1; j <= NGEN; ++j)
      sum += static_cast<float>(c.Y(i, j).re * c.PINJ[c.jumbus[NELM + i]] * c.PINJ[c.jumbus[NELM + j]]);
  c.BLOSS = sum / c.BSMW;
  if (!std::isfinite(c.BLOSS)) return "results that are not numbers.";
  plat::tprintf("And the Final Power Loss in Transmission Network = %8.5f MW\n", c.BLOSS);
  c.reduced = true;
  return {};
}

}  // namespace reduction
