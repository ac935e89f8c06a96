// Economic dispatch with losses by Newton's method on x = (PN_1..PN_N, lamb), n = N + 1.
//
// Mismatch (RHS):
//   g_i = Uincr_i + 2 Quadt_i PN_i - lamb (1 - Dpldpn_i)          i = 1..N
//   g_n = Powdis + PsubL - sum_i PN_i
// with PsubL = sum_ij PN_i B_ij PN_j and Dpldpn_i = dPsubL/dPN_i. A unit outside its
// limits is pulled back by a penalty on its incremental cost, +10 (PN - Phigh)^2 above
// and -10000 (Plow - PN)^2 below, with the incremental cost taken at the limit; the
// outputs themselves are never clamped.
// Bordered Jacobian:
//   J_ii = 2 Quadt_i + 2 lamb B_ii  (+ 20 (PN - Phigh) or + 20000 (Plow - PN))
//   J_ij = lamb B_ij                 i != j
//   J_in = J_ni = Dpldpn_i - 1,      J_nn = 0
// Step: x_new = x - J^-1 g, until the largest change ederr < 0.1.
#include "scheduling/newton_dispatch.h"

#include <cmath>

#include "loadflow/inverse.h"
#include "loadflow/real_matrix.h"
#include "platform/console.h"

namespace econnewton {

using scheduling::DispatchCase;

namespace {

constexpr int max_iterations = 30;
constexpr double tolerance = 0.1;  // on ederr, MW and $/MWh alike
constexpr double high_penalty = 10, low_penalty = 10000;

using Vector = plat::Table<float, scheduling::MAX_UNITS + 1>;  // n <= 10

// Loss terms, costs and the mismatch at the present outputs; every unit sees the same PN.
void mismatch(DispatchCase& c, int n, Vector& RHS) {
  float generation = 0;
  c.total_cost = 0;
  c.PsubL = 0;
  for (int i = 1; i <= c.NUNITS; ++i) {
    scheduling::incremental_loss(c, i, c.PsubL);
    c.cost[i] = scheduling::unit_cost(c, i, c.PN[i]);
    c.total_cost += c.cost[i];
    plat::tprintf("unit #%2d  PN= %8.3f  lamb = %8.3f\n", i, static_cast<double>(c.PN[i]),
                  static_cast<double>(c.lamb));
  }
  plat::tprintf("Psubl = %10.9f\n", static_cast<double>(c.PsubL));
  plat::tputs("Right Hand Side\n");
  for (int i = 1; i <= c.NUNITS; ++i) {
    const double P = c.PN[i], f = c.lamb * (1.0 - c.Dpldpn[i]);
    double g = c.Uincr[i] + 2.0 * c.Quadt[i] * P - f;
    if (P > c.Phigh[i]) {
      const double over = P - c.Phigh[i];
      g = high_penalty * over * over + c.Uincr[i] + 2.0 * c.Quadt[i] * c.Phigh[i] - f;
    }
    if (P < c.Plow[i]) {
      const double under = c.Plow[i] - P;
      g = c.Uincr[i] + 2.0 * c.Quadt[i] * c.Plow[i] - low_penalty * under * under - f;
    }
    RHS[i] = static_cast<float>(g);
    generation += c.PN[i];
    plat::tprintf("RHS[%2d]  = %7.5f\n", i, static_cast<double>(RHS[i]));
  }
  RHS[n] = static_cast<float>(static_cast<double>(c.Powdis) + c.PsubL - generation);
  plat::tprintf("RHS[%2d] = %7.5f\n", n, static_cast<double>(RHS[n]));
}

void jacobian(const DispatchCase& c, int n, loadflow::RealMatrix& J) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) J(i, j) = 0;
  for (int i = 1; i <= c.NUNITS; ++i) {
    plat::tprintf(" Quad = %7.5f\n", static_cast<double>(c.Quadt[i]));
    const double P = c.PN[i], curvature = 2.0 * c.Quadt[i] + 2.0 * c.lamb * c.Bmatrix[i][i];
    double Jii = curvature;
    if (P > c.Phigh[i]) Jii = 2 * high_penalty * (P - c.Phigh[i]) + curvature;
    if (P < c.Plow[i]) Jii = 2 * low_penalty * (c.Plow[i] - P) + curvature;
    J(i, i) = static_cast<float>(Jii);
    for (int j = 1; j <= c.NUNITS; ++j)
      if (j != i) J(i, j) = static_cast<float>(static_cast<double>(c.lamb) * c.Bmatrix[i][j]);
    J(i, n) = J(n, i) = c.Dpldpn[i] - 1.0f;
  }
  plat::tputs("Jacobian\n");
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) plat::tprintf(" %7.5f", static_cast<double>(J(i, j)));
    plat::tputs("\n");
  }
}

}  // namespace

bool dispatch(DispatchCase& c) {
  const int n = c.NUNITS + 1;
  c.lamb = (100.0f + 5.0f) / 2;
  for (int i = 1; i <= c.NUNITS; ++i) c.PN[i] = c.Powdis / static_cast<float>(c.NUNITS);
  scheduling::replace_zero_quadt(c);
  Vector x, RHS, next;
  for (int i = 1; i <= c.NUNITS; ++i) x[i] = c.PN[i];
  x[n] = c.lamb;
  plat::tprintf("expon  = %10.9f\n", std::exp(2.0));
  loadflow::RealMatrix J;
  for (int iter = 1; iter <= max_iterations; ++iter) {
    mismatch(c, n, RHS);
    jacobian(c, n, J);
    if (!loadflow::inverse(J, n)) return false;
    // A step that overflowed (a nearly singular Jacobian) leaves values that are not
    // finite: the dispatch has failed, before any of them is shown.
    for (int i = 1; i <= n; ++i) {
      float v = x[i];
      for (int j = 1; j <= n; ++j) v = static_cast<float>(v - static_cast<double>(J(i, j)) * RHS[j]);
      next[i] = v;
      if (!std::isfinite(v)) return false;
    }
    plat::tputs("New values\n");
    for (int i = 1; i <= n; ++i) {
      plat::tprintf("i= %2d NEW= %7.5f\n", i, static_cast<double>(next[i]));
      if (i < n)
        c.PN[i] = next[i];
      else
        c.lamb = next[i];
    }
    float ederr = 0;
    for (int i = 1; i <= n; ++i) {
      const float change = std::fabs(x[i] - next[i]);
      if (!(change <= ederr)) ederr = change;
    }
    x = next;
    plat::tprintf("Iter= %2d ederr= %7.5f\n", iter, static_cast<double>(ederr));
    plat::tputs("\n");
    if (!std::isfinite(ederr)) return false;
    if (ederr < tolerance) {
      plat::tprintf("Convergence in economic dispatch. iter =%2d ederr = %7.5f\n", iter,
                    static_cast<double>(ederr));
      plat::tprintf("Lambda is = %8.3f cost = %8.2f PsubL= %8.6f\n", static_cast<double>(c.lamb),
                    static_cast<double>(c.total_cost), static_cast<double>(c.PsubL));
      return true;
    }
  }
  return false;
}

}  // namespace econnewton
