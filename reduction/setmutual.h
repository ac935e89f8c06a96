// Mutual couplings between two lines or two bus-to-ground elements.
#pragma once

#include "reduction/zbus_case.h"

namespace reduction {

// One element of a coupled pair: its impedance z (percent) from node p to node q
// (bus numbers; 0 is ground).
struct CoupledElement {
  plat::Complex z;
  int p = 0, q = 0;
};

// Adds to Y the terms that turn the pair's own admittances 1/z1 and 1/z2, already in Y,
// into the inverse of the primitive impedance matrix [[z1, jXm], [jXm, z2]]. Empty when
// the determinant z1 z2 + Xm^2 is 0 (the pair then has no admittance matrix).
bool add_coupling(ComplexMatrix& Y, const CoupledElement& e1, const CoupledElement& e2, float Xm);

// The coupling dialogue: reads pairs of elements with their mutual reactance and adds
// their corrections to c.Ybus until the user answers no. With keep_records (the
// program saves its couplings) each coupling applied is recorded, at most
// kZbusCouplings of them; a further one is left out with a message.
void Setmutual(ZbusCase& c, bool keep_records);

}  // namespace reduction
