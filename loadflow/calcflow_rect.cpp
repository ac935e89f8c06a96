// Newton-Raphson passes in rectangular coordinates, with voltage-regulated buses.
//
// State x = (e_1..e_{n-1}, f_1..f_{n-1}); buses 1..n-NREG are load buses, the next
// NREG-1 regulated, n the slack. Equations, per bus i < n:
//   P_i = sum_k e_i (G_ik e_k - B_ik f_k) + f_i (G_ik f_k + B_ik e_k)
//   Q_i = sum_k f_i (G_ik e_k - B_ik f_k) - e_i (G_ik f_k + B_ik e_k)     (load bus)
//   U_i = e_i^2 + f_i^2                                                  (regulated bus)
// Jacobian blocks, k != i:
//   dP_i/de_k = G_ik e_i + B_ik f_i          dP_i/df_k = G_ik f_i - B_ik e_i
//   dQ_i/de_k = G_ik f_i - B_ik e_i          dQ_i/df_k = -(G_ik e_i + B_ik f_i)
// diagonal:
//   dP_i/de_i = 2 G_ii e_i + sum_{k!=i} (G_ik e_k - B_ik f_k)
//   dP_i/df_i = 2 G_ii f_i + sum_{k!=i} (G_ik f_k + B_ik e_k)
//   dQ_i/de_i = -2 B_ii e_i - sum_{k!=i} (G_ik f_k + B_ik e_k)
//   dQ_i/df_i = -2 B_ii f_i + sum_{k!=i} (G_ik e_k - B_ik f_k)
//   dU_i/de_i = 2 e_i,  dU_i/df_i = 2 f_i.
// The P rows are summed over the off-diagonal terms with G_ii = GSH_i - sum_{k!=i} G_ik,
// GSH_i the conductance to ground of the bus's two-ports (0 for lines alone).
#include <cmath>

#include "loadflow/calcflow_internal.h"
#include "loadflow/inverse.h"
#include "platform/console.h"

