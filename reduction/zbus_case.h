// The case of the bus impedance programs: the line records of zbus.sss (percent on the
// system base), its bus-to-ground elements, the bus admittance and impedance matrices
// and what the fault and coupling steps add to them.
#pragma once

#include <array>

#include "loadflow/case_records.h"
#include "loadflow/network_case.h"
#include "platform/table.h"
#include "reduction/complex_matrix.h"

namespace reduction {

inline constexpr int kZbusLines = 19;
inline constexpr int kZbusBuses = 9;  // the order of a ComplexMatrix
inline constexpr int kZbusShunts = 12;
inline constexpr int kZbusCouplings = 4;
// 19 lines, 9 buses, 12 bus-to-ground elements, names of 9 characters.
inline constexpr loadflow::Capacity kZbusCapacity{kZbusLines, kZbusBuses, kZbusShunts, 9, 9};

// An impedance from a bus to ground (a generator, a grounding transformer), percent.
using loadflow::CaseName;
using loadflow::ShuntElement;

// A recorded coupling: the first element's end names, its mutual reactance (percent)
// and the second element's end names.
struct MutualCouplingRecord {
  CaseName from1, to1;
  float Xm = 0.0f;
  CaseName from2, to2;
};

// Per bus, kA: 3-phase, line-to-line and line-to-ground currents of a bolted fault.
struct FaultCurrents {
  float I3 = 0.0f, ILL = 0.0f, ILG = 0.0f;
  bool computed = false;  // false when the bus's impedances give no finite current
};

// The lines use the tables of the network case: Linename, frombus, tobus, R100, X100 and
// Y100 (Y the total charging for LINTYPE 1, the tap alpha for LINTYPE 2), LINTYPE, and
// the numbering busname, NBUSES, NLINES, MP1, MQ1. The flows and line-end voltages are
// kept as read so that a save writes them back.
struct ZbusCase : loadflow::NetworkCase {
  ZbusCase() { cap = kZbusCapacity; }

  int MODE = 2;  // the file's line-model selector; these programs always use 2
  int Nshunt = 0;
  plat::Table<ShuntElement, kZbusShunts> shunt;

  // Bus admittance matrix (1/percent; row and column 0 stand for ground) and its inverse
  // over buses 1..NBUSES (percent).
  ComplexMatrix Ybus, Zbus;
  plat::Table<float, kZbusBuses> Isc;    // kA
  plat::Table<bool, kZbusBuses> Isc_ok;  // false: the bus's diagonal gives no current
  bool zbus_computed = false;            // Zbus and Isc hold this run's matrix

  bool mutual = false;  // the user announced mutual couplings
  int Nmutual = 0;
  plat::Table<MutualCouplingRecord, kZbusCouplings> coupling;

  bool faults = false;  // the fault currents were computed in this run
  plat::Table<FaultCurrents, kZbusBuses> fault;
};

}  // namespace reduction
