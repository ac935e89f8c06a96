#pragma once

#include "scheduling/dispatch_case.h"

namespace econnewton {

// Economic dispatch by Newton iteration on the outputs and lambda: generation balanced
// against Powdis plus the loss. False after 30 steps without convergence, or when the
// Jacobian has a zero pivot.
bool dispatch(scheduling::DispatchCase& c);

}  // namespace econnewton