namespace loadflow {

// Sets the flat start and its polar twin EC, THETA. The slack entry is final, since the passes
// move buses 1..n-1 only.
void rectangular_start(FlowEngine& E) {
  const int n = E.NumBuses;
  for (int i = 1; i <= n; ++i) {
    switch (E.KMRG[i]) {
      case 3:
        // A regulated bus starts at its set voltage, so its first voltage mismatch is just -f^2,
        // about -1e-8.
        E.EC[i] = E.VMRG[i];
        break;
      case 2:
        // BVIN is indexed by input bus and VMRG by merged bus. When jumpers join several input
        // buses into the slack, VMRG holds the value of the last of them, so the voltage is read
        // from the input bus named as slack.
        E.EC[i] = E.BVIN[E.SLKORIG];
        break;
      default:
        E.EC[i] = E.c.V_REF;
        break;
    }
    E.e[i] = E.EC[i];
    // A regulated row has 2 f_i on its diagonal; f = 0 would make that entry zero at the start.
    // The offset changes the magnitude by only about 5e-9 at 1 per unit.
    E.f[i] = 1.0e-4f;
    E.THETA[i] = 0.0f;
  }
}

// Fills J from e and f, P rows in 1..n-1 and Q or U rows in n..2(n-1). Columns follow the same
// split, e first and then f.
void build_rectangular_jacobian(FlowEngine& E) {
  RealMatrix& J = E.Jacobian;
  const int n = E.NumBuses, m = 2 * (n - 1);
  // Clearing comes first because the diagonals are accumulated and unconnected pairs are skipped,
  // so old values would otherwise survive.
  for (int r = 1; r <= m; ++r)
    for (int s = 1; s <= m; ++s) J(r, s) = 0.0f;
  auto add = [&J](int r, int s, double v) { J(r, s) = static_cast<float>(J(r, s) + v); };
  const auto& e = E.e;
  const auto& f = E.f;
  for (int i = 1; i <= n - 1; ++i) {
    // Relies on the bus numbering: NREG counts the slack too, so n = 5 with NREG = 3 gives load
    // buses 1 and 2, regulated buses 3 and 4, slack 5.
    const bool load = i <= n - E.NREG;
    for (int k = 1; k <= n; ++k) {
      if (k == i || E.CONN[i][k] == 0) continue;
      const double G = E.G(i, k), B = E.B(i, k);
      // The slack voltage is no unknown and has no column, yet its line still contributes to the
      // diagonals below.
      if (k < n) {
        J(i, k) = static_cast<float>(G * e[i] + B * f[i]);
        J(i, k + n - 1) = static_cast<float>(G * f[i] - B * e[i]);
      }
      // The -2 G e_i part builds 2 G_ii e_i one neighbour at a time. With a single line, G_ik =
      // -2, e_i = e_k = 1 and f = 0, it adds 4 - 2 = 2, the same as 2 G_ii e_i + G_ik e_k with
      // G_ii = 2.
      add(i, i, -2 * G * e[i] + G * e[k] - B * f[k]);
      add(i, i + n - 1, -2 * G * f[i] + G * f[k] + B * e[k]);
      if (load) {
        if (k < n) {
          J(i + n - 1, k) = static_cast<float>(G * f[i] - B * e[i]);
          J(i + n - 1, k + n - 1) = static_cast<float>(-(G * e[i] + B * f[i]));
        }
        add(i + n - 1, i, -(G * f[k] + B * e[k]));
        add(i + n - 1, i + n - 1, G * e[k] - B * f[k]);
      }
    }
    // Adds the share of G_ii that the neighbour sum cannot supply.
    add(i, i, 2 * E.GSH[i] * e[i]);
    add(i, i + n - 1, 2 * E.GSH[i] * f[i]);
    if (load) {
      add(i + n - 1, i, -2 * E.B(i, i) * e[i]);
      add(i + n - 1, i + n - 1, -2 * E.B(i, i) * f[i]);
    } else {
      // The squared magnitude depends on the bus's own e and f alone, so the rest of this row
      // stays zero.
      J(i + n - 1, i) = static_cast<float>(2.0 * e[i]);
      J(i + n - 1, i + n - 1) = static_cast<float>(2.0 * f[i]);
    }
  }
}

// DELP is the specified injection minus the one computed from EC and THETA, not from e and f,
// which lets both coordinate variants share it. The term k = i has t = 0 and gives V_i^2 G_ii.
void power_mismatch(FlowEngine& E, bool print_pN) {
  const int n = E.NumBuses;
  for (int i = 1; i <= n - 1; ++i) {
    double d = E.PMRG[i];
    if (print_pN) plat::tprintf("Bus %2d pN = %7.5f\n", i, E.PMRG[i]);
    for (int k = 1; k <= n; ++k) {
      if (E.CONN[i][k] == 0) continue;
      const double t = static_cast<double>(E.THETA[i]) - E.THETA[k];
      d -= static_cast<double>(E.EC[i]) * E.EC[k] * (E.G(i, k) * std::cos(t) + E.B(i, k) * std::sin(t));
    }
    E.DELP[i] = static_cast<float>(d);
  }
}

// Run before the tolerance tests, because a NaN makes every ordered comparison false.
bool finite_mismatches(const FlowEngine& E) {
  for (int i = 1; i <= E.NumBuses - 1; ++i)
    if (!std::isfinite(E.DELP[i]) || !std::isfinite(E.DELQ[i])) return false;
  return true;
}

bool finite_voltages(const FlowEngine& E) {
  for (int i = 1; i <= E.NumBuses; ++i)
    if (!std::isfinite(E.EC[i]) || !std::isfinite(E.THETA[i]) || !std::isfinite(E.e[i]) ||
        !std::isfinite(E.f[i]))
      return false;
  return true;
}

bool finite_matrix(const RealMatrix& J, int m) {
  for (int r = 1; r <= m; ++r)
    for (int s = 1; s <= m; ++s)
      if (!std::isfinite(J(r, s))) return false;
  return true;
}

// DELQ carries two quantities, matching the lower rows of the Jacobian: reactive power for a load
// bus, squared voltage for a regulated one. With a set voltage of 1.05, e = 1 and f = 0 it is
// 1.1025 - 1 = 0.1025, about twice the voltage gap.
void reactive_mismatch(FlowEngine& E) {
  const int n = E.NumBuses;
  for (int i = 1; i <= n - 1; ++i) {
    if (E.KMRG[i] == 3) {
      const double v = E.VMRG[i];
      E.DELQ[i] = static_cast<float>(v * v - static_cast<double>(E.e[i]) * E.e[i] -
                                     static_cast<double>(E.f[i]) * E.f[i]);
    } else {
      double d = E.QMRG[i];
      for (int k = 1; k <= n; ++k) {
        if (E.CONN[i][k] == 0) continue;
        const double t = static_cast<double>(E.THETA[i]) - E.THETA[k];
        d -= static_cast<double>(E.EC[i]) * E.EC[k] * (E.G(i, k) * std::sin(t) - E.B(i, k) * std::cos(t));
      }
      E.DELQ[i] = static_cast<float>(d);
    }
  }
}

// Regulated buses are printed whatever the flag says; it governs only the line per bus.
void trace_reactive_mismatch(const FlowEngine& E, bool print_per_bus) {
  for (int i = 1; i <= E.NumBuses - 1; ++i) {
    if (E.KMRG[i] == 3)
      plat::tprintf("Set voltage-control bus e,f,Delq= %7.5f  %7.5f  %7.5f\n", E.e[i], E.f[i], E.DELQ[i]);
    if (print_per_bus) plat::tprintf(" Bus = %2d delp = %7.3f delq = %7.3f\n", i, E.DELP[i], E.DELQ[i]);
  }
}

// NewlineFirst puts the break before each row and leaves the last row open; the other styles end
// every row with one.
std::string matrix_rows(const RealMatrix& J, int m, RowStyle style) {
  std::string text;
  for (int r = 1; r <= m; ++r) {
    if (style == RowStyle::NewlineFirst) text += "\n";
    for (int s = 1; s <= m; ++s)
      text += style == RowStyle::Spaced ? plat::format("   %8.3f", J(r, s)) : plat::format("%8.3f ", J(r, s));
    if (style != RowStyle::NewlineFirst) text += "\n";
  }
  return text;
}

// The test comes first to avoid formatting m * m cells that nobody keeps.
void trace_matrix_rows(const RealMatrix& J, int m, RowStyle style) {
  if (plat::traces_kept()) plat::tputs(matrix_rows(J, m, style));
}

// Called after the step, so the voltages are new while the mismatches are those that led to the
// step. The slack has no mismatch, hence n - 1 values there.
void print_update_vectors(const FlowEngine& E) {
  const int n = E.NumBuses;
  plat::tprintf("\n Calculated voltages \n");
  for (int i = 1; i <= n; ++i) plat::tprintf(" %10.3f", E.EC[i]);
  plat::tprintf("\n  Calculated Phase Angles \n");
  for (int i = 1; i <= n; ++i) plat::tprintf(" %10.3f", E.THETA[i]);
  plat::tprintf("\n  Power mismatch DELP \n");
  for (int i = 1; i <= n - 1; ++i) plat::tprintf(" %10.3f", E.DELP[i]);
  plat::tprintf("\n  Reactive Power DELQ \n");
  for (int i = 1; i <= n - 1; ++i) plat::tprintf(" %10.3f", E.DELQ[i]);
}

void start_traces(FlowEngine& E) {
  const int n = E.NumBuses;
  if (E.level(10)) {
    E.file("\n 4,NumBuses = %2d, NBIN = %2d   EC \n", n, E.NBIN);
    for (int i = 1; i <= n; ++i) E.file(" %8.3f", E.EC[i]);
    for (int i = 1; i <= n; ++i) plat::tprintf(" %8.3f", E.EC[i]);
    plat::tprintf(" \n");
  }
}

// Each pass inverts J in place, forms the mismatches at the current voltages and tests them before
// taking any step. The step of the last permitted pass is therefore never tested, and the result
// is false with those voltages left in E.
bool iterate_rectangular(FlowEngine& E) {
  const int n = E.NumBuses, m = 2 * (n - 1);
  rectangular_start(E);
  start_traces(E);
  if (E.level(10))
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= n; ++k) plat::tprintf("   %8.3f", E.BM[i][k]);
      plat::tprintf("\n");
    }
  bool converged = false;
  // The increment also runs after the converging pass: converging in pass 4 leaves ITR at 5. A
  // break leaves it at the failing pass.
  for (E.ITR = 1; E.ITR < E.traits.passes + 1 && !converged; ++E.ITR) {
    if (E.level(10)) {
      E.file("\n  Enter the ITR loop ITR = %2d \n", E.ITR);
      plat::tprintf(" Enter the ITR loop ITR = %2d \n", E.ITR);
    }
    // Written in each pass from the 11th on, while the iteration continues.
    if (E.ITR > 10) E.file("\n  No convergence in power flow.");

    build_rectangular_jacobian(E);
    RealMatrix& J = E.Jacobian;
    if (!finite_matrix(J, m)) break;
    if (E.ITR == 1) {
      plat::tprintf("Jacobian,1st iteration, rectangular coordinates\n");
      for (int r = 1; r <= m; ++r) {
        for (int s = 1; s <= m; ++s) plat::tprintf("   IJ=%2d%2d %8.3f", r, s, J(r, s));
        plat::tprintf("\n");
      }
      if (E.level(20)) trace_matrix_rows(J, m, RowStyle::NewlineFirst);
    }
    if (E.level(10)) trace_matrix_rows(J, m, RowStyle::Spaced);

    if (E.level(1)) plat::tprintf(" Enter inverse, K = %2d\n", m);
    if (!inverse(J, m)) break;  // a zero pivot leaves J undefined: no step can follow
    if (!finite_matrix(J, m)) break;
    if (E.level(1)) plat::tprintf(" Leave Invert\n");
    if (E.ITR == 1) {
      plat::tprintf(" Inverse of the Jacobian\n");
      trace_matrix_rows(J, m, RowStyle::NewlineLast);
    }
    plat::tprintf("\n");

    // The specified injections do not change between passes, so they are printed once.
    power_mismatch(E, E.ITR == 1);
    // Both mismatches are formed before either is traced.
    reactive_mismatch(E);
    if (!finite_mismatches(E)) break;
    // Here 1 means not converged. One bus out of tolerance is enough to set a flag, and it stays
    // set for the buses after it.
    int ICNVGP = 0, ICNVGQ = 0;
    for (int i = 1; i <= n - 1; ++i) {
      if (!within_tolerance(E.DELP[i])) ICNVGP = 1;
      if (E.level(10))
        plat::tprintf(" CP,K,DELP %3d %3d %10.5f %10.5f\n", ICNVGP, i, E.DELP[i], std::fabs(E.DELP[i]));
    }
    trace_reactive_mismatch(E, false);
    for (int i = 1; i <= n - 1; ++i)
      if (!within_tolerance(E.DELQ[i])) ICNVGQ = 1;
    if (E.level(1))
      plat::tprintf(" ICNVGP,ICNVGQ %2d %2d %7.4f %7.4f\n", ICNVGP, ICNVGQ, E.DELP[1], E.DELQ[1]);
    converged = ICNVGP == 0 && ICNVGQ == 0;

    if (converged) {
      plat::tprintf("Solution converged in %2d iterations.\n", E.ITR);
      flow_results(E);
    } else {
      // Multiplies the inverse by (DELP, DELQ): upper rows give de, lower rows df. Updating e and
      // f inside the loop is harmless to later buses, as the products read only J and the
      // mismatches.
      for (int i = 1; i <= n - 1; ++i) {
        double de = 0, df = 0;
        for (int k = 1; k <= n - 1; ++k) {
          de += static_cast<double>(J(i, k)) * E.DELP[k] + static_cast<double>(J(i, k + n - 1)) * E.DELQ[k];
          df += static_cast<double>(J(i + n - 1, k)) * E.DELP[k] +
                static_cast<double>(J(i + n - 1, k + n - 1)) * E.DELQ[k];
        }
        E.e[i] = static_cast<float>(E.e[i] + de);
        E.f[i] = static_cast<float>(E.f[i] + df);
        E.EC[i] = static_cast<float>(
            std::sqrt(static_cast<double>(E.e[i]) * E.e[i] + static_cast<double>(E.f[i]) * E.f[i]));
        // atan of the quotient keeps the angle within -pi/2..pi/2.
        E.THETA[i] = E.e[i] != 0.0f ? static_cast<float>(std::atan(static_cast<double>(E.f[i]) / E.e[i]))
                                    : -CommonData::pi / 2;
      }
      if (!finite_voltages(E)) break;
      if (E.level(0)) print_update_vectors(E);
      for (int r = 1; r <= m; ++r)
        for (int s = 1; s <= m; ++s) J(r, s) = 0.0f;
      // Brings e and f back in line with EC and THETA, since the next Jacobian reads the former
      // and the power mismatches the latter. Because of the folded angle, e = -0.8, f = 0.6 gives
      // EC = 1, THETA = -0.6435 and returns as e = 0.8, f = -0.6.
      for (int i = 1; i <= n - 1; ++i) {
        E.e[i] = static_cast<float>(E.EC[i] * std::cos(static_cast<double>(E.THETA[i])));
        E.f[i] = static_cast<float>(E.EC[i] * std::sin(static_cast<double>(E.THETA[i])));
      }
    }
    if (E.level(1)) plat::tprintf("\n ITR = %2d", E.ITR);
  }
  // Reached both when the passes run out and after any break above.
  if (!converged) E.file(" NO CONVERGENCE\n");
  return converged;
}

}  // namespace loadflow
