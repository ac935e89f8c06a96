// Economic dispatch with losses by bisection on the incremental cost lambda.
//
// Each unit runs where its incremental cost equals lambda times its penalty factor,
//   Uincr_i + 2 Quadt_i PN_i = lamb (1 - Dpldpn_i),
// so PN_i = (lamb (1 - Dpldpn_i) - Uincr_i) / (2 Quadt_i), held within Plow_i..Phigh_i.
// Dpldpn_i = dPsubL/dPN_i comes from the loss coefficients at the outputs as they
// stand: the units before i already moved in this pass (Gauss-Seidel). lamb is halved
// between 5 and 100 $/MWh until the generation meets Powdis within 0.015 MW; the loss
// enters only through the penalty factors, not the balance.
#include "scheduling/lambda_bisection.h"

#include <cmath>

#include "platform/console.h"

namespace econ {

using scheduling::DispatchCase;

bool dispatch(DispatchCase& c) {
  constexpr int max_iterations = 30;
  constexpr double tolerance = 0.015;  // MW
  scheduling::replace_zero_quadt(c);
  float lo = 5.0f, hi = 100.0f;
  for (int iter = 1; iter <= max_iterations; ++iter) {
    float generation = 0;
    c.lamb = (hi + lo) / 2;
    c.total_cost = 0;
    c.PsubL = 0;
    for (int i = 1; i <= c.NUNITS; ++i) {
      scheduling::incremental_loss(c, i, c.PsubL);
      float P = static_cast<float>((c.lamb * (1.0 - c.Dpldpn[i]) - c.Uincr[i]) * 0.5 / c.Quadt[i]);
      if (c.Plow[i] > P) P = c.Plow[i];
      if (c.Phigh[i] < P) P = c.Phigh[i];
      c.PN[i] = P;
      generation += P;
      c.cost[i] = scheduling::unit_cost(c, i, P);
      c.total_cost += c.cost[i];
      plat::tprintf("unit #%2d  PN= %8.3f  lamb = %8.3f PsubL = %7.5f\n", i, static_cast<double>(P),
                    static_cast<double>(c.lamb), static_cast<double>(c.PsubL));
    }
    const float err = c.Powdis - generation;
    if (err > tolerance) lo = c.lamb;
    if (std::sqrt(static_cast<double>(err) * err) < tolerance) {
      // A single unit has no second output: it prints as 0.
      const float second = c.NUNITS >= 2 ? c.PN[2] : 0.0f;
      plat::tprintf("Convergence in economic dispatch. iter =%2d ansr = %8.3f  %8.3f\n", iter,
                    static_cast<double>(c.PN[1]), static_cast<double>(second));
      plat::tprintf("Lambda is = %8.3f cost = %8.2f PsubL = %7.5f\n", static_cast<double>(c.lamb),
                    static_cast<double>(c.total_cost), static_cast<double>(c.PsubL));
      return true;
    }
    if (err < -tolerance) hi = c.lamb;
  }
  return false;
}

}  // namespace econ
