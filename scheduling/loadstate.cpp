// Loading of the running units of a level in order of increasing incremental cost.
//
// With the running units u_1..u_n in priority order, the outputs are
//   P(u_i) = Phigh(u_i) for i < k,  P(u_k) = L - sum_{i<k} Phigh - sum_{i>k} Plow,
//   P(u_i) = Plow(u_i)  for i > k,
// and the cost is  C = sum_i Ofset(u_i) + Uincr(u_i) P(u_i)  ($/h, linear).
// The cut k is first sought as the first unit whose maximum no longer fits under L;
// when the minimums from the cut on leave no room (g(k) > L, with
// g(k) = sum_{i<k} Phigh + sum_{i>=k} Plow) the cut moves one unit earlier. g is
// non-decreasing in k and g(1) = sum Plow <= L, so the search ends at a cut whose unit
// lies between its limits.
#include "scheduling/loadstate.h"

#include <cmath>

#include "platform/console.h"

namespace unitcommit {

namespace {

// Cut at position c of the running list: the units before it at their maximum, the
// cut and the units after it at their minimum, the cut unit taking the remainder.
bool load_with_cut(const UnitCommitCase& d, const int* run, int n, int c, float L, LoadResult& res) {
  float T = 0.0f, C = 0.0f;
  for (int i = 0; i < c; ++i) {
    int u = run[i];
    res.P[u] = d.Phigh[u];
    T += d.Phigh[u];
    C += d.Ofset[u] + d.Uincr[u] * d.Phigh[u];
  }
  for (int i = c; i < n; ++i) {
    int u = run[i];
    res.P[u] = d.Plow[u];
    T += d.Plow[u];
    C += d.Ofset[u] + d.Uincr[u] * d.Plow[u];
  }
  if (T > L) return false;
  int u = run[c];
  res.P[u] = d.Plow[u] + (L - T);
  C += d.Uincr[u] * (L - T);
  res.cost = C;
  return true;
}

// From cut position c down to the first unit, the first cut that fits.
bool retry_earlier(const UnitCommitCase& d, const int* run, int n, int c, float L, LoadResult& res) {
  for (; c >= 0; --c)
    if (load_with_cut(d, run, n, c, L, res)) return true;
  return false;
}

bool within_limits(const UnitCommitCase& d, int state, float L, const LoadResult& res) {
  float tol = 1.0e-5f * (1.0f + std::fabs(L));
  float sum = 0.0f;
  for (int u = 1; u <= COMMITTED_UNITS; ++u) {
    if (!unit_on(state, u)) continue;
    if (res.P[u] < d.Plow[u] - tol || res.P[u] > d.Phigh[u] + tol) return false;
    sum += res.P[u];
  }
  return std::fabs(sum - L) <= tol;
}

}  // namespace

LoadResult loadstate(const UnitCommitCase& d, int r, float L) {
  LoadResult res;
  const int state = d.REORD[r].state;
  int n_on = 0, only = 0;
  float sum_low = 0.0f;
  for (int u = 1; u <= COMMITTED_UNITS; ++u) {
    if (!unit_on(state, u)) continue;
    ++n_on;
    only = u;
    sum_low += d.Plow[u];
  }
  if (n_on == 0) return res;  // all off: nothing to carry the load
  if (sum_low > L) {
    plat::tputs(" Too much power required!!!\n");
    plat::tputs("ERROR IN PROGRAM\n");
    return res;
  }

  if (n_on == 1) {
    res.P[only] = L;
    res.cost = d.Ofset[only] + d.Uincr[only] * L;
  } else {
    // The running units in priority order, each once (a pass of the priority list
    // that found no unit repeats the one before).
    int run[MAXUNITS] = {};
    int n = 0;
    for (int k = 1; k <= d.NGSYS; ++k) {
      int u = d.NCOST[k];
      if (u < 1 || u > COMMITTED_UNITS || !unit_on(state, u)) continue;
      bool seen = false;
      for (int i = 0; i < n; ++i) seen = seen || run[i] == u;
      if (!seen) run[n++] = u;
    }
    if (n < n_on) {  // a running unit that the priority list does not hold
      plat::tputs("ERROR IN PROGRAM\n");
      return res;
    }
    float T = 0.0f, C = 0.0f;
    bool loaded = false;
    for (int i = 0; i < n && !loaded; ++i) {
      int u = run[i];
      if (i == n - 1) {
        // The last unit takes what is left, unless that is below its minimum.
        if (T + d.Plow[u] <= L) {
          res.P[u] = L - T;
          C += d.Ofset[u] + d.Uincr[u] * res.P[u];
          res.cost = C;
          loaded = true;
        } else {
          loaded = retry_earlier(d, run, n, i - 1, L, res);
        }
        break;
      }
      if (T + d.Phigh[u] <= L) {
        res.P[u] = d.Phigh[u];
        T += d.Phigh[u];
        C += d.Ofset[u] + d.Uincr[u] * d.Phigh[u];
        continue;
      }
      loaded = load_with_cut(d, run, n, i, L, res) || retry_earlier(d, run, n, i - 1, L, res);
      break;
    }
    if (!loaded) {
      plat::tputs("ERROR IN PROGRAM\n");
      return res;
    }
  }
  res.ok = within_limits(d, state, L, res);
  // A level whose maximum does not exceed the load is no candidate anyway: only the
  // cost shown for the initial level loads one, as far as it goes, without a complaint.
  // A level that could carry the load but misses a limit has limits no output meets.
  if (!res.ok && d.REORD[r].maxpwr > L) plat::tputs("ERROR IN PROGRAM\n");
  return res;
}

}  // namespace unitcommit
