// Shared set-up of the unit-commitment tests: the base case, its power levels, and an
// independent check of a schedule against the case's rules.
#pragma once

#include <gtest/gtest.h>

#include "platform/console.h"
#include "scheduling/loadstate.h"
#include "scheduling/ucommit_case.h"
#include "scheduling/ucommit_dp.h"

namespace ucfix {

using unitcommit::UnitCommitCase;

inline UnitCommitCase base_case() {
  UnitCommitCase d;
  unitcommit::set_base_case(d);
  return d;
}

// Priority list and power levels, traces swallowed.
inline void prepare_levels(UnitCommitCase& d) {
  plat::CaptureScope quiet;
  unitcommit::priority_list(d);
  unitcommit::load_bounds(d);
  unitcommit::power_levels(d);
}

inline int level_of(const UnitCommitCase& d, int state) {
  for (int r = 0; r <= d.NSTATES; ++r)
    if (d.REORD[r].state == state) return r;
  return -1;
}

// Walks the schedule hour by hour with its own on/off counters and checks the
// physics and the bookkeeping: outputs add up to the load within every running unit's
// limits, must-run units run, minimum up and down times hold, and each hour's cost
// step is the production cost plus the hot or cold start-up costs of that hour.
inline void expect_valid_schedule(const UnitCommitCase& d) {
  int K[5] = {0, d.inithr[1], d.inithr[2], d.inithr[3], d.inithr[4]};
  int prev_state = d.cstate;
  float prev_cum = 0.0f;
  for (int h = 1; h <= unitcommit::NHOURS; ++h) {
    SCOPED_TRACE("hour " + std::to_string(h));
    const int state = d.REORD[d.LEVEL[h]].state;
    float sum = 0.0f, start = 0.0f;
    for (int u = 1; u <= 4; ++u) {
      const bool on = unitcommit::unit_on(state, u), was_on = unitcommit::unit_on(prev_state, u);
      if (on) {
        EXPECT_GE(d.PGEN[u][h], d.Plow[u] - 1e-3f) << "unit " << u;
        EXPECT_LE(d.PGEN[u][h], d.Phigh[u] + 1e-3f) << "unit " << u;
      } else {
        EXPECT_EQ(d.PGEN[u][h], 0.0f) << "unit " << u;
      }
      if (d.mustr[u] == 1) {
        EXPECT_TRUE(on) << "must-run unit " << u;
      }
      if (on && !was_on) {
        EXPECT_GE(-K[u], d.mindn[u]) << "unit " << u << " restarted too early";
        start += -K[u] < d.tcold[u] ? d.hstrt[u] : d.cstrt[u];
      }
      if (!on && was_on) {
        EXPECT_GE(K[u], d.minup[u]) << "unit " << u << " stopped too early";
      }
      K[u] = on ? (K[u] > 0 ? K[u] + 1 : 1) : (K[u] < 0 ? K[u] - 1 : -1);
      sum += d.PGEN[u][h];
    }
    EXPECT_NEAR(sum, d.ldsr[h], 1e-3f * d.ldsr[h]);
    unitcommit::LoadResult lr;
    {
      plat::CaptureScope quiet;
      lr = unitcommit::loadstate(d, d.LEVEL[h], d.ldsr[h]);
    }
    ASSERT_TRUE(lr.ok);
    EXPECT_NEAR(d.CUM[h] - prev_cum, lr.cost + start, 0.05f + 2e-7f * d.CUM[h]);
    prev_cum = d.CUM[h];
    prev_state = state;
  }
  // The counters carried to the chosen last candidate are those of this walk.
  int last = 0;
  for (int k = 1; k <= d.NLEGAL[unitcommit::NSTAGES]; ++k)
    if (d.LEGAL[unitcommit::NSTAGES][k] == d.LEVEL[unitcommit::NHOURS]) last = k;
  ASSERT_NE(last, 0);
  for (int u = 1; u <= 4; ++u) EXPECT_EQ(d.KMCHG[u][last], K[u]) << "counter of unit " << u;
}

}  // namespace ucfix
