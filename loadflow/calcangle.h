// DC power flow: the bus angles of a lossless, flat network from its line reactances
// and the real injections of its buses.
#pragma once

#include <string>

#include "loadflow/network_case.h"

namespace loadflow {

// The two builds of the DC program differ in their case file, their example, their
// injection dialogue and one trace line of calcangle.
enum class DcVariant { Area, Flow };

// The DC programs' case: the network case with the bus angles and the injections in W.
struct DcCase : NetworkCase {
  BusTable<float> Angle;  // radians, 0 at the slack
  InjTable<float> PINJW;  // PINJ in W, filled just before calcangle
  float S_solved = 0.0f;  // MW base that the per-unit values of the last solution are on
};

// What calcangle did. A refused case has its reason in `refusal` (one line, no line
// end) and nothing of the case has been changed.
struct AngleOutcome {
  bool solved = false;
  std::string refusal;
};

// Solves B' theta = P for the numbered case: reads NBUSES, busname, NLINES, MP1, MQ1,
// frombus, Xpu, Ninj, INJNAME, PINJW, Saveslk, Nslk and Sbase; on success writes Angle,
// VMAG (all 1.0) and PSLACK (the slack's specified power, p.u.). Traces go to standard
// output; a refused case is also traced there.
AngleOutcome calcangle(DcCase& c, DcVariant variant);

// The reason the injection records cannot be put in W for calcangle (a value beyond
// what a case holds), or "" when they can.
std::string dc_injection_refusal(const DcCase& c);
// Traces a refusal of the DC solution and returns it.
AngleOutcome refuse_angles(std::string why);

// Real power (p.u.) entering line j at its from end, from the solved angles.
float dc_line_flow(const DcCase& c, int j);

// The specified injection of a bus in the unit of P (PINJ in MW, PINJW in W): the sum
// of the records that bear its name, 0 when none does.
float dc_injection(const DcCase& c, const InjTable<float>& P, const CaseName& bus);

}  // namespace loadflow
