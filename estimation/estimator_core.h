// The routines of the estimator core, shared by its files.
#pragma once

#include <string>
#include <vector>

#include "estimation/estimate.h"
#include "platform/files.h"

namespace estimation {

// One line term of a measurement function: line l seen from position s (at its end
// `side`) with its far end at position f.
struct LineTerm {
  int l, s, f, side;
};

// The line terms of an injection at position s: every saved line at that bus whose far
// end has a position, in L_sav order.
template <typename Fn>
void for_each_injection_term(const Snapshot& snap, const Estimator& e, int s, Fn&& fn) {
  const int bus = e.BUSLIST[s];
  for (int k = 1; k <= e.NLINES; ++k) {
    const int l = e.L_sav[k];
    int side = 0, far = 0;
    if (snap.MP1[l] == bus) {
      side = kFromEnd;
      far = e.position_of(snap.MQ1[l]);
    } else if (snap.MQ1[l] == bus) {
      side = kToEnd;
      far = e.position_of(snap.MP1[l]);
    }
    if (side != 0 && far != 0) fn(LineTerm{l, s, far, side});
  }
}

// Series admittance G + jB = 1 / (R + jX), p.u.
void series_admittance(float R, float X, float& G, float& B);
// The shunt term g of a line at its end `side`: the half charging of a line; for a
// transformer of tap a, (1 - a) B / a at its from end and (a - 1) B at its to end.
float shunt_term(const Snapshot& snap, const Estimator& e, int l, int side);
// The shunt conductance of a transformer's pi at its end `side`: (1 - a) G / a at its
// from end and (a - 1) G at its to end; 0 for a line.
float shunt_conductance(const Snapshot& snap, const Estimator& e, int l, int side);
// p(l, s) and q(l, s) at the state X.
double term_p(const Snapshot& snap, const Estimator& e, const StateVector& X, const LineTerm& t);
double term_q(const Snapshot& snap, const Estimator& e, const StateVector& X, const LineTerm& t);

// The names of the estimation buses as busname.dat lists them ("%4d %15s" per bus), read
// at the first lookup of a report and kept for the rest of it. When the file cannot be
// read the program ends.
class BusNames {
 public:
  std::string operator()(int bus);

 private:
  bool read_ = false;
  plat::Table<int, CommonData::MAX_B> number_;
  plat::Table<Name15, CommonData::MAX_B> name_;
  int count_ = 0;
};

// Part of estimate: the measurement table, GG, BB, BUSLIST, L_sav and their traces.
void build_measurements(const Snapshot& snap, Estimator& e, float STEST);
// h(X) of the real measurements at XSTATE.
void calch(const Snapshot& snap, Estimator& e);
// g[1..NNS] = the flat-start derivative row of measurement m.
void calcgrad1(const Snapshot& snap, const Estimator& e, StateVector& g, int m);
// g[1..NNS] = H0^T W (h(X) - ZM).
void calcgrad(const Snapshot& snap, const Estimator& e, StateVector& g);
// Builds G = H0^T W H0 at the flat start, drops the reference voltage and inverts it
// into Info; finds the states the measurements leave undetermined, names them in the
// report and leaves the measurements that rest on them out. False when no inverse came
// out.
bool info(const Snapshot& snap, Estimator& e, const EstimatorForm& form, BusNames& names,
          plat::TextFile& report);
// The bus and line-flow summaries with the normalized-residual test, and the ending
// of a converged run.
void bad_data_report(const Snapshot& snap, Estimator& e, float STEST, BusNames& names,
                     plat::TextFile& report);

// The null space of the symmetric positive semi-definite A over the states order[1..n]
// (positions of XSTATE), as Estimator::null_space holds it; held receives the rows of the
// states held at the flat start, one per null vector.
std::vector<StateVector> null_space(const double (*A)[kMaxStates + 1], const int* order, int n,
                                    std::vector<int>& held);
// Whether the measurements determine the injections at position s, and the function of
// measurement m.
bool injection_determined(const Snapshot& snap, const Estimator& e, int s);
bool measurement_determined(const Snapshot& snap, const Estimator& e, int m);
// A line in the report and on the trace for each bus with a state that e.null_space
// moves, and for each group of buses whose angles float together.
void report_undetermined(const Estimator& e, BusNames& names, plat::TextFile& report);

// The standard deviation of a residual of weight W whose measurement has d (its
// diagonal element of H0 G^-1 H0^T): sqrt(1/W - d), or 1000 when there is none
// (weight 0; d >= 1 or 1/W - d not positive, which also clear `usable`).
float standard_deviation(float W, float d, bool& usable);

// The reduced order of the states: position i of the reduced vector.
inline int reduced_to_state(int i, int NB) {
  return i < NB ? i : i + 1;
}

}  // namespace estimation
