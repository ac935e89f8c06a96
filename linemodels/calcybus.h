#pragma once

#include "linemodels/yabc2y012_case.h"

namespace yabc2y012 {

// Yabc of the connection: the nodal matrix of a, b, c and the neutral, with the neutral
// eliminated (its injected current is 0).
void calcybus(Case& c);

}  // namespace yabc2y012
