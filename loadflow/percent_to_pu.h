// The one rule by which line parameters in percent on the system base ("100*p.u.")
// become the per-unit values the solutions work with.
#pragma once

#include "loadflow/network_case.h"

namespace loadflow {

inline float percent_to_pu(float percent) {
  return percent / 100;
}

// The shunt term of a line as the engines take it: for a transmission line (LINTYPE 1)
// Y is its total charging in percent and half of it, in p.u., stands at each end; a
// transformer's tap ratio (2) and a phase shifter's angle (0) are kept as they are.
inline float shunt_term(float Y, int LINTYPE) {
  return LINTYPE == 1 ? Y * 0.005f : Y;
}

// Line i takes R, X, Y in percent (R100, X100, Y100) and their per-unit values, Ypu as
// for a line of type `ypu_type`.
inline void set_line_percent(NetworkCase& c, int i, float R, float X, float Y, int ypu_type) {
  c.R100[i] = R;
  c.X100[i] = X;
  c.Y100[i] = Y;
  c.Rpu[i] = percent_to_pu(R);
  c.Xpu[i] = percent_to_pu(X);
  c.Ypu[i] = shunt_term(Y, ypu_type);
}

}  // namespace loadflow
