// The AC power-flow engine.
#pragma once

#include <string>

#include "loadflow/network_case.h"

namespace loadflow {

enum class FlowVariant {
  Regulated,  // pflow: rectangular coordinates with voltage-regulated buses
  Polar,      // pflowpq: polar coordinates, load and slack buses only
  Reiloss,    // reiloss: the polar engine with the reduction program's traces
};

enum class FlowOutcome {
  Converged,      // VMAG, VANG, the line flows and the slack and loss values are written
  NoConvergence,  // the pass limit was reached, or a zero pivot stopped the passes; no result
                  // was written
  SlackTooHigh,   // the slack's number exceeds the bus count after merging jumpers
  Refused,        // the case cannot be solved (e.g. a tap ratio of 0); nothing was written
};

// Solves the power flow of the numbered case: reads NBUSES, NLINES, MP1, MQ1, LINTYPE,
// Rpu, Xpu, Ypu, PBUS, QBUS, Sbase, V_REF, PRINT, bussh, tcomp, Vslack and Nslk; on
// convergence writes VMAG, VANG, Pin, Qin, Pout, Qout, PSLACK, QSLACK, PLOSS and QLOSS.
// Writes the trace file output.sss.
// Refused (with nothing written, output.sss included) when calcflow_refusal names a
// reason.
FlowOutcome calcflow(NetworkCase& c, FlowVariant variant);

// Why the numbered case cannot be solved without dividing by zero or reaching outside
// the engine's tables (a tap ratio of 0, a slack voltage of 0, a base power of 0, a bus
// or line number out of range); empty when it can be solved.
std::string calcflow_refusal(const NetworkCase& c, FlowVariant variant);

}  // namespace loadflow
