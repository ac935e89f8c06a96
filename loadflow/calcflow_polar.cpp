// Newton-Raphson passes in polar coordinates, load and slack buses only.
//
// State x = (THETA_1..THETA_{n-1}, EC_1..EC_{n-1}); with s = sin t_ik, c = cos t_ik,
// t_ik = THETA_i - THETA_k, the Jacobian blocks are, k != i,
//   dP_i/dTHETA_k = V_i V_k (G_ik s - B_ik c)       dP_i/dV_k = V_i (G_ik c + B_ik s)
//   dQ_i/dTHETA_k = -V_i V_k (G_ik c + B_ik s)      dQ_i/dV_k = V_i (G_ik s - B_ik c)
// and on the diagonal
//   dP_i/dTHETA_i = -sum_{k!=i} dP_i/dTHETA_k       dP_i/dV_i = 2 G_ii V_i + sum_{k!=i} V_k (G_ik c + B_ik s)
//   dQ_i/dTHETA_i = -sum_{k!=i} dQ_i/dTHETA_k       dQ_i/dV_i = -2 B_ii V_i + sum_{k!=i} V_k (G_ik s - B_ik
//   c)
// (G_ii, B_ii the full diagonal, shunts and charging included).
#include <cmath>

#include "loadflow/calcflow_internal.h"
#include "loadflow/inverse.h"
#include "platform/console.h"

namespace loadflow {

void build_polar_jacobian(FlowEngine& E) {
  RealMatrix& J = E.Jacobian;
  const int n = E.NumBuses, m = 2 * (n - 1);
  for (int r = 1; r <= m; ++r)
    for (int s = 1; s <= m; ++s) J(r, s) = 0.0f;
  auto add = [&J](int r, int s, double v) { J(r, s) = static_cast<float>(J(r, s) + v); };
  for (int i = 1; i <= n - 1; ++i) {
    const double Vi = E.EC[i];
    for (int k = 1; k <= n; ++k) {
      if (k == i || E.CONN[i][k] == 0) continue;
      const double G = E.G(i, k), B = E.B(i, k), Vk = E.EC[k];
      const double t = static_cast<double>(E.THETA[i]) - E.THETA[k];
      const double s = std::sin(t), c = std::cos(t);
      const double a = Vi * Vk * (G * s - B * c);
      if (k < n) J(i, k) = static_cast<float>(a);
      add(i, i, -a);
      const double b = G * c + B * s;
      if (k < n) J(i, k + n - 1) = static_cast<float>(Vi * b);
      add(i, i + n - 1, Vk * b);
      const double a2 = -Vi * Vk * (G * c + B * s);
      if (k < n) J(i + n - 1, k) = static_cast<float>(a2);
      add(i + n - 1, i, -a2);
      const double b2 = G * s - B * c;
      if (k < n) J(i + n - 1, k + n - 1) = static_cast<float>(Vi * b2);
      add(i + n - 1, i + n - 1, Vk * b2);
    }
    add(i, i + n - 1, 2 * E.G(i, i) * Vi);
    add(i + n - 1, i + n - 1, -2 * E.B(i, i) * Vi);
  }
}

bool iterate_polar(FlowEngine& E) {
  const int n = E.NumBuses, m = 2 * (n - 1);
  for (int i = 1; i <= n; ++i) {
    E.EC[i] = E.c.V_REF;
    E.THETA[i] = 0.0f;
    plat::tprintf("EC %2d = %7.3f\n", i, E.EC[i]);
  }
  start_traces(E);
  if (E.level(0)) {
    if (E.traits.headed_rows) plat::tprintf("BM Matrix\n");
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= n; ++k) plat::tprintf("   %8.3f", E.BM[i][k]);
      plat::tprintf("\n");
    }
  }
  bool converged = false;
  for (E.ITR = 1; E.ITR < E.traits.passes + 1 && !converged; ++E.ITR) {
    if (E.level(10)) {
      E.file("\n  Enter the ITR loop ITR = %2d \n", E.ITR);
      plat::tprintf(" Enter the ITR loop ITR = %2d \n", E.ITR);
    }
    build_polar_jacobian(E);
    RealMatrix& J = E.Jacobian;
    if (!finite_matrix(J, m)) break;
    if (E.level(20) && E.ITR == 1) trace_matrix_rows(J, m, RowStyle::NewlineFirst);
    if (E.level(0)) {
      if (E.traits.headed_rows) plat::tprintf("Jacobian\n");
      trace_matrix_rows(J, m, RowStyle::Spaced);
    }
    if (E.level(1)) plat::tprintf(" Enter inverse, K = %2d\n", m);
    if (!inverse(J, m)) break;  // a zero pivot leaves J undefined: no step can follow
    if (!finite_matrix(J, m)) break;
    if (E.level(1)) plat::tprintf(" Leave Invert\n");
    if (E.level(20) && E.ITR == 1 && E.out) E.out->puts(matrix_rows(J, m, RowStyle::NewlineFirst));

    power_mismatch(E, false);
    // Both mismatches are formed before either is traced.
    reactive_mismatch(E);
    if (!finite_mismatches(E)) break;
    int ICNVGP = 0, ICNVGQ = 0;
    for (int i = 1; i <= n - 1; ++i) {
      if (!within_tolerance(E.DELP[i])) ICNVGP = 1;
      if (E.level(1))
        plat::tprintf(" CP,K,DELP %3d %3d %10.5f %10.5f\n", ICNVGP, i, E.DELP[i], std::fabs(E.DELP[i]));
    }
    trace_reactive_mismatch(E, true);
    for (int i = 1; i <= n - 1; ++i)
      if (!within_tolerance(E.DELQ[i])) ICNVGQ = 1;
    converged = ICNVGP == 0 && ICNVGQ == 0;

    if (converged) {
      plat::tprintf("Solution converged in %2d iterations.\n", E.ITR);
      flow_results(E);
    } else {
      FlowEngine::PerBus<double> dtheta, dV;
      for (int i = 1; i <= n - 1; ++i) {
        for (int k = 1; k <= n - 1; ++k) {
          dtheta[i] +=
              static_cast<double>(J(i, k)) * E.DELP[k] + static_cast<double>(J(i, k + n - 1)) * E.DELQ[k];
          dV[i] += static_cast<double>(J(i + n - 1, k)) * E.DELP[k] +
                   static_cast<double>(J(i + n - 1, k + n - 1)) * E.DELQ[k];
        }
      }
      // The full step, the angle unfolded.
      for (int i = 1; i <= n - 1; ++i) {
        E.EC[i] = static_cast<float>(E.EC[i] + dV[i]);
        E.THETA[i] = static_cast<float>(E.THETA[i] + dtheta[i]);
      }
      if (!finite_voltages(E)) break;
      if (E.level(1)) print_update_vectors(E);
      for (int r = 1; r <= m; ++r)
        for (int s = 1; s <= m; ++s) J(r, s) = 0.0f;
    }
    if (E.level(1)) plat::tprintf("\n ITR = %2d", E.ITR);
  }
  if (!converged) E.file(" NO CONVERGENCE\n");
  return converged;
}

}  // namespace loadflow
