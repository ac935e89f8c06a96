#include "scheduling/ucommit_dp.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/scheduling/ucommit_fixture.h"

using ucfix::base_case;
using ucfix::level_of;
using unitcommit::commit;
using unitcommit::Outcome;
using unitcommit::UnitCommitCase;

namespace {

struct Committed {
  Outcome outcome;
  std::string trace;
};

Committed run(UnitCommitCase& d) {
  plat::CaptureScope cap;
  Outcome o = commit(d);
  return {o, cap.trace()};
}

std::vector<int> legal(const UnitCommitCase& d, int s) {
  std::vector<int> v;
  for (int k = 1; k <= d.NLEGAL[s]; ++k) v.push_back(d.LEGAL[s][k]);
  return v;
}

int slot(const UnitCommitCase& d, int s, int level) {
  for (int k = 1; k <= d.NLEGAL[s]; ++k)
    if (d.LEGAL[s][k] == level) return k;
  return 0;
}

}  // namespace

TEST(Commitment, BaseCaseTables) {
  auto d = base_case();
  Committed r = run(d);
  ASSERT_EQ(r.outcome, Outcome::Solved);
  EXPECT_EQ(d.NSTATES, 15);
  EXPECT_EQ((std::vector<int>{d.NCOST[1], d.NCOST[2], d.NCOST[3], d.NCOST[4]}),
            (std::vector<int>{3, 2, 1, 4}));

  const int states[16] = {0, 1, 8, 9, 4, 2, 5, 12, 3, 10, 13, 11, 6, 7, 14, 15};
  const float minpwr[16] = {0, 20, 25, 45, 60, 75, 80, 85, 95, 100, 105, 120, 135, 155, 160, 180};
  const float maxpwr[16] = {0, 60, 80, 140, 250, 300, 310, 330, 360, 380, 390, 440, 550, 610, 630, 690};
  for (int lv = 0; lv <= 15; ++lv) {
    SCOPED_TRACE("level " + std::to_string(lv));
    EXPECT_EQ(d.REORD[lv].state, states[lv]);
    EXPECT_NEAR(d.REORD[lv].minpwr, minpwr[lv], 1e-4f);
    EXPECT_NEAR(d.REORD[lv].maxpwr, maxpwr[lv], 1e-4f);
  }
  EXPECT_EQ(d.ISTATE, 12);
  std::vector<int> illegal;
  for (int lv = 1; lv <= 15; ++lv)
    if (d.ILLEGAL[lv] == 1) illegal.push_back(lv);
  EXPECT_EQ(illegal, (std::vector<int>{1, 2, 3, 4, 6, 7, 10}));
  EXPECT_FLOAT_EQ(d.PLOWR, 280.0f);
  EXPECT_FLOAT_EQ(d.PUPPR, 600.0f);
  EXPECT_EQ(d.NLOWR, 4);
  EXPECT_EQ(d.NUPPR, 13);

  // Candidates per hour for the loads 450, 530, 600, 540, 400, 280, 290, 500.
  const std::vector<int> four{15, 14, 13, 12}, eight{15, 14, 13, 12, 11, 9, 8, 5};
  const std::vector<int> want[10] = {{},    {12},  four, four, {15, 14, 13}, four, {15, 14, 13, 12, 11},
                                     eight, eight, four};
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(legal(d, s), want[s]) << "stage " << s;

  // Hour 1 from level 12 (units 2, 3): level 15 starts units 1 and 4 cold (off 5 and 6
  // hours against tcold 4 and 0): 9861.36 + 350 + 0.02.
  EXPECT_NEAR(d.F[2][1], 10211.38f, 0.01f);
  EXPECT_NEAR(d.F[2][4], 9208.36f, 0.01f);  // level 12 stays: no start
  // Must-run unit 3, on for 8 hours before hour 1, ends every path on for 16 hours.
  for (int k = 1; k <= d.NLEGAL[9]; ++k) EXPECT_EQ(d.KMCHG[3][k], 16);
  ucfix::expect_valid_schedule(d);

  EXPECT_NE(r.trace.find("NCOST[ 1] = 3 Arr =   17.460\n"), std::string::npos);
  EXPECT_NE(r.trace.find("CALCULATION STARTS AT REORDERED STATE = 12\n"), std::string::npos);
  EXPECT_NE(r.trace.find("COST = 9208.359\nPATH 1,1  =  12\n"), std::string::npos);
  EXPECT_NE(r.trace.find("LOAD LEVELS REQUIRE operation between states, NLOWR =   4  NUPPR =  13\n"),
            std::string::npos);
  EXPECT_NE(
      r.trace.find(
          "States 1.... 15\n  1    1    1    1    0    1    1    0    0    1    0    0    0    0    0  \n"),
      std::string::npos);
  EXPECT_NE(r.trace.find("Path  7 has  8 possible states\nLEGAL\n15  14  13  12  11   9   8   5  \n"),
            std::string::npos);
  EXPECT_EQ(r.trace.find("Error!"), std::string::npos);
}

