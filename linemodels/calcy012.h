#pragma once

#include "linemodels/yabc2y012_case.h"

namespace yabc2y012 {

// Y012 = Ainv Yabc A, in place of Yabc, and its shown copy.
void calcy012(Case& c);

}  // namespace yabc2y012
