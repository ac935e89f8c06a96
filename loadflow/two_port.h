// The nodal model of one branch record, the same in every program that solves or
// reduces a network. A record joins its from bus f to its to bus t; with V_f, V_t the
// end voltages the currents entering the branch at its two ends are
//   I_f = Yff V_f + Yft V_t,   I_t = Ytf V_f + Ytt V_t,
// and the branch adds Yff, Yft, Ytf, Ytt to the bus admittance matrix. With the series
// admittance y = 1/(R + jX):
//   line (half charging C at each end):  Yff = Ytt = y + jC,   Yft = Ytf = -y
//   transformer, tap a at f:            Yff = y/a^2, Ytt = y,  Yft = Ytf = -y/a
//   phase shifter, e^{j phi} at f:      Yff = Ytt = y,         Yft = -y e^{j phi}, Ytf = -y e^{-j phi}
// The orientation is the record's own: whatever numbers the buses get, the tap and the
// shift act at the record's from bus.
#pragma once

#include <cmath>

#include "loadflow/common_data.h"
#include "platform/complex.h"

namespace loadflow {

struct TwoPort {
  plat::Complex ff, ft, tf, tt;
  // The current entering the branch at its from end (at_from) or at its to end.
  plat::Complex current(bool at_from, plat::Complex Vf, plat::Complex Vt) const {
    return at_from ? ff * Vf + ft * Vt : tf * Vf + tt * Vt;
  }
  // What the branch puts between each end and ground, the rest being a series part whose
  // currents depend on the voltage difference alone (rows of zero sum).
  plat::Complex shunt_at_from() const { return ff + ft; }
  plat::Complex shunt_at_to() const { return tt + tf; }
};

// y = 1/(R + jX) = R D - j X D, D = 1/(R^2 + X^2).
inline plat::Complex series_admittance(double R, double X) {
  const double D = 1.0 / (R * R + X * X);
  return {R * D, -X * D};
}

// The two-port of a record of type `lintype` (0 phase shifter, 1 line, 2 transformer)
// with series admittance y and its Ypu value C: the half charging of a line, the tap
// ratio of a transformer, the shift of a phase shifter in degrees.
inline TwoPort branch_two_port(int lintype, plat::Complex y, double C) {
  switch (lintype) {
    case 2: {
      const plat::Complex m{-y.re / C, -y.im / C};
      return {{y.re / (C * C), y.im / (C * C)}, m, m, y};
    }
    case 0: {
      const double phi = CommonData::pi * C / 180.0;
      const plat::Complex shift(std::cos(phi), std::sin(phi));
      return {y, -y * shift, -y * shift.conj(), y};
    }
    default: {
      const plat::Complex self = y + plat::Complex(0.0, C);
      return {self, -y, -y, self};
    }
  }
}

}  // namespace loadflow
