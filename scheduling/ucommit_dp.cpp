// Forward dynamic programming over the hourly stages of a unit commitment.
//
// A power level is an on/off state of the four units; the levels are numbered in
// increasing order of their summed minimum output. Stage 1 holds the state before
// hour 1, stage s = 2..9 the candidate levels of hour s - 1. For candidate k (level r)
// of stage s
//   F[s][k] = Pcost(r, L_s) + min over predecessors m (level j) of
//             { F[s-1][m] + sum of start-up costs of the units off in j and on in r },
// where a predecessor is allowed only if every unit switched off has been on for at
// least minup hours and every unit switched on has been off for at least mindn hours.
// The hours on or off are carried along the best path into each candidate (KMCHG), so
// the search is the classic forward DP with a one-path memory, not an exhaustive one.
// A start after fewer than tcold hours off is hot (hstrt), otherwise cold (cstrt).
#include "scheduling/ucommit_dp.h"

#include <algorithm>
#include <cmath>

#include "platform/console.h"
#include "platform/text.h"
#include "scheduling/loadstate.h"

namespace unitcommit {

namespace {

constexpr float NO_PATH = 1000000.0f;  // $: cost of a candidate without a predecessor

const PowerLevel& level(const UnitCommitCase& d, int r) {
  return d.REORD[r];
}

void trace_states_list(const UnitCommitCase& d, const plat::Table<float, MAXLEVELS>& value) {
  for (int i = 1; i <= d.NSTATES; ++i) plat::tprintf("  %8.0f", value[d.ORDER[i]]);
  plat::tputs("\n");
}

}  // namespace

std::string refusal(const UnitCommitCase& d) {
  if (d.NGSYS != COMMITTED_UNITS)
    return plat::format("ucomt.sss holds %d units: the commitment schedules exactly %d.\n", d.NGSYS,
                        COMMITTED_UNITS);
  for (int u = 1; u <= d.NGSYS; ++u)
    if (d.inithr[u] == 0)
      return plat::format(
          "ucomt.sss: inithr of unit %d is 0: give the hours on (+n) or off (-n) before hour 1.\n", u);
  // What the schedule adds up (the powers of a level, a unit's cost in an hour, the
  // costs of every hour) stays within single precision when the largest it could be
  // does.
  double load = 0, levels = 0, costs = 0;
  for (int h = 1; h <= NHOURS; ++h) load = std::max(load, std::fabs(static_cast<double>(d.ldsr[h])));
  for (int u = 1; u <= d.NGSYS; ++u) {
    const double P =
        std::max({load, std::fabs(static_cast<double>(d.Phigh[u])), std::fabs(double(d.Plow[u]))});
    levels += std::fabs(static_cast<double>(d.Phigh[u])) + std::fabs(static_cast<double>(d.Plow[u]));
    costs += std::fabs(static_cast<double>(d.Ofset[u])) + std::fabs(static_cast<double>(d.Uincr[u])) * P +
             std::fabs(static_cast<double>(d.hstrt[u])) + std::fabs(static_cast<double>(d.cstrt[u]));
  }
  if (!plat::within_float_limit(levels) || !plat::within_float_limit(costs * NHOURS))
    return "ucomt.sss: the powers or costs of this case add up beyond single precision.\n";
  return "";
}

void priority_list(UnitCommitCase& d) {
  d.NSTATES = static_cast<int>(std::pow(2.0, d.NGSYS) + -1.0);
  plat::tprintf("Binary States = %2d\n", d.NSTATES);
  plat::tputs("ORDER OF INCREMENTAL COSTS\n");
  plat::Table<bool, MAXUNITS> listed;
  int unit = 0;  // a pass that finds nothing repeats the unit of the pass before
  for (int pass = 1; pass <= d.NGSYS; ++pass) {
    float best = 10000.0f;
    int found = 0;
    for (int u = 1; u <= d.NGSYS; ++u) {
      if (listed[u] || d.Uincr[u] == 0.0f) continue;
      if (d.Uincr[u] < best) {
        best = d.Uincr[u];
        found = u;
      }
    }
    if (found != 0) {
      unit = found;
      listed[found] = true;
    }
    d.NCOST[pass] = unit;
    plat::tprintf("NCOST[%2d] =%2d Arr = %8.3f\n", pass, unit, d.Uincr[unit]);
  }
}

void load_bounds(UnitCommitCase& d) {
  plat::tputs(" Load hour-by-hour\n");
  for (int h = 1; h <= NHOURS; ++h) plat::tprintf(" %8.1f ", d.ldsr[h]);
  plat::tputs("\n");
  d.PLOWR = 1000000.0f;
  d.PUPPR = 0.0f;
  for (int h = 1; h <= NHOURS; ++h) {
    if (d.ldsr[h] < d.PLOWR) d.PLOWR = d.ldsr[h];
    if (d.ldsr[h] > d.PUPPR) d.PUPPR = d.ldsr[h];
  }
  plat::tprintf("PLOWR = %8.3f PUPPR = %8.3f\n", d.PLOWR, d.PUPPR);
}

std::string level_table(const UnitCommitCase& d, const char* head, const char* row_gap) {
  std::string t = "REORDER BY INCREASING POWER\n";
  t += head;
  for (int u = 1; u <= d.NGSYS; ++u) t += plat::format("  U%d", u);
  t += "      Plow    Phigh";
  t += "\n";
  t += "--------------------\n";
  for (int r = 0; r <= d.NSTATES; ++r) {
    t += plat::format("%2d", r);
    t += row_gap;
    for (int u = 1; u <= d.NGSYS; ++u) t += plat::format("  %2d", StateBits[level(d, r).state][u]);
    t += plat::format("   %8.3f  %8.3f ", level(d, r).minpwr, level(d, r).maxpwr);
    t += "\n";
  }
  return t;
}

void power_levels(UnitCommitCase& d) {
  const int N = d.NSTATES;
  // MINPWR and MAXPWR take unit c + NGSYS - 4 from column c: unit c for four units.
  for (int n = 1; n <= N; ++n) {
    d.MINPWR[n] = 0.0f;
    for (int c = 1; c <= 4; ++c) d.MINPWR[n] += StateBits[n][c] * d.Plow[c + d.NGSYS - 4];
    plat::tprintf("N= %2d ARR = %8.0f\n", n, d.MINPWR[n]);
    plat::tprintf(" ENTRY %2d %2d %2d %2d\n", StateBits[n][1], StateBits[n][2], StateBits[n][3],
                  StateBits[n][4]);
  }

  // High to low MINPWR; ties go to the lower state number; a state of MINPWR 0 is never
  // taken, and a pass that takes none repeats the state before.
  plat::Table<bool, MAXLEVELS> taken;
  int prev = 0;
  for (int pass = 1; pass <= N; ++pass) {
    float best = 0.0f;
    int found = 0;
    for (int n = 1; n <= N; ++n) {
      if (!taken[n] && d.MINPWR[n] > best) {
        best = d.MINPWR[n];
        found = n;
      }
    }
    if (found != 0) {
      taken[found] = true;
      prev = found;
    }
    d.ORDER[pass] = prev;
  }
  plat::tputs("NEWORDER OF STATES    HIGH-to-LOW\n");
  for (int i = 1; i <= N; ++i) plat::tprintf("  %2d", d.ORDER[i]);
  plat::tputs("\n");
  plat::tputs("MINPWR\n");
  trace_states_list(d, d.MINPWR);

  for (int n = 1; n <= N; ++n) {
    d.MAXPWR[n] = 0.0f;
    for (int c = 1; c <= 4; ++c) d.MAXPWR[n] += StateBits[n][c] * d.Phigh[c + d.NGSYS - 4];
  }
  plat::tputs("MAXPWR\n");
  trace_states_list(d, d.MAXPWR);

  d.REORD[0] = PowerLevel{};
  for (int r = 1; r <= N; ++r) {
    int n = d.ORDER[N - r + 1];
    d.REORD[r] = PowerLevel{n, d.MINPWR[n], d.MAXPWR[n]};
  }
  plat::tputs(level_table(d, "PWR LVL    ", "        "));

  // Bounds of the levels that the loads need; printed only.
  d.NUPPR = 1;
  d.NLOWR = N;
  for (int r = 1; r <= N; ++r) {
    int s = N - r + 1;
    plat::tprintf("Pmin = %7.5f Pwx(M) = %7.5f Pwx(N) = %7.5f\n", level(d, r).minpwr, level(d, s).maxpwr,
                  level(d, r).maxpwr);
    if (level(d, s).maxpwr > d.PUPPR) d.NUPPR = s;
    if (level(d, r).maxpwr <= d.PLOWR) d.NLOWR = r;
  }
  plat::tprintf("LOAD LEVELS REQUIRE operation between states, NLOWR = %3d  NUPPR = %3d\n", d.NLOWR, d.NUPPR);
}

bool first_stage(UnitCommitCase& d) {
  int istate = -1;
  for (int r = 0; r <= d.NSTATES && istate < 0; ++r)
    if (level(d, r).state == d.cstate) istate = r;
  if (istate < 0) return false;
  d.ISTATE = istate;
  plat::tprintf("CALCULATION STARTS AT REORDERED STATE = %2d\n", d.ISTATE);
  d.NLEGAL[1] = 1;
  d.LEGAL[1][1] = d.ISTATE;
  d.F[1][1] = 0.0f;
  d.PATH[1][1] = d.ISTATE;
  d.REACHED[1][1] = true;

  for (int u = 1; u <= MAXUNITS; ++u) d.KMCHG[u].fill(0);
  for (int u = 1; u <= d.NGSYS; ++u) {
    d.KMCHG[u][1] = d.inithr[u];
    plat::tprintf(" Initial run condition Gen =%2d Hours = %2d\n", u, d.inithr[u]);
  }
  plat::tprintf(" INITIAL REORDERED STATE IS %3d\n", d.ISTATE);

  // The initial level's cost at the first hour's load is shown only.
  LoadResult first = loadstate(d, d.ISTATE, d.ldsr[1]);
  plat::tprintf("COST = %8.3f\n", first.cost);
  plat::tprintf("PATH 1,1  = %3d\n", d.PATH[1][1]);
  return true;
}

void must_run(UnitCommitCase& d) {
  d.ILLEGAL.fill(0);
  for (int u = 1; u <= d.NGSYS; ++u) {
    if (d.mustr[u] != 1) continue;
    plat::tprintf("Gen %2d must run\n", u);
    for (int r = 1; r <= d.NSTATES; ++r)
      if (!unit_on(level(d, r).state, u)) d.ILLEGAL[r] = 1;
  }
  plat::tputs("A value= 1 below is an illegal state due to must run designation\n");
  plat::tprintf("States 1.... %2d\n", d.NSTATES);
  for (int r = 1; r <= d.NSTATES; ++r) plat::tprintf("%3d  ", d.ILLEGAL[r]);
  plat::tputs("\n");
}

void forward_stage(UnitCommitCase& d, int s) {
  const int h = s - 1;
  const float L = d.ldsr[h];
  plat::tprintf(" LOAD is =%8.3f at HOUR = %3d \n", L, h);

  // Candidates from the highest level down: not switching off a must-run unit, able
  // to carry the load, and loadable within every running unit's limits.
  plat::Table<float, MAXCAND> cost;
  int count = 0;
  for (int r = d.NSTATES; r >= 1; --r) {
    if (d.ILLEGAL[r] == 1 || !(level(d, r).maxpwr > L)) continue;
    LoadResult lr = loadstate(d, r, L);
    if (!lr.ok) continue;
    ++count;
    d.LEGAL[s][count] = r;
    cost[count] = lr.cost;
  }
  d.NLEGAL[s] = count;
  plat::tprintf("Path %2d has %2d possible states\n", s, count);
  plat::tputs("LEGAL\n");
  for (int k = 1; k <= count; ++k) plat::tprintf("%2d  ", d.LEGAL[s][k]);
  plat::tputs("\n");

  plat::Table<plat::Table<int, MAXCAND>, MAXUNITS> next;
  for (int k = 1; k <= count; ++k) {
    const int r = d.LEGAL[s][k];
    const int sr = level(d, r).state;
    float best = NO_PATH;
    int mstar = 0;
    d.PATH[s][k] = 0;
    for (int m = 1; m <= d.NLEGAL[s - 1]; ++m) {
      if (!d.REACHED[s - 1][m]) continue;
      const int j = d.LEGAL[s - 1][m];
      const int sj = level(d, j).state;
      float t = d.F[s - 1][m];
      bool feasible = true;
      for (int u = 1; u <= d.NGSYS; ++u) {
        const int K = d.KMCHG[u][m];
        if (!unit_on(sj, u) && unit_on(sr, u)) {
          if (K > 0) plat::tprintf(" --- Error! Unit %3d is off-line, but KMCHG says on.\n", u);
          if (-K < d.mindn[u])
            feasible = false;
          else
            t += (-K < d.tcold[u]) ? d.hstrt[u] : d.cstrt[u];
        } else if (unit_on(sj, u) && !unit_on(sr, u)) {
          if (K < d.minup[u]) feasible = false;
        }
      }
      // Ties keep the earlier, higher predecessor. The first feasible one is taken
      // whatever its cost, so a day dearer than NO_PATH still has a schedule.
      if (feasible && (mstar == 0 || t < best)) {
        best = t;
        d.PATH[s][k] = j;
        mstar = m;
      }
    }
    d.F[s][k] = cost[k] + best;
    d.REACHED[s][k] = mstar != 0;
    plat::tprintf("K = %3d L=%3d F= %8.1f\n", s, k, d.F[s][k]);

    if (mstar == 0) continue;  // its counters stay 0: it precedes nothing
    for (int u = 1; u <= d.NGSYS; ++u) {
      const int K = d.KMCHG[u][mstar];
      const bool on = unit_on(sr, u);
      if (K < 0)
        next[u][k] = on ? 1 : K - 1;
      else if (K > 0)
        next[u][k] = on ? K + 1 : -1;
    }
  }
  for (int u = 1; u <= d.NGSYS; ++u)
    for (int k = 1; k <= MAXCAND; ++k) d.KMCHG[u][k] = k <= count ? next[u][k] : 0;

  plat::tputs(" Paths \n");
  for (int k = 1; k <= count; ++k) plat::tprintf("%3d  ", d.PATH[s][k]);
  plat::tputs("\n");
  plat::tputs(" State \n");
  for (int k = 1; k <= count; ++k) plat::tprintf("%8d  ", d.LEGAL[s][k]);
  plat::tputs("\n");
  plat::tprintf(" F[%2d][.] \n", s);
  for (int k = 1; k <= count; ++k) plat::tprintf("%8.3f  ", d.F[s][k]);
  plat::tputs("\n");
  plat::tputs(" KMCHG \n");
  for (int u = 1; u <= d.NGSYS; ++u) {
    plat::tprintf("Gen %3d Hours \n ", u);
    for (int k = 1; k <= 12; ++k) plat::tprintf("%3d ", d.KMCHG[u][k]);
    plat::tputs("\n");
  }
}

bool backtrack(UnitCommitCase& d) {
  plat::tputs("Final values\n");
  int kstar = 0;
  for (int k = 1; k <= d.NLEGAL[NSTAGES]; ++k)
    if (d.REACHED[NSTAGES][k] && (kstar == 0 || d.F[NSTAGES][k] < d.F[NSTAGES][kstar])) kstar = k;
  if (kstar == 0) return false;
  d.LEVEL[NHOURS] = d.LEGAL[NSTAGES][kstar];
  d.CUM[NHOURS] = d.F[NSTAGES][kstar];
  for (int s = NSTAGES - 1; s >= 2; --s) {
    const int p = d.PATH[s + 1][kstar];
    int found = 0;
    for (int k = 1; k <= d.NLEGAL[s] && found == 0; ++k)
      if (d.LEGAL[s][k] == p && d.REACHED[s][k]) found = k;
    if (found == 0) return false;
    d.LEVEL[s - 1] = p;
    d.CUM[s - 1] = d.F[s][found];
    kstar = found;
  }
  for (int h = 1; h <= NHOURS; ++h) {
    LoadResult lr = loadstate(d, d.LEVEL[h], d.ldsr[h]);
    for (int u = 1; u <= d.NGSYS; ++u) d.PGEN[u][h] = lr.P[u];
  }
  return true;
}

Outcome commit(UnitCommitCase& d) {
  priority_list(d);
  load_bounds(d);
  power_levels(d);
  if (!first_stage(d)) return Outcome::NoStartLevel;
  must_run(d);
  for (int s = 2; s <= NSTAGES; ++s) forward_stage(d, s);
  return backtrack(d) ? Outcome::Solved : Outcome::NoSchedule;
}

}  // namespace unitcommit
