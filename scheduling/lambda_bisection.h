#pragma once

#include "scheduling/dispatch_case.h"

namespace econ {

// Economic dispatch by bisection on lambda: generation balanced against Powdis alone.
// False after 30 halvings without balance.
bool dispatch(scheduling::DispatchCase& c);

}  // namespace econ
