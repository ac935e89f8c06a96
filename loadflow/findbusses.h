// Bus numbering by first appearance of the bus names in the line records.
#pragma once

#include "loadflow/network_case.h"

namespace loadflow {

// Numbers the buses (busname, NBUSES, MP1, MQ1, NLINES, Trin, BUSV0), finds the slack
// by Saveslk (Nslk, V_REF, Vslack) and, with markers (pflow), the regulated voltages
// tcomp of marked line ends. Prints its trace lines on standard output.
// dc (dcarea, dcflow): no markers; the slack is not looked up, so Nslk stays its
// position among the injection records; there are no per-unit line-end voltages, so
// every bus starts at 0 but bus number Nslk, which takes the kV of the end naming it.
// quiet (reiloss): none of the per-bus and per-line traces, only a closing line that
// also gives V_REF.
void findbusses(NetworkCase& c, bool markers, bool dc = false, bool quiet = false);

}  // namespace loadflow
