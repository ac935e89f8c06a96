// Bus numbering by first appearance of the bus names in the line records.
#pragma once

#include "loadflow/network_case.h"

namespace loadflow {

// Numbers the buses (busname, NBUSES, MP1, MQ1, NLINES, Trin, BUSV0), finds the slack
// by Saveslk (Nslk, V_REF, Vslack) and, with markers (pflow), the regulated voltages
// tcomp of marked line ends. Prints its trace lines on standard output.
void findbusses(NetworkCase& c, bool markers);

}  // namespace loadflow
