// The AC power-flow engine.
#pragma once

#include "loadflow/network_case.h"

namespace loadflow {

enum class FlowVariant {
  Regulated,  // pflow: rectangular coordinates with voltage-regulated buses
  Polar,      // pflowpq: polar coordinates, load and slack buses only
};

// Solves the power flow of the numbered case: reads NBUSES, NLINES, MP1, MQ1, LINTYPE,
// Rpu, Xpu, Ypu, PBUS, QBUS, Sbase, V_REF, PRINT, bussh, tcomp, Vslack and Nslk; on
// convergence writes VMAG, VANG, Pin, Qin, Pout, Qout, PSLACK, QSLACK, PLOSS and QLOSS
// and returns true. Writes the trace file output.sss.
bool calcflow(NetworkCase& c, FlowVariant variant);

}  // namespace loadflow
