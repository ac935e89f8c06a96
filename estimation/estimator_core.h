// The routines of the estimator core, shared by its files.
#pragma once

#include <string>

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

// Part of estimate: the measurement table, GG, BB, BUSLIST, L_sav and their traces.
void build_measurements(const Snapshot& snap, Estimator& e, float STEST);
// h(X) of the real measurements at XSTATE.
void calch(const Snapshot& snap, Estimator& e);
// g[1..NNS] = the flat-start derivative row of measurement m.
void calcgrad1(const Snapshot& snap, const Estimator& e, StateVector& g, int m);
// g[1..NNS] = H0^T W (h(X) - ZM).
void calcgrad(const Snapshot& snap, const Estimator& e, StateVector& g);
// Builds G = H0^T W H0 at the flat start, drops the reference voltage and inverts it
// into Info; records the states nothing measures. False when no inverse came out.
bool info(const Snapshot& snap, Estimator& e, const EstimatorForm& form, plat::TextFile& report);
// The bus and line-flow summaries with the normalized-residual test, and the ending
// of a converged run.
void bad_data_report(const Snapshot& snap, Estimator& e, float STEST, plat::TextFile& report);

// The standard deviation of a residual of weight W whose measurement has d (its
// diagonal element of H0 G^-1 H0^T): sqrt(1/W - d), or 1000 when there is none
// (weight 0; d >= 1 or 1/W - d not positive, which also clear `usable`).
float standard_deviation(float W, float d, bool& usable);

// The name of estimation bus `bus` in busname.dat; the program ends when the file
// cannot be read.
std::string busname_of(int bus);

// The reduced order of the states: position i of the reduced vector.
inline int reduced_to_state(int i, int NB) {
  return i < NB ? i : i + 1;
}

}  // namespace estimation
