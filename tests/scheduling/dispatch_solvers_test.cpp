#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/console.h"
#include "scheduling/dispatch_case.h"
#include "scheduling/lambda_bisection.h"
#include "scheduling/newton_dispatch.h"
#include "tests/scheduling/dispatch_fixture.h"

using scheduling::DispatchCase;

namespace {

// The base case as read from the file: the outputs start at Phigh.
DispatchCase base() {
  DispatchCase c = scheduling::base_case();
  for (int i = 1; i <= c.NUNITS; ++i) c.PN[i] = c.Phigh[i];
  return c;
}

bool solve(bool (*solver)(DispatchCase&), DispatchCase& c, std::string* trace = nullptr) {
  plat::CaptureScope cap;
  bool ok = solver(c);
  if (trace) *trace = cap.trace();
  return ok;
}

double generation(const DispatchCase& c) {
  double g = 0;
  for (int i = 1; i <= c.NUNITS; ++i) g += c.PN[i];
  return g;
}

double loss(const DispatchCase& c) {
  double l = 0;
  for (int i = 1; i <= c.NUNITS; ++i)
    for (int j = 1; j <= c.NUNITS; ++j) l += c.PN[i] * double(c.Bmatrix[i][j]) * c.PN[j];
  return l;
}

double incremental_loss(const DispatchCase& c, int i) {
  double d = 0;
  for (int j = 1; j <= c.NUNITS; ++j) d += (double(c.Bmatrix[i][j]) + c.Bmatrix[j][i]) * c.PN[j];
  return d;
}

// The bisection's costs are those of the final outputs; the Newton step's are formed
// before its last step, so only their sum is checked there.
void expect_costs_add_up(const DispatchCase& c, bool at_final_outputs) {
  double total = 0;
  for (int i = 1; i <= c.NUNITS; ++i) {
    const double P = c.PN[i];
    if (at_final_outputs) {
      EXPECT_NEAR(c.cost[i], c.Ofset[i] + c.Uincr[i] * P + c.Quadt[i] * P * P, 1e-3 + 1e-5 * c.cost[i]);
    }
    total += c.cost[i];
  }
  EXPECT_NEAR(c.total_cost, total, 1e-5 * total);
}

}  // namespace

TEST(Bisection, BaseCaseHoldsUnit2AtItsLimitAndGenerationMeetsPowdis) {
  DispatchCase c = base();
  std::string trace;
  ASSERT_TRUE(solve(econ::dispatch, c, &trace));
  EXPECT_EQ(c.PN[2], 100.0f);  // clamped at Phigh, exactly
  EXPECT_GT(c.PN[1], c.Plow[1]);
  EXPECT_LT(c.PN[1], c.Phigh[1]);
  EXPECT_NEAR(generation(c), c.Powdis, 0.015);
  EXPECT_NEAR(c.lamb, 10.514, 0.002);
  EXPECT_NEAR(c.PsubL, loss(c), 0.02);  // formed at the outputs of the pass, nearly final
  expect_costs_add_up(c, true);
  // Unit 1 sits where its incremental cost meets lamb times its penalty factor.
  EXPECT_NEAR(c.Uincr[1] + 2 * c.Quadt[1] * c.PN[1], c.lamb * (1 - c.Dpldpn[1]), 1e-3);
  const std::size_t conv = trace.find("Convergence in economic dispatch. iter =");
  ASSERT_NE(conv, std::string::npos);
  const int iter = std::stoi(trace.substr(conv + 40, 2));
  EXPECT_LE(iter, 30);
  EXPECT_EQ(trace.substr(conv + 42, 26), " ansr =    8.137   100.000");
  EXPECT_TRUE(
      trace.starts_with("B11  = 0.000103600\nB12  = 0.001649900\nunit # 1 Dpldpn = 0.020839998\n"
                        "unit # 1  PN=   50.000  lamb =   52.500 PsubL = 8.50850\n"))
      << trace.substr(0, 200);
}

TEST(Bisection, ThreeUnitsWithinLimitsBalanceAtEqualPenalizedIncrementalCost) {
  DispatchCase c = three_units();
  ASSERT_TRUE(solve(econ::dispatch, c));
  EXPECT_NEAR(generation(c), c.Powdis, 0.015);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(c.Uincr[i] + 2 * c.Quadt[i] * c.PN[i], c.lamb * (1 - c.Dpldpn[i]), 1e-3);
    // The Dpldpn of the last pass is within a small step of the final outputs' one.
    EXPECT_NEAR(c.Dpldpn[i], incremental_loss(c, i), 1e-3);
  }
}

TEST(Bisection, UnbalancedCasesDoNotConverge) {
  struct Case {
    const char* what;
    float Powdis, Uincr2;
  } cases[] = {
      {"above the sum of Phigh", 151, 7.552f},
      {"below the sum of Plow", 1, 7.552f},
      {"needs a lambda above 100", 100, 150},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DispatchCase c = base();
    c.Plow = {5, 5};
    c.Powdis = k.Powdis;
    c.Uincr[1] = c.Uincr[2] = k.Uincr2;
    std::string trace;
    EXPECT_FALSE(solve(econ::dispatch, c, &trace));
    EXPECT_EQ(trace.find("Convergence"), std::string::npos);
  }
}

