// The dialogue steps of the bus impedance programs around calczbus: the bus-to-ground
// element dialogue, the Zbus pages and the results section of the saved case.
#pragma once

#include "platform/files.h"
#include "reduction/unbalanced.h"
#include "reduction/zbus_variant.h"

namespace reduction {

// The element list, its change and delete, new elements and the coupling question.
// An element without admittance (R = X = 0), beyond the 12 the case holds or naming a
// tenth bus is not stored, with a line that says why.
void shunt_dialogue(ZbusCase& c);

// The Zbus pages of the program; in zbusfault the fault question and its step follow.
// Returns the fault step's result (Declined when it was not asked for).
FaultStep zbus_pages(ZbusCase& c, const ZbusVariant& v);

// "Bus Impedance Matrix", the matrix with each bus's Isc (zeros when not computed in
// this run), the fault currents computed in this run and the recorded couplings.
void write_zbus_results(plat::TextFile& f, const ZbusCase& c, const ZbusVariant& v);

}  // namespace reduction
