// The case of the REI-reduction program: the network case of the power-flow programs
// and what the reduction adds to it (the kept-bus choice, the bus order, the reduced
// network and the loss coefficients).
#pragma once

#include "loadflow/network_case.h"
#include "reduction/complex_matrix.h"

namespace reduction {

inline constexpr int kReiBuses = 6;             // buses the reduction holds
inline constexpr int kReiPartition = 7;         // order of Y11 (NELM + 1) and Y22 (NGEN + 1)
inline constexpr int kReiWork = kReiBuses + 3;  // rows and columns of the work matrix cleared

enum BusStatus : short {
  Eliminated = 1,  // a load: real injection below 0
  Kept = 2,        // a generator: real injection 0 or more
};

struct ReiCase : loadflow::NetworkCase {
  loadflow::InjTable<short> status;                 // per injection position, follows PINJ
  int NGEN = 0;                                     // kept buses
  int NELM = 0;                                     // eliminated buses
  bool USERSAVE = false;                            // the user chose the kept buses: jumbus holds them
  loadflow::BusTable<int> jumbus;                   // bus order: eliminated 1..NELM, kept NELM+1..NBUSES
  loadflow::BusTable<loadflow::CaseName> NEWORDER;  // the names in jumbus order

  // ---- the reduction of the last solve ----
  plat::Table<float, kReiWork> Hterms;  // half line charging per position, p.u.
  plat::Table<Complex, kReiWork>
      TAPSH;             // shunt admittance of the transformers' and shifters' two-ports, p.u.
  ComplexMatrix Y;       // work matrix; at the end the loss matrix times BSMW (NGEN x NGEN)
  ComplexMatrix Z3;      // impedance of the reduced network seen from the kept buses, p.u.
  float BLOSS = 0;       // MW
  bool reduced = false;  // Y, Z3 and BLOSS hold the reduction of the solution in hand

  // Loss coefficient B[i][j] of kept positions i, j, 1/MW.
  double B(int i, int j) const { return Y(i, j).re / BSMW; }
};

// Status of an injection from its real power.
inline short status_of(float PINJ) {
  return PINJ >= 0 ? Kept : Eliminated;
}

}  // namespace reduction
