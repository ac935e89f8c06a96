#pragma once

#include "scheduling/dispatch_case.h"

namespace econnewton {

// Economic dispatch by Newton iteration on the outputs and lambda: generation balanced
// against Powdis plus the loss. False after 30 steps without convergence, when the
// Jacobian has a zero pivot, or when a step gives a value that is not a number.
bool dispatch(scheduling::DispatchCase& c);

}  // namespace econnewton
