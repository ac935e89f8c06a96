// A three-unit dispatch case for the tests: all units inside their limits at the
// optimum, symmetric losses of about 2 MW at 850 MW. (With ten times these losses the
// bisection loses its bracket: the incremental losses of a pass lag the outputs, and
// early halvings are decided on stale penalty factors.)
#pragma once

#include "scheduling/dispatch_case.h"

inline scheduling::DispatchCase three_units() {
  scheduling::DispatchCase c;
  c.NUNITS = 3;
  c.Powdis = 850;
  c.Phigh = {600, 400, 200};
  c.Plow = {150, 100, 50};
  c.Ofset = {561, 310, 78};
  c.Uincr = {7.92f, 7.85f, 7.97f};
  c.Quadt = {0.001562f, 0.00194f, 0.00482f};
  c.Bmatrix[1] = {0.00000676f, 0.000000953f, -0.000000507f};
  c.Bmatrix[2] = {0.000000953f, 0.00000521f, 0.000000901f};
  c.Bmatrix[3] = {-0.000000507f, 0.000000901f, 0.00000294f};
  for (int i = 1; i <= c.NUNITS; ++i) c.PN[i] = c.Phigh[i];  // as read from a file
  return c;
}
