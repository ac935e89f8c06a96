// A case saved after a solution carries the solved injections of the buses whose
// injection the solution decides: the slack's P and Q, a regulated bus's Q.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "loadflow/case_file.h"
#include "platform/console.h"
#include "tests/harness/session.h"

int pflow_main();
int pflowpq_main();

namespace {

const std::string kSolveAndSave = "-2\nnnkkkkkk2\n";

std::unique_ptr<loadflow::NetworkCase> read_back() {
  auto c = std::make_unique<loadflow::NetworkCase>();
  plat::CaptureScope quiet;
  loadflow::readcase(*c, harness::read_text("p_flow.sss"), loadflow::CaseForm{});
  return c;
}

// What bus `bus` sends into its lines, MW and MVAR, from the saved line records.
void line_sum(const loadflow::NetworkCase& c, const char* bus, double& P, double& Q) {
  P = Q = 0;
  for (int i = 1; i <= c.Liin; ++i) {
    if (c.frombus[i].str() == bus) P += c.PinMW[i], Q += c.QinMW[i];
    if (c.tobus[i].str() == bus) P += c.PoutMW[i], Q += c.QoutMW[i];
  }
}

// Sum of Qin + Qout over the saved lines: the network's reactive loss, MVAR.
double reactive_loss(const loadflow::NetworkCase& c) {
  double Q = 0;
  for (int i = 1; i <= c.Liin; ++i) Q += c.QinMW[i] + c.QoutMW[i];
  return Q;
}

int record_of(const loadflow::NetworkCase& c, const char* name) {
  for (int k = 1; k <= c.Ninj; ++k)
    if (c.INJNAME[k].str() == name) return k;
  return 0;
}

}  // namespace

TEST(SolvedInjections, SavedRecordsMatchTheSolvedFlowsAndSolveAgainTheSame) {
  struct Case {
    int (*main)();
    bool regulated;  // TA138 regulated through line 5's from-end marker (pflow only)
  } cases[] = {{pflow_main, false}, {pflow_main, true}, {pflowpq_main, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.regulated ? "regulated" : (k.main == pflow_main ? "pflow" : "pflowpq"));
    harness::TempDir dir;
    harness::run_session(k.main, "8\n");  // writes the example
    if (k.regulated) {
      std::string text = harness::read_text("p_flow.sss");
      const std::string from = "  5  Tl13838    5 ";
      ASSERT_NE(text.find(from), std::string::npos);
      text.replace(text.find(from), from.size(), "  5  Tl13838   98 ");
      harness::write_file("p_flow.sss", text);
    }
    ASSERT_EQ(harness::run_session(k.main, kSolveAndSave).status, 0);
    const auto once = read_back();
    const std::string first = harness::read_text("p_flow.sss");

    // The slack MAR138 (bus 5) and, when regulated, TA138 (bus 6): within the rounding
    // of the saved flows (3 decimals, a few terms).
    double P = 0, Q = 0;
    const int slack = record_of(*once, "MAR138"), ta = record_of(*once, "TA138");
    line_sum(*once, "MAR138", P, Q);
    EXPECT_NEAR(once->PINJ[slack], P, 5e-3);
    EXPECT_NEAR(once->QINJ[slack], Q, 5e-3);
    EXPECT_GT(std::abs(once->PINJ[slack] - -7.6f), 1.0f);  // not the specified value
    line_sum(*once, "TA138", P, Q);
    EXPECT_FLOAT_EQ(once->PINJ[ta], 171.1f);  // a regulated bus keeps its specified P
    if (k.regulated)
      EXPECT_NEAR(once->QINJ[ta], Q, 5e-3);
    else
      EXPECT_FLOAT_EQ(once->QINJ[ta], -57.31f);

    const std::size_t losses = first.find("Network Losses = ");
    ASSERT_NE(losses, std::string::npos);
    double Ploss = 0, Qloss = 0;
    ASSERT_EQ(std::sscanf(first.c_str() + losses + 17, "%lf %lf", &Ploss, &Qloss), 2);
    EXPECT_NEAR(Qloss, reactive_loss(*once), 5e-3);

    // Read back and solved again: the same solution, the same file.
    ASSERT_EQ(harness::run_session(k.main, kSolveAndSave).status, 0);
    const std::string second = harness::read_text("p_flow.sss");
    const std::size_t results = first.find("\n 1 Bus ");
    ASSERT_NE(results, std::string::npos);
    EXPECT_EQ(second, first);
  }
}
