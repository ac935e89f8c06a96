#include "scheduling/loadstate.h"

#include <gtest/gtest.h>

#include "tests/scheduling/ucommit_fixture.h"

using ucfix::base_case;
using ucfix::level_of;
using ucfix::prepare_levels;
using unitcommit::LoadResult;
using unitcommit::loadstate;

namespace {

LoadResult load(const unitcommit::UnitCommitCase& d, int state, float L, std::string* trace = nullptr) {
  plat::CaptureScope cap;
  LoadResult r = loadstate(d, level_of(d, state), L);
  if (trace) *trace = cap.trace();
  return r;
}

}  // namespace

// Base-case units in priority order 3, 2, 1, 4: Plow 75, 60, 25, 20; Phigh 300, 250, 80, 60.
TEST(Loadstate, MeritOrderLoadingOfTheBaseUnits) {
  auto d = base_case();
  prepare_levels(d);
  struct Case {
    const char* what;
    int state;
    float L;
    float P1, P2, P3, P4, cost;
  } cases[] = {
      // cut at unit 3: every unit at Plow (180 MW), unit 3 takes the other 100
      {"cut at the first unit", 15, 280, 25, 60, 175, 20, 6868.86f},
      // unit 3 at 300, cut at unit 2: 300 + 60 + 25 + 20 = 405, unit 2 takes 45 more
      {"cut at the second unit", 15, 450, 25, 105, 300, 20, 9861.36f},
      // unit 3 at 300, the last running unit takes the remaining 150
      {"last unit takes the rest", 6, 450, 0, 150, 300, 0, 9208.36f},
      {"one unit carries the load", 2, 280, 0, 0, 280, 0, 5573.54f},
      // 300 + 250 fit, the cut at unit 1 leaves 550 + 25 + 20 = 595 > 560: the cut moves to
      // unit 2, which takes 560 - 300 - 25 - 20 = 215
      {"retry with the cut one unit earlier", 15, 560, 25, 215, 300, 20, 11841.36f},
      // unit 3 at 300 leaves 20 for unit 2 (Plow 60): unit 2 at its minimum, unit 3 at 260
      {"last unit would fall below its minimum", 6, 320, 0, 60, 260, 0, 6889.96f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string trace;
    LoadResult r = load(d, c.state, c.L, &trace);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(trace, "");
    const float want[5] = {0, c.P1, c.P2, c.P3, c.P4};
    float sum = 0;
    for (int u = 1; u <= 4; ++u) {
      EXPECT_NEAR(r.P[u], want[u], 1e-3f) << "unit " << u;
      sum += r.P[u];
    }
    EXPECT_NEAR(sum, c.L, 1e-3f);
    EXPECT_NEAR(r.cost, c.cost, 0.01f);
  }
}

TEST(Loadstate, MinimumsAboveTheLoadGiveNoCost) {
  auto d = base_case();
  prepare_levels(d);
  std::string trace;
  LoadResult r = load(d, 15, 170, &trace);  // the four minimums add up to 180 MW
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(trace, " Too much power required!!!\nERROR IN PROGRAM\n");
}

TEST(Loadstate, RunningUnitOutsideThePriorityListIsNotLoadable) {
  auto d = base_case();
  d.Uincr[4] = 0.0f;  // never listed
  prepare_levels(d);
  EXPECT_EQ(d.NCOST[4], 1);  // the empty last pass repeats unit 1
  std::string trace;
  EXPECT_FALSE(load(d, 15, 450, &trace).ok);
  EXPECT_EQ(trace, "ERROR IN PROGRAM\n");
  // Alone, unit 4 needs no priority list.
  LoadResult alone = load(d, 1, 50);
  EXPECT_TRUE(alone.ok);
  EXPECT_NEAR(alone.P[4], 50.0f, 1e-4f);
  EXPECT_NEAR(alone.cost, 252.0f, 1e-3f);
}

TEST(Loadstate, UnitWhoseLimitsCannotBeMetIsRefused) {
  auto d = base_case();
  d.Plow[2] = 100.0f;
  d.Phigh[2] = 90.0f;  // no output lies between the limits
  prepare_levels(d);
  std::string trace;
  EXPECT_FALSE(load(d, 6, 300, &trace).ok);
  EXPECT_EQ(trace, "ERROR IN PROGRAM\n");
}
