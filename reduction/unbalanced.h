// Bolted line-to-line and line-to-ground faults from the zero-sequence impedance matrix
// saved in zero.sss, with the negative-sequence impedance equal to the positive one.
#pragma once

#include <string>

#include "reduction/zbus_case.h"

namespace reduction {

// Z0 of buses 1..NBUSES, the diagonal of the zero-sequence matrix, percent.
using ZeroSequence = plat::Table<plat::Complex, kZbusBuses>;

// The row names of zero.sss, which label the Z0 lines.
using ZeroLabels = plat::Table<CaseName, kZbusBuses>;

// Reads the matrix part of a saved zbus.sss (the lines, base record and elements are
// read past) for the buses of c, matched by position; the names must agree with
// c.busname in order, letter case aside. Returns the reason when the text is refused.
std::string read_zero_sequence(const std::string& text, const ZbusCase& c, ZeroSequence& Z0,
                               ZeroLabels& label);

// The three currents of a bolted fault at a bus with self impedances Z1 and Z0
// (percent), S in VA and V in kV:
//   I3 = |S 1e-4 / (Z1 sqrt3 V)|, ILL = |S 1e-4 / (Z1 2 V)|, ILG = 3 |S 1e-4 / ((Z0 + 2 Z1) sqrt3 V)|.
// Not computed when a denominator is 0 or a current is not finite.
FaultCurrents fault_currents(plat::Complex Z1, plat::Complex Z0, float S, float V);

// The fault step of zbusfault: the question, zero.sss, the Z0 lines and the page of
// currents bus by bus.
enum class FaultStep {
  Declined,  // the user said zero.sss does not exist: no currents
  Computed,  // c.fault holds the currents and c.faults is set
  Refused,   // zero.sss is missing or does not fit the case: no currents
};
FaultStep unbalanced(ZbusCase& c);

}  // namespace reduction
