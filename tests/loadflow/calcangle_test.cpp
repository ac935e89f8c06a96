/*
 * Tests the DC power flow: calcangle turns bus injections and line reactances into bus angles, and
 * dc_line_flow turns the angles into line flows. make_case builds a numbered case from short
 * tables, solve runs calcangle on a copy and keeps the outcome and the trace, and the tests
 * compare angles, flows and slack power with hand calculations or with equivalent cases.
 * Comparisons by bus index rely on the numbering giving BUS1 to BUS6 the numbers 1 to 6. Refused
 * cases must come back with their result fields untouched.
 */
#include "loadflow/calcangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loadflow/findbusses.h"
#include "platform/console.h"

using loadflow::calcangle;
using loadflow::DcCase;
using loadflow::DcVariant;

namespace {

// X100 is the reactance in percent; make_case divides it by 100, so 2 becomes 0.02 p.u.
struct Line {
  const char* name;
  const char* from;
  const char* to;
  float X100;
};
struct Inj {
  const char* bus;
  float MW;
};

// A numbered case as the programs hand it to calcangle: buses numbered by the DC
// bus numbering, PINJW filled from PINJ.
DcCase make_case(const std::vector<Line>& lines, const std::vector<Inj>& injs, const char* slack,
                 float Sbase = 1e8f) {
  DcCase c;
  c.Sbase = Sbase;
  for (const Line& l : lines) {
    // Counting up before use makes the records start at 1, as the loops over lines and buses
    // expect.
    int j = ++c.Liin;
    c.Linename[j] = l.name;
    c.frombus[j] = l.from;
    c.tobus[j] = l.to;
    c.X100[j] = l.X100;
    c.Xpu[j] = l.X100 / 100;
  }
  for (const Inj& r : injs) {
    int k = ++c.Ninj;
    c.INJNAME[k] = r.bus;
    c.PINJ[k] = r.MW;
    c.PINJW[k] = r.MW * 1000000;
    // Nslk is the position of the slack's injection record, not its bus number; the two differ as
    // soon as the records are in another order than the buses.
    if (plat::same_name(c.INJNAME[k], slack)) c.Nslk = k;
  }
  c.Saveslk = slack;
  // A slack name without a record still gets a valid position. The name in Saveslk is what
  // decides, so the BUS9 case is refused although Nslk is 1.
  if (c.Nslk == 0) c.Nslk = 1;
  // Keeps the numbering's own console lines out of the test output; solve opens a separate
  // capture, so its trace begins with calcangle.
  plat::CaptureScope quiet;
  loadflow::findbusses(c, loadflow::kDcNumbering);
  return c;
}

// A ring of buses 1 to 5, with BUS6 tied to BUS5 and BUS1.
const std::vector<Line> kAreaLines = {{"LINE12", "BUS1", "BUS2", 2}, {"LINE23", "BUS2", "BUS3", 2},
                                      {"LINE34", "BUS3", "BUS4", 1}, {"LINE45", "BUS4", "BUS5", 1},
                                      {"LINE51", "BUS5", "BUS1", 4}, {"LINE56", "BUS5", "BUS6", 5},
                                      {"LINE16", "BUS1", "BUS6", 2}};
// The injections add up to 0 MW. DC lines have no losses, so the slack's computed power must equal
// its own entry, 360 MW.
const std::vector<Inj> kAreaInjs = {{"BUS1", -240}, {"BUS2", -20},  {"BUS3", 40},
                                    {"BUS4", -20},  {"BUS5", -120}, {"BUS6", 360}};

struct Solved {
  DcCase c;
  loadflow::AngleOutcome out;
  std::string trace;
};
// The case is passed by value: callers can solve the same case again or compare the result with
// what they passed in.
Solved solve(DcCase c, DcVariant v = DcVariant::Area) {
  plat::CaptureScope cap;
  auto out = calcangle(c, v);
  return {c, out, cap.trace()};
}

// Net real power leaving bus i through its lines, in MW.
float line_sum_mw(const DcCase& c, int i) {
  // A positive flow leaves the MP1 end and enters the MQ1 end, so the same value counts with
  // opposite signs at the two buses. With Sbase at 1e8 a p.u. sum is multiplied by 100 to give MW.
  float sum = 0;
  for (int j = 1; j <= c.NLINES; ++j) {
    float P = loadflow::dc_line_flow(c, j);
    if (c.MP1[j] == i) sum += P;
    if (c.MQ1[j] == i) sum -= P;
  }
  return sum * c.Sbase / 1e6f;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(Calcangle, ThreeBusExampleGivesKnownAnglesAndFlows) {
  Solved s = solve(make_case({{"LINE12", "BUS1", "BUS2", 3}, {"LINE23", "BUS2", "BUS3", 4}},
                             {{"BUS1", -500}, {"BUS2", 200}, {"BUS3", 300}}, "BUS1"),
                   DcVariant::Flow);
  ASSERT_TRUE(s.out.solved);
  EXPECT_FLOAT_EQ(s.c.Angle[1], 0.0f);
  // By hand: BUS3 sends 3 p.u. over 0.04, an angle difference of 0.12; together with BUS2's 2 p.u.
  // that makes 5 p.u. over 0.03, a difference of 0.15. From the slack's 0 this gives 0.15 and
  // 0.27.
  EXPECT_NEAR(s.c.Angle[2], 0.15f, 1e-6);
  EXPECT_NEAR(s.c.Angle[3], 0.27f, 1e-6);
  // Negative because the line is entered from BUS1 to BUS2 while the power runs towards BUS1.
  EXPECT_NEAR(loadflow::dc_line_flow(s.c, 1) * 100, -500.0f, 1e-3);
  EXPECT_NEAR(loadflow::dc_line_flow(s.c, 2) * 100, -300.0f, 1e-3);
  EXPECT_NEAR(s.c.PSLACK, -5.0f, 1e-6);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(s.c.VMAG[i], 1.0f);
  // The right-hand-side trace of this build: the slack (bus 1) comes before any entry.
  EXPECT_TRUE(contains(s.trace,
                       "i=  1 p.u. RHS[ 0] = 0.000000\n"
                       "i=  2 p.u. RHS[ 1] = 2.000000\n"
                       "i=  3 p.u. RHS[ 2] = 3.000000\n"));
  EXPECT_TRUE(contains(s.trace, "Angle[  2] =   0.150000\nAngle[  3] =   0.270000\nReturn from calcangle\n"));
}

TEST(Calcangle, SixBusExampleBalancesEveryBus) {
  Solved s = solve(make_case(kAreaLines, kAreaInjs, "BUS6"));
  ASSERT_TRUE(s.out.solved);
  EXPECT_EQ(s.c.busname[6].str(), "BUS6");
  EXPECT_FLOAT_EQ(s.c.Angle[6], 0.0f);
  // BUS6 feeds the whole network, so the other angles lag behind its 0.
  for (int i = 1; i <= 5; ++i) EXPECT_LT(s.c.Angle[i], 0.0f) << i;
  // Row i-1 of the table belongs to bus i only because the numbering follows the bus names here.
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(line_sum_mw(s.c, i), kAreaInjs[i - 1].MW, 2e-3) << i;
  EXPECT_NEAR(s.c.PSLACK * 100, 360.0f, 1e-3);
  // The slack's line repeats the count and the entry of the bus before it, then shows
  // its own record's watts.
  EXPECT_TRUE(contains(s.trace,
                       "i=  5 RHS[ 5] = -1.200000  -120000000.000000\n"
                       "i=  6 RHS[ 5] = -1.200000  360000000.000000\n"));
  EXPECT_TRUE(contains(s.trace, "Delete row and column of slack bus = 6\n"));
  // LINE16 has 2 percent reactance, and 1/0.02 is 50.
  EXPECT_TRUE(contains(s.trace, "j=   7 INN =  1 JNN =  6 enter admittance y = 50.0000\n"));
}

TEST(Calcangle, TraceOpensWithPositionAndNamedSlack) {
  // The slack record stands first, but BUS6 is bus 6: only the opening line shows bus 1.
  std::vector<Inj> injs = kAreaInjs;
  // Moves the last record, BUS6, to the front and shifts the others back by one, so record 1
  // belongs to bus 6.
  std::rotate(injs.begin(), injs.end() - 1, injs.end());
  Solved s = solve(make_case(kAreaLines, injs, "BUS6"));
  ASSERT_TRUE(s.out.solved);
  EXPECT_EQ(s.c.Nslk, 1);
  // Cuts the trace at the first "i = ", which leaves just the two opening lines for an exact
  // comparison.
  EXPECT_EQ(s.trace.substr(0, s.trace.find("i = ")),
            "In calcangle.  From input,slack bus no. = 1 BUS1\nSlack bus should be no.=  6 BUS6\n");
  EXPECT_FLOAT_EQ(s.c.Angle[6], 0.0f);
}

TEST(Calcangle, SameSolutionForEquivalentCases) {
  Solved ref = solve(make_case(kAreaLines, kAreaInjs, "BUS6"));
  ASSERT_TRUE(ref.out.solved);

  std::vector<Inj> reversed(kAreaInjs.rbegin(), kAreaInjs.rend());
  // LINE34 as two parallel lines of twice its reactance.
  std::vector<Line> parallel = kAreaLines;
  // Two lines of 0.02 in parallel have an admittance of 50 + 50 = 100, the same as the single line
  // of 0.01. The added line spells its bus "bus3", so names must match whatever their case.
  parallel[2].X100 = 2;
  parallel.insert(parallel.begin() + 3, {"LINE34B", "bus3", "BUS4", 2});
  // BUS3 as two records (25 + 15 MW), a bus of 0 MW without a record, names in other case.
  std::vector<Line> zero_bus = kAreaLines;
  // Appended last so that BUS7 becomes bus 7 and the first six keep their numbers; otherwise the
  // comparison by index below would pair different buses.
  zero_bus.push_back({"LINE67", "BUS6", "BUS7", 3});
  std::vector<Inj> split = {{"bus1", -240}, {"BUS2", -20}, {"BUS3", 25}, {"BUS4", -20},
                            {"BUS5", -120}, {"Bus6", 360}, {"BUS3", 15}};

  struct Variant {
    const char* what;
    DcCase c;
  } variants[] = {
      {"records in reverse order", make_case(kAreaLines, reversed, "BUS6")},
      {"parallel lines", make_case(parallel, kAreaInjs, "BUS6")},
      {"split and missing records", make_case(zero_bus, split, "BUS6")},
  };
  for (Variant& v : variants) {
    Solved s = solve(v.c);
    ASSERT_TRUE(s.out.solved) << v.what;
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(s.c.Angle[i], ref.c.Angle[i], 2e-6) << v.what << " bus " << i;
    EXPECT_NEAR(s.c.PSLACK, ref.c.PSLACK, 1e-6) << v.what;
  }
  // The bus without a record (BUS7) hangs off the slack and carries no flow.
  Solved z = solve(variants[2].c);
  // Without flow on LINE67 there is no angle difference across it, so BUS7 shares the slack's 0.
  EXPECT_FLOAT_EQ(z.c.Angle[7], 0.0f);
}

// The p.u. reactances do not depend on Sbase in make_case, while the p.u. injections halve when it
// doubles, and the angles with them. Flows in MW stay the same once multiplied by 200 instead of
// 100; the slack is 1.8 p.u. instead of 3.6.
TEST(Calcangle, DoubleBaseHalvesAnglesAndKeepsMegawatts) {
  Solved a = solve(make_case(kAreaLines, kAreaInjs, "BUS6"));
  Solved b = solve(make_case(kAreaLines, kAreaInjs, "BUS6", 2e8f));
  ASSERT_TRUE(a.out.solved && b.out.solved);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(b.c.Angle[i], a.c.Angle[i] / 2, 1e-6) << i;
  for (int j = 1; j <= 7; ++j)
    EXPECT_NEAR(loadflow::dc_line_flow(b.c, j) * 200, loadflow::dc_line_flow(a.c, j) * 100, 2e-3) << j;
  EXPECT_NEAR(b.c.PSLACK * 200, 360.0f, 1e-3);
}

TEST(Calcangle, UnsolvableCasesAreRefusedAndLeaveTheCaseAsItWas) {
  std::vector<Line> zero_x = kAreaLines;
  // Index 3 is the fourth line, LINE45, which the message counts from 1.
  zero_x[3].X100 = 0;
  std::vector<Line> island = kAreaLines;
  island.push_back({"LINE78", "BUS7", "BUS8", 1});
  // Two parallel lines whose reactances cancel: connected, yet B' is singular.
  std::vector<Line> cancel = {{"L12", "BUS1", "BUS2", 2}, {"L12C", "BUS1", "BUS2", -2}};
  // Each case needs its own check before or during the solution. The cancelling pair passes the
  // connection check, yet its admittances 1/0.02 and -1/0.02 add up to 0, so it is found only at
  // the pivot.
  struct Case {
    DcCase c;
    std::string why;
  } cases[] = {
      {make_case(zero_x, kAreaInjs, "BUS6"), "line LINE45 (# 4) has X = 0, which has no DC admittance"},
      {make_case(kAreaLines, kAreaInjs, "BUS9"), "no bus bears the slack name BUS9"},
      {make_case(island, kAreaInjs, "BUS6"), "bus BUS7 is not connected to the slack bus BUS6"},
      {make_case(cancel, {{"BUS1", 10}, {"BUS2", -10}}, "BUS1"), "the susceptance matrix has a zero pivot"},
      {make_case(kAreaLines, kAreaInjs, "BUS6", 0), "the base power Sbase is 0 MW"},
  };
  for (Case& k : cases) {
    // Marker values that a solution would replace: solved cases have a magnitude of 1 and a slack
    // angle of 0. Twenty entries reach past the buses in use, so a stray write beyond them shows
    // as well.
    for (int i = 1; i <= 20; ++i) k.c.Angle[i] = 7.0f, k.c.VMAG[i] = 0.5f;
    k.c.PSLACK = 9.0f;
    Solved s = solve(k.c);
    EXPECT_FALSE(s.out.solved) << k.why;
    EXPECT_EQ(s.out.refusal, k.why);
    // The reason must be in the trace as well as in the outcome, since a user of the program sees
    // only the printed line.
    EXPECT_TRUE(contains(s.trace, "DC power flow not solved: " + k.why + "\n")) << s.trace;
    for (int i = 1; i <= 20; ++i) {
      EXPECT_EQ(s.c.Angle[i], 7.0f) << k.why;
      EXPECT_EQ(s.c.VMAG[i], 0.5f) << k.why;
    }
    EXPECT_EQ(s.c.PSLACK, 9.0f) << k.why;
  }
}
