// The reduction program's variant of the polar engine: the same solution, its own
// trace lines in output.sss and on standard output.
#include <gtest/gtest.h>

#include <string>

#include "loadflow/calcflow.h"
#include "platform/console.h"
#include "tests/harness/session.h"
#include "tests/loadflow/fixtures/engine/cases.h"

using loadflow::FlowOutcome;
using loadflow::FlowVariant;

namespace {

struct Solved {
  loadflow::NetworkCase c;
  std::string trace, file;
};

Solved solve(FlowVariant v, int level) {
  Solved r{engine_cases::example_network(), "", ""};
  r.c.PRINT = level;
  plat::CaptureScope cap;
  EXPECT_EQ(loadflow::calcflow(r.c, v), FlowOutcome::Converged);
  r.trace = cap.trace();
  r.file = harness::read_text("output.sss");
  return r;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CalcflowReiloss, SolutionOfThePolarEngineWithItsOwnTraces) {
  harness::TempDir dir;
  const Solved polar = solve(FlowVariant::Polar, 1), rei = solve(FlowVariant::Reiloss, 1);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(rei.c.VMAG[i], polar.c.VMAG[i]);
    EXPECT_EQ(rei.c.VANG[i], polar.c.VANG[i]);
  }
  EXPECT_EQ(rei.c.PLOSS, polar.c.PLOSS);
  // Level 1: the injection lines in the file, no final blocks; no headings over the
  // BM and Jacobian rows, no slack lines on standard output.
  EXPECT_TRUE(has(rei.file, "I=   2 P,Q  -0.373   0.001\n"));
  EXPECT_TRUE(has(rei.file, "\nI,J,K  6  5  6 P[K]=      1.711\n"));
  EXPECT_FALSE(has(rei.file, "Final voltages"));
  EXPECT_FALSE(has(polar.file, "I= "));
  EXPECT_TRUE(has(polar.file, "Final voltages"));
  for (const char* part : {"BM Matrix\n", "Jacobian\n", " Slack bus Real Power"}) {
    EXPECT_TRUE(has(polar.trace, part)) << part;
    EXPECT_FALSE(has(rei.trace, part)) << part;
  }
  EXPECT_TRUE(has(rei.trace, "\n R,X,C = "));
  EXPECT_FALSE(has(rei.trace, "Bus   1 R,X,C"));
  // Above level 10 the final blocks, in the variant's own formats.
  const Solved full = solve(FlowVariant::Reiloss, 11);
  for (const char* part : {" Final voltages, Buses 1..NBIN \n", "\nLine Amps in, Amps out",
                           "\n Injections. p.u. \n", "\n  Network Real Losses (p.u.) = "})
    EXPECT_TRUE(has(full.file, part)) << part;
  EXPECT_TRUE(has(full.trace, " Slack bus Real Power(p.u.) = "));
  const std::size_t angles = full.file.find("(deg) \n");
  ASSERT_NE(angles, std::string::npos);
  // Six angles of fewer than 8: "%10.8f" each, without blanks between them.
  const std::string row = full.file.substr(angles + 7, full.file.find('\n', angles + 7) - angles - 7);
  EXPECT_GE(row.size(), 60u) << row;
  EXPECT_EQ(row.find(' '), std::string::npos) << row;
}
