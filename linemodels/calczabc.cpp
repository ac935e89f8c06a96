// Phase impedances: with V012 = Z012 I012, Vabc = A V012 and I012 = Ainv Iabc,
//   Vabc = (A Z012 Ainv) Iabc,   so   Zabc = A Z012 Ainv.
#include "linemodels/calczabc.h"

namespace z012toabc {

void calczabc(Case& c) {
  c.W = c.Z012;
  linemodels::transform_traced(c.ops.A, c.W, c.ops.Ainv, c.P);
  linemodels::copy_3x3(c.W, c.shown);
}

}  // namespace z012toabc
