// Whether every bus of a numbered case is joined to the slack through its lines.
#pragma once

#include "loadflow/network_case.h"

namespace loadflow {

// The first bus (in bus order) that no chain of lines joins to bus `slack`, or 0 when
// every bus 1..NBUSES is reached. A jumper joins its buses like any other line. MP1
// and MQ1 of lines 1..NLINES must lie in 1..NBUSES.
int bus_without_path(const NetworkCase& c, int slack);

}  // namespace loadflow
