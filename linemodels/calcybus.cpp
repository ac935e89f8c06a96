// Nodal admittance matrix of the star-delta connection with its neutral n (node 4):
//   Y(p,p) = YpN + sum of the phase-to-phase admittances at p,   Y(p,q) = -Ypq,
//   Y(p,n) = -YpN,   Y(n,n) = YaN + YbN + YcN + YNG.
// With no current injected at the neutral, Kron reduction removes it:
//   Yabc(i,j) = Y(i,j) - Y(i,n) Y(n,j) / Y(n,n).
#include "linemodels/calcybus.h"

#include <stdexcept>

namespace yabc2y012 {

namespace {

void trace_row(const ComplexMatrix& m, int i, int columns, bool as_float) {
  for (int j = 1; j <= columns; ++j) {
    double re = m(i, j).re, im = m(i, j).im;
    if (as_float) {
      re = static_cast<float>(re);
      im = static_cast<float>(im);
    }
    plat::tprintf("%7.4f  %7.4f ", re, im);
  }
  plat::tprintf("\n");
}

}  // namespace

void calcybus(Case& c) {
  plat::tprintf("Enter calcybus\n");
  ComplexMatrix& Y = c.nodal;
  Y = ComplexMatrix{};
  const ComplexMatrix& in = c.input;
  const Complex YaN = in(1, 1), YbN = in(2, 2), YcN = in(3, 3);
  const Complex Yab = in(1, 2), Yac = in(1, 3), Ybc = in(2, 3);

  Y(1, 1) = YaN + Yab + Yac;
  Y(2, 2) = YbN + Yab + Ybc;
  Y(3, 3) = YcN + Yac + Ybc;
  Y(4, 4) = YaN + YbN + YcN + c.YNG;
  Y(1, 2) = Y(2, 1) = -Yab;
  Y(1, 3) = Y(3, 1) = -Yac;
  Y(2, 3) = Y(3, 2) = -Ybc;
  Y(1, 4) = Y(4, 1) = -YaN;
  Y(2, 4) = Y(4, 2) = -YbN;
  Y(3, 4) = Y(4, 3) = -YcN;

  // The case never holds a neutral without self-admittance: reading and editing refuse it.
  if (Y(4, 4).is_zero()) throw std::logic_error("calcybus: neutral self-admittance is 0");
  const Complex q = Complex{1.0} / Y(4, 4);

  for (int i = 1; i <= 4; ++i) {
    plat::tprintf("i = %3d\n", i);
    trace_row(Y, i, 4, true);
  }
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) c.Y(i, j) = Y(i, j) - (Y(i, 4) * q) * Y(4, j);
    plat::tprintf("Yabc i = %3d\n", i);
    trace_row(c.Y, i, 3, false);
  }
  plat::tprintf("Return from calcybus\n");
}

}  // namespace yabc2y012
