// Bus numbering of the bus impedance programs: buses by first appearance of their
// names at the line ends, then the buses that only bus-to-ground elements name.
#pragma once

#include "reduction/zbus_case.h"

namespace reduction {

// Writes busname, NBUSES, NLINES, Trin, MP1 and MQ1 and prints the trace lines of the
// numbering on standard output. The case must name at most kZbusBuses buses (see
// count_buses), which every reader and dialogue that adds a name makes sure of.
void findbusses(ZbusCase& c);

// The number of distinct buses (letter case aside) that the lines and the bus-to-ground
// elements name: what findbusses would number, without its traces.
int count_buses(const ZbusCase& c);

}  // namespace reduction
