// Which states, and which functions of the state, the measurements determine.
//
// G = H0^T W H0 is positive semi-definite; a direction dx with G dx = 0 changes no
// measurement to first order, so every state that such a direction moves is left open.
// Eliminating G without exchanges, in the order of its inversion, the pivot of a state
// that the states before it already fix vanishes against its own diagonal (a zero row
// when nothing measures it): the state is held, and gives one null vector
//   x_k = 1, x_j = 0 for the other held states, U x = 0 over the pivot rows of U,
// solved by back substitution. Two buses joined only to each other give the vector
// theta_a = theta_b = 1: each angle floats against the reference, their difference not.
//
// A function of the state is determined only when no null direction changes it at all,
// not only to first order: a line term depends on V_s, V_f and theta_s - theta_f, so the
// voltages must not move and the angles must move alike.
#include <cmath>

#include "estimation/estimator_core.h"
#include "platform/console.h"

namespace estimation {

std::vector<StateVector> null_space(const double (*A)[kMaxStates + 1], const int* order, int n,
                                    std::vector<int>& held) {
  constexpr double kVanishing = 1.0e-6;  // of the diagonal; G comes from single-precision rows
  static thread_local double U[kMaxStates + 1][kMaxStates + 1];
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) U[r][c] = A[order[r]][order[c]];
  held.clear();
  for (int k = 1; k <= n; ++k) {
    if (!(std::fabs(U[k][k]) > kVanishing * std::fabs(A[order[k]][order[k]]))) {
      held.push_back(k);
      for (int i = k; i <= n; ++i) U[i][k] = U[k][i] = 0.0;
      continue;
    }
    for (int i = k + 1; i <= n; ++i) {
      const double f = U[i][k] / U[k][k];
      for (int j = k + 1; j <= n; ++j) U[i][j] -= f * U[k][j];
    }
  }
  std::vector<StateVector> vectors;
  for (int k : held) {
    double x[kMaxStates + 1] = {};
    x[k] = 1.0;
    double largest = 1.0;
    for (int p = k - 1; p >= 1; --p) {
      if (U[p][p] == 0.0) continue;  // held: 0
      double sum = 0.0;
      for (int j = p + 1; j <= k; ++j) sum += U[p][j] * x[j];
      x[p] = -sum / U[p][p];
      largest = std::max(largest, std::fabs(x[p]));
    }
    StateVector N;
    for (int r = 1; r <= n; ++r) N[order[r]] = static_cast<float>(x[r] / largest);
    vectors.push_back(N);
  }
  return vectors;
}

bool injection_determined(const Snapshot& snap, const Estimator& e, int s) {
  bool determined = true;
  for_each_injection_term(snap, e, s,
                          [&](const LineTerm& t) { determined = determined && e.term_determined(t.s, t.f); });
  return determined;
}

bool measurement_determined(const Snapshot& snap, const Estimator& e, int m) {
  const MeasurementTable& tab = e.tab;
  const int s = tab.MB[m];
  if (tab.MT[m] == kVoltage) return e.V_determined(s);
  if (m > tab.NINJ) return e.term_determined(s, tab.ME[m]);
  return injection_determined(snap, e, s);
}

void report_undetermined(const Estimator& e, BusNames& names, plat::TextFile& report) {
  auto say = [&](const std::string& line) {
    plat::tputs(line);
    report.puts(line);
  };
  for (int p = 1; p <= e.NBUSES; ++p) {
    const bool V = !e.V_determined(p), theta = !e.theta_determined(p);
    if (!V && !theta) continue;
    say(plat::format("The measurements do not determine the %s of bus %s: its estimate is not determined\n",
                     V && theta ? "voltage and angle"
                     : V        ? "voltage"
                                : "angle",
                     names(e.BUSLIST[p]).c_str()));
  }
  // A null vector that moves several angles alike and no voltage: those buses float
  // together, their angles fixed against each other but not against the reference.
  const int NB = e.NBUSES;
  for (const StateVector& N : e.null_space) {
    std::string group;
    int members = 0, first = 0;
    bool alike = true;
    for (int p = 1; p < NB; ++p) {
      alike = alike && !Estimator::moves(N[p]);
      if (!Estimator::moves(N[NB + p])) continue;
      if (members++ == 0) first = p;
      alike = alike && !Estimator::moves(N[NB + p] - N[NB + first]);
      group += (members == 1 ? "" : ", ") + names(e.BUSLIST[p]);
    }
    if (alike && members >= 2)
      say(plat::format("The angles of buses %s float together against the reference bus %s\n", group.c_str(),
                       names(e.BUSLIST[NB]).c_str()));
  }
}

}  // namespace estimation