TEST(Bisection, ZeroQuadtSolvesAsTheSmallestCurvature) {
  DispatchCase c = three_units();
  c.Quadt[3] = 0;
  ASSERT_TRUE(solve(econ::dispatch, c));
  EXPECT_FLOAT_EQ(c.Quadt[3], 0.0001f);
  EXPECT_TRUE(std::isfinite(c.PN[3]));
  EXPECT_NEAR(generation(c), c.Powdis, 0.015);
}

TEST(Bisection, SingleUnitTracesZeroForTheMissingSecondOutput) {
  DispatchCase c;
  c.NUNITS = 1;
  c.Powdis = 40;
  c.Phigh = {100};
  c.Uincr = {8};
  c.Quadt = {0.01f};
  c.PN = {100};
  std::string trace;
  ASSERT_TRUE(solve(econ::dispatch, c, &trace));
  EXPECT_NEAR(c.PN[1], 40, 0.015);
  EXPECT_NE(trace.find(" ansr =   40.0"), std::string::npos);
  EXPECT_NE(trace.find("     0.000\nLambda is = "), std::string::npos);
}

TEST(Newton, BaseCaseLetsUnit2PassItsLimitAndGenerationMeetsPowdisPlusLoss) {
  DispatchCase c = base();
  std::string trace;
  ASSERT_TRUE(solve(econnewton::dispatch, c, &trace));
  EXPECT_GT(c.PN[2], 100.0f);
  EXPECT_LT(c.PN[2], 100.5f);
  // Balance with the loss, to the step tolerance of 0.1 on the outputs.
  EXPECT_NEAR(generation(c), c.Powdis + c.PsubL, 0.1);
  EXPECT_NEAR(generation(c), c.Powdis + loss(c), 0.1);
  EXPECT_NEAR(c.lamb, 10.63, 0.01);
  expect_costs_add_up(c, false);
  EXPECT_TRUE(trace.starts_with("expon  = 7.389056099\nB11  = ")) << trace.substr(0, 100);
  EXPECT_NE(trace.find("Convergence in economic dispatch. iter ="), std::string::npos);
  EXPECT_NE(trace.find("Jacobian\n"), std::string::npos);
}

TEST(Newton, OptimalityConditionsHoldAtTheSolution) {
  for (DispatchCase c : {base(), three_units()}) {
    SCOPED_TRACE(c.NUNITS);
    ASSERT_TRUE(solve(econnewton::dispatch, c));
    EXPECT_NEAR(generation(c), c.Powdis + loss(c), 0.1);
    for (int i = 1; i <= c.NUNITS; ++i) {
      if (c.PN[i] <= c.Plow[i] || c.PN[i] >= c.Phigh[i]) continue;
      SCOPED_TRACE(i);
      const double dl = incremental_loss(c, i);
      // A step of 0.1 in PN_i or lamb moves the condition by this much.
      const double step = 0.1 * (2 * c.Quadt[i] + std::fabs(1 - dl));
      EXPECT_NEAR(c.Uincr[i] + 2 * c.Quadt[i] * c.PN[i], c.lamb * (1 - dl), step);
    }
  }
}

TEST(Newton, EverySolutionStartsAfreshFromAnEvenShare) {
  DispatchCase fresh = three_units();
  std::string first_trace, second_trace;
  ASSERT_TRUE(solve(econnewton::dispatch, fresh, &first_trace));
  // A case left at other outputs and lambda, as after an earlier solution.
  DispatchCase again = three_units();
  again.PN = {1, 2, 3};
  again.lamb = 99;
  ASSERT_TRUE(solve(econnewton::dispatch, again, &second_trace));
  EXPECT_EQ(first_trace, second_trace);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(again.PN[i], fresh.PN[i]);
}

TEST(Newton, ZeroQuadtSolvesAsTheSmallestCurvature) {
  DispatchCase c = three_units();
  c.Quadt[2] = 0;
  ASSERT_TRUE(solve(econnewton::dispatch, c));
  EXPECT_FLOAT_EQ(c.Quadt[2], 0.0001f);
  EXPECT_NEAR(generation(c), c.Powdis + loss(c), 0.1);
}

TEST(Newton, ZeroPivotInTheJacobianIsNoConvergence) {
  // 2 Quadt + 2 lamb B11 is exactly 0 at the start lamb of 52.5.
  DispatchCase c;
  c.NUNITS = 1;
  c.Powdis = 50;
  c.Phigh = {100};
  c.Uincr = {8};
  c.Quadt = {-0.41015625f};
  c.Bmatrix[1] = {0.0078125f};
  std::string trace;
  EXPECT_FALSE(solve(econnewton::dispatch, c, &trace));
  EXPECT_NE(trace.find("zero IP,IR,I,JK"), std::string::npos);
  EXPECT_EQ(trace.find("New values"), std::string::npos);
}

TEST(Newton, StepThatOverflowsToNotANumberIsNoConvergence) {
  // A curvature of 2e-40 (a subnormal Quadt, not replaced since it is not 0) inverts to
  // beyond the float range: the step is inf - inf, and the dispatch fails before it is
  // shown.
  DispatchCase c;
  c.NUNITS = 2;
  c.Powdis = 100;
  c.Phigh = {500, 500};
  c.Uincr = {8, 7};
  c.Quadt = {1e-40f, 0.01f};
  std::string trace;
  EXPECT_FALSE(solve(econnewton::dispatch, c, &trace));
  EXPECT_EQ(trace.find("nan"), std::string::npos);
  EXPECT_EQ(trace.find("New values"), std::string::npos);
  EXPECT_EQ(trace.find("Convergence"), std::string::npos);
}
