// Sequence admittances: with Iabc = Yabc Vabc, Vabc = A V012 and I012 = Ainv Iabc,
//   I012 = (Ainv Yabc A) V012,   so   Y012 = Ainv Yabc A.
#include "linemodels/calcy012.h"

namespace yabc2y012 {

void calcy012(Case& c) {
  linemodels::transform_traced(c.ops.Ainv, c.Y, c.ops.A, c.P);
  linemodels::copy_3x3(c.Y, c.shown);
}

}  // namespace yabc2y012
