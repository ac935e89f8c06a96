#pragma once

#include "linemodels/z012toabc_case.h"

namespace z012toabc {

// Zabc = A Z012 Ainv into the work matrix, and its shown copy.
void calczabc(Case& c);

}  // namespace z012toabc
