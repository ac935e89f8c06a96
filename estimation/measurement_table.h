// The estimator's own data: the measurement table, the state vector, the line
// parameters it derives and the inverted gain matrix.
#pragma once

#include <string>
#include <vector>

#include "loadflow/common_data.h"
#include "loadflow/real_matrix.h"
#include "platform/table.h"

namespace estimation {

using loadflow::CommonData;

// Every measurement a snapshot can carry: P, Q and V at each bus and at both ends of
// each line, then three pseudo-measurements per line. Sized from the snapshot's
// capacities, so no snapshot the reader takes can overrun it.
inline constexpr int kMaxReal = 3 * CommonData::MAX_B + 6 * CommonData::MAX_L;
inline constexpr int kMaxEntries = kMaxReal + 3 * CommonData::MAX_L;
// V_1..V_NB, theta_1..theta_(NB-1); the reduced set drops V_NB.
inline constexpr int kMaxStates = 2 * CommonData::MAX_B - 1;
inline constexpr int kMaxReduced = kMaxStates - 1;
static_assert(kMaxReduced <= loadflow::RealMatrix::max_order);

// Measurement types (MT).
enum : int {
  kRealPower = 1,
  kCurrent = 2,  // reserved; never built
  kReactivePower = 3,
  kVoltage = 4,
  kSusceptance = 5,  // pseudo: series B of a saved line
  kConductance = 6,  // pseudo: series G
  kLineShunt = 7,    // pseudo: shunt of a line
  kTransformer = 8,  // pseudo of a transformer
};

// Measuring end of a flow (MSIDE).
enum : int { kFromEnd = 1, kToEnd = 2 };

template <typename T>
using EntryTable = plat::Table<T, kMaxEntries>;
// Positions 1..2 NB: theta_NB, always 0, sits at 2 NB.
using StateVector = plat::Table<float, 2 * CommonData::MAX_B>;

struct MeasurementTable {
  EntryTable<int> MB, ME, MT, ML, MSIDE;
  EntryTable<float> ZM;                   // measured value, p.u.
  EntryTable<float> hX;                   // h(X), the estimate at the current state (Zhat)
  EntryTable<float> residual;             // h(X) - ZM
  plat::Table<float, kMaxEntries + 2> W;  // weights, set up to T + 2
  // The function rests on a state the measurements leave undetermined: the measurement
  // takes no part in the fit nor in the bad-data test.
  EntryTable<bool> open;
  int NINJ = 0, NFLOW = 0;
  int NM = 0;  // real measurements: NINJ + NFLOW
  int T = 0;   // entries with the pseudo-measurements
};

enum class EstimateOutcome {
  NotRun,
  NoConvergence,  // 20 passes without convergence, or no usable gain matrix
  BadData,        // converged; the worst measurement is SAV_BAD[1]
  Converged,      // converged, no measurement bad
};

struct Estimator {
  MeasurementTable tab;
  int NBUSES = 0;                               // buses in the estimate
  plat::Table<int, CommonData::MAX_B> BUSLIST;  // bus number of each position
  int NLINES = 0;                               // saved lines
  plat::Table<int, CommonData::MAX_L> L_sav;
  plat::Table<float, CommonData::MAX_L> GG, BB;  // series conductance, susceptance, p.u.
  StateVector XSTATE;                            // V (p.u.) then theta (rad), by position
  loadflow::RealMatrix Info;                     // G^-1 over the reduced states
  int N_EL = 1;
  plat::Table<int, 1> ELIM;
  plat::Table<int, 1> SAV_BAD;  // one bad-data pass
  // Directions of the state along which no measurement changes: the null space of the
  // gain matrix over the positions of XSTATE (V, then theta; the reference's are 0), each
  // scaled to a largest component of 1.
  std::vector<StateVector> null_space;
  int iterations = 0;
  EstimateOutcome outcome = EstimateOutcome::NotRun;

  int NNS() const { return 2 * NBUSES - 1; }
  int reduced() const { return 2 * NBUSES - 2; }
  // Whether the measurements determine V and theta of position p.
  bool V_determined(int p) const { return !moved(p); }
  bool theta_determined(int p) const { return p == NBUSES || !moved(NBUSES + p); }
  // Whether they determine a line term between positions s and f, a function of V_s, V_f
  // and theta_s - theta_f: no null direction may move the voltages or the angles apart.
  bool term_determined(int s, int f) const {
    for (const StateVector& N : null_space)
      if (moves(N[s]) || moves(N[f]) || moves(N[NBUSES + s] - N[NBUSES + f])) return false;
    return true;
  }
  // Estimation position of a bus number, 0 when the bus is not in the estimate.
  int position_of(int bus) const {
    for (int k = 1; k <= NBUSES; ++k)
      if (BUSLIST[k] == bus) return k;
    return 0;
  }
  // A null-vector component that moves its state (the vectors are scaled to at most 1).
  static bool moves(float x) { return x > 1e-4f || x < -1e-4f; }

 private:
  bool moved(int i) const {
    for (const StateVector& N : null_space)
      if (moves(N[i])) return true;
    return false;
  }
};

}  // namespace estimation
