// Voltage classes: the base voltage of a line end chosen from its kV.
#pragma once

#include <string>

#include "loadflow/network_case.h"

namespace loadflow {

// The per-unit value of a line-end voltage kV on its class base. The class base carries
// over in c.vclass_base to the next line end when kV falls in no class (100..120 kV,
// above 600 kV).
float VCLASS(NetworkCase& c, float kV);

// VPUF of every line end (from end of line i at i, to end at Liin + i), with the trace
// line "from FILE p.u. voltages = ..." per line.
void apply_vclass(NetworkCase& c, const std::string& file);

}  // namespace loadflow