TEST(Commitment, HotOrColdStartByHoursOffAgainstTcold) {
  struct Case {
    int inithr1, tcold1;
    float start1;
  } cases[] = {{-5, 4, 350.0f}, {-4, 4, 350.0f}, {-3, 4, 150.0f}, {-1, 2, 150.0f}, {-5, 0, 350.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("inithr " + std::to_string(c.inithr1) + " tcold " + std::to_string(c.tcold1));
    auto d = base_case();
    d.inithr[1] = c.inithr1;
    d.tcold[1] = c.tcold1;
    ASSERT_EQ(run(d).outcome, Outcome::Solved);
    // Level 15 (all on) in hour 1 starts unit 1 and unit 4 (tcold 0: always cold, 0.02).
    ASSERT_EQ(d.LEGAL[2][1], 15);
    EXPECT_NEAR(d.F[2][1], 9861.36f + c.start1 + 0.02f, 0.01f);
    // Level 14 starts unit 1 only.
    ASSERT_EQ(d.LEGAL[2][2], 14);
    EXPECT_NEAR(d.F[2][2], 9493.36f + c.start1, 0.01f);
    ucfix::expect_valid_schedule(d);
  }
}

TEST(Commitment, MinimumUpAndDownTimesBlockTransitions) {
  // Hours of unit 1 off before hour 1: 5. Hours of unit 2 on: 8. Every load 280 MW, so
  // the candidates of hour 1 include levels without unit 2 (11, 9, 8, 5).
  struct Case {
    const char* what;
    int mindn1, minup2;
    bool unit1_start_allowed, unit2_stop_allowed;
  } cases[] = {
      {"no limits", 0, 0, true, true},
      {"down time just served", 5, 8, true, true},
      {"down time not served", 6, 8, false, true},
      {"up time not served", 5, 9, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = base_case();
    for (int h = 1; h <= 8; ++h) d.ldsr[h] = 280.0f;
    d.mindn[1] = c.mindn1;
    d.minup[2] = c.minup2;
    ASSERT_EQ(run(d).outcome, Outcome::Solved);
    for (int k = 1; k <= d.NLEGAL[2]; ++k) {
      const int state = d.REORD[d.LEGAL[2][k]].state;
      bool allowed = true;
      if (unitcommit::unit_on(state, 1)) allowed = allowed && c.unit1_start_allowed;
      if (!unitcommit::unit_on(state, 2)) allowed = allowed && c.unit2_stop_allowed;
      SCOPED_TRACE("level " + std::to_string(d.LEGAL[2][k]));
      EXPECT_EQ(d.REACHED[2][k], allowed);
      EXPECT_EQ(d.PATH[2][k], allowed ? 12 : 0);
      if (!allowed) {
        EXPECT_GT(d.F[2][k], 1000000.0f);
      }
    }
    ucfix::expect_valid_schedule(d);
  }
}

TEST(Commitment, MinimumDownTimeShapesTheSchedule) {
  // The base schedule stops unit 2 for hours 6 and 7 and starts it again in hour 8.
  auto free_run = base_case();
  ASSERT_EQ(run(free_run).outcome, Outcome::Solved);
  ASSERT_FALSE(unitcommit::unit_on(free_run.REORD[free_run.LEVEL[6]].state, 2));
  ASSERT_TRUE(unitcommit::unit_on(free_run.REORD[free_run.LEVEL[8]].state, 2));

  for (int mindn2 : {3, 4}) {
    auto d = base_case();
    d.mindn[2] = mindn2;
    ASSERT_EQ(run(d).outcome, Outcome::Solved);
    ucfix::expect_valid_schedule(d);
    EXPECT_GE(d.CUM[8], free_run.CUM[8] - 0.01f);
  }
  auto up = base_case();
  up.minup[1] = 3;
  up.minup[4] = 2;
  ASSERT_EQ(run(up).outcome, Outcome::Solved);
  ucfix::expect_valid_schedule(up);
}

TEST(Commitment, EqualCostsKeepTheEarlierPredecessor) {
  // Units 1 and 2 are alike, unit 3 must run and starts cost nothing: at 150 MW the
  // levels of states 6 (units 2, 3) and 10 (units 1, 3) cost the same 4000 $/h and
  // are the cheapest of every hour.
  UnitCommitCase d = base_case();
  for (int u = 1; u <= 4; ++u) {
    d.Phigh[u] = 100.0f;
    d.Plow[u] = 10.0f;
    d.Ofset[u] = 1000.0f;
    d.hstrt[u] = d.cstrt[u] = 0.0f;
    d.tcold[u] = 0;
  }
  d.Uincr = {10.0f, 10.0f, 20.0f, 30.0f};
  d.mustr = {0, 0, 1, 0};
  d.inithr = {-5, -5, 5, -5};
  d.cstate = 2;
  for (int h = 1; h <= 8; ++h) d.ldsr[h] = 150.0f;
  ASSERT_EQ(run(d).outcome, Outcome::Solved);

  const int lv6 = level_of(d, 6), lv10 = level_of(d, 10);
  ASSERT_GT(lv6, lv10);  // equal MINPWR: the higher state number gets the lower level
  const int k6 = slot(d, 2, lv6), k10 = slot(d, 2, lv10);
  ASSERT_LT(k6, k10);  // so state 6 comes first in the candidate list
  EXPECT_FLOAT_EQ(d.F[2][k6], 4000.0f);
  EXPECT_FLOAT_EQ(d.F[2][k10], 4000.0f);
  for (int s = 3; s <= 9; ++s)
    for (int k = 1; k <= d.NLEGAL[s]; ++k) EXPECT_EQ(d.PATH[s][k], lv6) << "stage " << s << " slot " << k;
  for (int h = 1; h <= 8; ++h) EXPECT_EQ(d.LEVEL[h], lv6) << "hour " << h;
  EXPECT_FLOAT_EQ(d.CUM[8], 32000.0f);
  ucfix::expect_valid_schedule(d);
}

TEST(Commitment, DayDearerThanTheNoPathCostStillHasASchedule) {
  auto d = base_case();
  for (int u = 1; u <= 4; ++u) d.Ofset[u] += 80000.0f;  // at least 80000 $/h an hour
  ASSERT_EQ(run(d).outcome, Outcome::Solved);
  EXPECT_GT(d.CUM[8], 1000000.0f);
  ucfix::expect_valid_schedule(d);
}

TEST(Commitment, LevelWhoseMinimumsExceedTheLoadIsNoCandidate) {
  auto d = base_case();
  d.ldsr[6] = 170.0f;  // below level 15's 180 MW of minimums
  Committed r = run(d);
  ASSERT_EQ(r.outcome, Outcome::Solved);
  EXPECT_EQ(legal(d, 7), (std::vector<int>{14, 13, 12, 11, 9, 8, 5}));
  EXPECT_NE(r.trace.find(" LOAD is = 170.000 at HOUR =   6 \n Too much power required!!!\nERROR IN PROGRAM\n"
                         "Path  7 has  7 possible states\n"),
            std::string::npos);
  ucfix::expect_valid_schedule(d);
}

TEST(Commitment, AllUnitsOffBeforeTheFirstHour) {
  auto d = base_case();
  d.cstate = 0;
  d.inithr = {-5, -8, -8, -6};
  Committed r = run(d);
  ASSERT_EQ(r.outcome, Outcome::Solved);
  EXPECT_EQ(d.ISTATE, 0);
  for (int k = 1; k <= d.NLEGAL[2]; ++k) EXPECT_TRUE(d.REACHED[2][k]);
  EXPECT_NE(r.trace.find("COST =    0.000\nPATH 1,1  =   0\n"), std::string::npos);
  ucfix::expect_valid_schedule(d);
}

TEST(Commitment, InitialLevelTooSmallForTheFirstLoadShowsItsCostWithoutComplaint) {
  // Unit 3 alone (300 MW at most) before a first hour of 450 MW: the cost shown is
  // 684.74 + 17.46 x 450 (8541.739 in single precision) with the unit at the whole load;
  // the hour itself is served by larger levels.
  auto d = base_case();
  d.cstate = 2;
  d.inithr = {-5, -8, 8, -6};
  Committed r = run(d);
  ASSERT_EQ(r.outcome, Outcome::Solved);
  EXPECT_EQ(d.ISTATE, 5);
  EXPECT_NE(
      r.trace.find(" INITIAL REORDERED STATE IS   5\nCOST = 8541.739\nPATH 1,1  =   5\nGen  3 must run\n"),
      std::string::npos);
  EXPECT_EQ(r.trace.find("ERROR IN PROGRAM"), std::string::npos);
  ucfix::expect_valid_schedule(d);
}

TEST(Commitment, NoStartLevelOrNoFeasibleLastHour) {
  auto none = base_case();
  none.cstate = 16;
  EXPECT_EQ(run(none).outcome, Outcome::NoStartLevel);

  // With a unit of Plow 0 its lone state is never ordered into a level.
  auto unordered = base_case();
  unordered.Plow[4] = 0.0f;
  unordered.cstate = 1;
  unordered.inithr = {-5, -8, -8, 6};
  EXPECT_EQ(run(unordered).outcome, Outcome::NoStartLevel);

  auto heavy = base_case();
  heavy.ldsr[4] = 700.0f;  // above every level's 690 MW
  Committed r = run(heavy);
  EXPECT_EQ(r.outcome, Outcome::NoSchedule);
  EXPECT_NE(r.trace.find("Path  5 has  0 possible states\n"), std::string::npos);

  auto blocked = base_case();
  blocked.mindn[3] = 100;  // unit 3 must run, so it never stops; but it cannot start either
  blocked.cstate = 0;
  blocked.inithr = {-5, -8, -8, -6};
  EXPECT_EQ(run(blocked).outcome, Outcome::NoSchedule);
}

TEST(Commitment, RefusesWhatItCannotCommit) {
  auto d = base_case();
  EXPECT_EQ(unitcommit::refusal(d), "");
  d.NGSYS = 3;
  EXPECT_EQ(unitcommit::refusal(d), "ucomt.sss holds 3 units: the commitment schedules exactly 4.\n");
  d = base_case();
  d.inithr[2] = 0;
  EXPECT_EQ(unitcommit::refusal(d),
            "ucomt.sss: inithr of unit 2 is 0: give the hours on (+n) or off (-n) before hour 1.\n");
}
