// The power-flow engine on the built-in example, on hand-made cases of jumpers,
// regulated buses, transformers and phase shifters, and on a 14-bus case checked
// against the power-flow equations themselves.
#include "loadflow/calcflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <regex>
#include <string>
#include <vector>

#include "loadflow/calcflow_internal.h"
#include "platform/console.h"
#include "tests/harness/session.h"
#include "tests/loadflow/fixtures/engine/cases.h"

using loadflow::FlowEngine;
using loadflow::FlowOutcome;
using loadflow::FlowVariant;
using loadflow::NetworkCase;
using engine_cases::example_network;

namespace {

struct Solve {
  FlowOutcome outcome;
  std::string trace;   // standard output
  std::string output;  // output.sss, CR LF read as LF
};

Solve solve(NetworkCase& c, FlowVariant v) {
  plat::CaptureScope cap;
  FlowOutcome o = loadflow::calcflow(c, v);
  return {o, cap.trace(), harness::exists("output.sss") ? harness::read_text("output.sss") : ""};
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

constexpr FlowVariant kVariants[] = {FlowVariant::Regulated, FlowVariant::Polar};

}  // namespace

TEST(Calcflow, ExampleConvergesInPassThreeWithTheSameVoltagesInBothVariants) {
  harness::TempDir dir;
  NetworkCase rect = example_network(), polar = example_network();
  Solve r = solve(rect, FlowVariant::Regulated);
  Solve p = solve(polar, FlowVariant::Polar);
  for (const Solve* s : {&r, &p}) {
    ASSERT_EQ(s->outcome, FlowOutcome::Converged);
    EXPECT_EQ(count(s->trace, "Solution converged in  3 iterations.\n"), 1);
    EXPECT_EQ(count(s->trace, "Solution converged in"), 1);
  }
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(rect.VMAG[i], polar.VMAG[i], 1e-4) << i;
    EXPECT_NEAR(rect.VANG[i], polar.VANG[i], 1e-3) << i;
    EXPECT_GT(rect.VMAG[i], 1.0f);
  }
  EXPECT_EQ(rect.VANG[5], 0.0f);  // MAR138, the slack
  EXPECT_EQ(polar.VANG[5], 0.0f);
  EXPECT_NEAR(rect.VMAG[5], 142.7f / 138.0f, 1e-6);
  EXPECT_NEAR(rect.PSLACK, polar.PSLACK, 1e-4);
  EXPECT_NEAR(rect.QSLACK, polar.QSLACK, 1e-4);
}
