// The bus admittance matrix with ground as reference, its inverse Zbus and the 3-phase
// short-circuit current of every bus.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "reduction/zbus_case.h"

namespace reduction {

// Why a matrix was not computed; empty when Zbus and Isc hold this run's values.
struct ZbusOutcome {
  bool ok = false;
  std::string why;
};

// Adds the corrections of the mutual couplings to c.Ybus (the coupling dialogue).
using CouplingStep = std::function<void(ZbusCase&)>;

// Builds c.Ybus from the lines and bus-to-ground elements of the last numbering, lets
// `couplings` add its corrections when the user announced couplings, and inverts a
// copy into c.Zbus. A network part that reaches ground through no element, an element
// without a finite admittance or a zero pivot leaves Zbus and Isc at 0 and says why.
ZbusOutcome calczbus(ZbusCase& c, const CouplingStep& couplings = {});

// scale |S 1e-4 / (Z k V)| in kA for S in VA, V in kV and Z in percent: k = sqrt(3)
// gives the 3-phase current, k = 2 the line-to-line one. Empty when Z k V is 0 or the
// current is not a finite single-precision number.
std::optional<float> fault_kA(float S, float V, plat::Complex Z, double k, double scale = 1.0);

}  // namespace reduction
