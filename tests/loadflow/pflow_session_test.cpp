// Whole sessions of pflow and pflowpq: in-process with a script of keys and answers, and
// once per program through the real executable on a pipe.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "loadflow/case_file.h"
#include "platform/console.h"
#include "tests/harness/session.h"

int pflow_main();
int pflowpq_main();

namespace {

// Keys for the six bus pages of the example.
const std::string kPages = "kkkkkk";
// Solve the case as it stands: -2, skip the injections, keep the slack voltage.
const std::string kSolve = "-2\nnn" + kPages;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::unique_ptr<loadflow::NetworkCase> read_back(bool markers) {
  auto c = std::make_unique<loadflow::NetworkCase>();
  plat::CaptureScope cap;
  loadflow::readcase(*c, harness::read_text("p_flow.sss"),
                     loadflow::CaseForm{"p_flow.sss", markers ? loadflow::LineCode::Markers
                                                              : loadflow::LineCode::LineNumber});
  return c;
}

void replace_code(std::string& text, int line, const char* name, int code) {
  std::string from = plat::format("\n%3d %s  %3d ", line, name, line);
  std::size_t p = text.find(from);
  ASSERT_NE(p, std::string::npos) << from;
  text.replace(p, from.size(), plat::format("\n%3d %s  %3d ", line, name, code));
}

}  // namespace

TEST(PflowProgram, RealExecutablesSolveSaveAndReadBack) {
  for (const char* program : {"pflow", "pflowpq"}) {
    SCOPED_TRACE(program);
    const bool markers = std::string(program) == "pflow";
    harness::TempDir dir;
    harness::ProcessResult r = harness::run_program(program, kSolve + "2\n", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "from p_flow.sss Liin = 7 Trin = 0\n"));
    EXPECT_TRUE(has(r.out, markers ? " R.X,C =   0.014   0.042   0.011 tcomp = 0.00000 0.00000\n"
                                   : " R.X,C =   0.014   0.042   0.011\n"));
    EXPECT_TRUE(has(r.err, "Slack inj = "));
    std::string text = harness::read_text("p_flow.sss");
    EXPECT_TRUE(has(text, "\n 1 Bus LNLTAP from = 1 to  2 p.u. Pin,Qin = "));
    EXPECT_TRUE(has(text, "\nSlack bus inj = "));
    EXPECT_TRUE(has(text, "\n Bus     MAR138 V=  1.0341 p.u., angle = 0.00000 deg.\n"));
    auto c = read_back(markers);
    // Solved flows in MW, solved voltages in kV; Pin + Pout is the line's loss.
    EXPECT_NEAR(c->Vfrom[3], 142.7f, 0.01f);  // the slack keeps its voltage
    for (int i = 1; i <= 7; ++i) {
      EXPECT_GT(c->Vfrom[i], 140.0f);
      EXPECT_GT(c->PinMW[i] + c->PoutMW[i], -0.01f);
      EXPECT_LT(c->PinMW[i] + c->PoutMW[i], 1.0f);
    }
    EXPECT_NE(c->PinMW[7], 35.1f);

    // Mark regulated buses and solve again: pflow keeps the codes, pflowpq writes numbers.
    replace_code(text, 5, "Tl13838", 98);
    replace_code(text, 1, "TL13835B", 99);
    harness::write_file("p_flow.sss", text);
    r = harness::run_program(program, kSolve + "2\n", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string again = harness::read_text("p_flow.sss");
    EXPECT_EQ(has(again, "\n  5 Tl13838   98 "), markers);
    EXPECT_EQ(has(again, "\n  1 TL13835B   99 "), markers);
    EXPECT_EQ(has(again, "\n  5 Tl13838    5 "), !markers);
    EXPECT_EQ(has(r.out, "Bus  6 regulated at V="), markers);
  }
}

TEST(PflowProgram, FirstRunThenExitKeepsTheExampleUnscaledAndWithoutResults) {
  harness::TempDir dir;
  plat::CapturedRun r = harness::run_session(pflow_main, "0\n");
  EXPECT_EQ(r.status, 0);
  std::string text = harness::read_text("p_flow.sss");
  EXPECT_TRUE(has(text, "\n  1 TL13835B    1    0.000  0.000   -29.500  9.500  LNLTAP LNL138"));
  EXPECT_TRUE(has(text, " 141.700 142.700\n  5   6  138.00 100000000.00\n"));
  EXPECT_FALSE(has(text, "Bus"));
  EXPECT_TRUE(has(r.console, "Nslk= 5 "));
  EXPECT_EQ(r.screen.fg(), plat::WHITE);
  EXPECT_EQ(r.screen.bg(), plat::BLACK);

  // Read back and saved again without a solution: the same records.
  r = harness::run_session(pflow_main, "0\n");
  EXPECT_EQ(harness::read_text("p_flow.sss"), text);
}

TEST(PflowProgram, ResultPagesAndPowerFl) {
  harness::TempDir dir;
  plat::CapturedRun r = harness::run_session(pflow_main, kSolve + "0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.console, "\n   Line power flow results        \n -------"));
  EXPECT_TRUE(
      has(r.console, "--- OUTPUT -- Line Flows, MW, MVAR in and out using     MAR138 as the slack bus. "));
  EXPECT_TRUE(has(r.console, "\n Bus     MAR138 V=  1.0341 p.u., angle = 0.00000 deg.\n"));
  EXPECT_TRUE(has(r.console, "\n Enter 0 to abort, 1 for a new case, 2 to save results in .sss: "));
  EXPECT_EQ(r.screen.fg(), plat::LIGHTGREEN);  // abort leaves the colours
  std::string fl = harness::read_text("power_fl");
  EXPECT_EQ(fl.substr(0, fl.find(" Bus")),
            "   Power Flow Results       \n"
            "-------------------------------------------------------------------------------\n"
            "--- OUTPUT -- Line Flows, MW, MVAR in and out using     MAR138 as the slack bus.\n "
            "-------------------------------------------------------------------------------\n");
  EXPECT_TRUE(has(fl, "\nSlack inj = "));
  EXPECT_TRUE(has(r.trace, "bus  6     TA138    171.10      -57.31   MW, MVars\n"));
  EXPECT_TRUE(has(r.trace, "Vslack =   1.034 Nslk=  5  NBUSES=   6 NLINES=    7 Pbase = 100000000.000\n"));
  // Abort: the case file is the example as written.
  EXPECT_FALSE(has(harness::read_text("p_flow.sss"), "Bus"));
}

TEST(PflowProgram, EndChoicesNewCaseAndAnotherNumber) {
  harness::TempDir dir;
  // 1: a new case; a slack voltage typed for the first solution is replaced by the
  // numbered one for the second. 7: the next number is a menu choice (0, save).
  plat::CapturedRun r = harness::run_session(pflow_main, "-2\nny1.05\n" + kPages + "1\n" + kSolve + "7\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.trace, " V_REF =   1.050 Nslk =  5\n"));
  EXPECT_TRUE(has(r.console, "\n Vslack =   1.034 p.u. Nslk=  5  Name=MAR138\n"));
  std::string text = harness::read_text("p_flow.sss");
  EXPECT_TRUE(has(text, "\nSlack bus inj = "));
  // Solved with the slack at its own 142.7 kV again.
  EXPECT_TRUE(has(text, "  MAR138 TB138  0.174  1.270  7.120   1 142.700 "));
}

TEST(PflowProgram, AnEditAfterTheSolutionSavesTheCaseAsUnsolved) {
  struct Case {
    const char* what;
    const char* edit;  // after the solution and "1 for a new case"
    bool results;
    const char* record;  // a line record of the saved file
  };
  const Case cases[] = {
      {"looked only", "-1\nnn", true, "  1 TL13835B    1   38.590 -16.105"},
      {"new Sbase", "-1\nny200 138\n", false, "  1 TL13835B    1    0.000  0.000   -29.500  9.500"},
      {"line deleted", "1\nd1\n", false, "  1 TL13834    1   -10.600 15.100   10.900 -15.500  TB138 CP138"},
      {"slack moved", "-1\ny6\nn", false, "  1 TL13835B    1    0.000  0.000"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(pflow_main, kSolve + "1\n" + k.edit + "0\n");
    EXPECT_EQ(r.status, 0);
    std::string text = harness::read_text("p_flow.sss");
    EXPECT_EQ(has(text, "Slack bus inj"), k.results);
    EXPECT_TRUE(has(text, std::string("\n") + k.record)) << text;
  }
}

TEST(PflowProgram, FailedSolutionsShowNoTablesAndSaveAsUnsolved) {
  harness::TempDir dir;
  // A converged solution, then a load the network cannot carry.
  plat::CapturedRun r = harness::run_session(pflow_main, kSolve + "1\n-2\nc2 -9000 0\nnnn2\n");
  EXPECT_EQ(r.status, 0);
  std::string last = r.console.substr(r.console.rfind("Line power flow results"));
  EXPECT_TRUE(has(last, "slack bus. \n NO CONVERGENCE\n"));
  EXPECT_FALSE(has(last, " Bus "));
  EXPECT_FALSE(has(last, "Slack inj"));
  EXPECT_TRUE(has(harness::read_text("power_fl"), "slack bus.\n -----"));
  EXPECT_TRUE(has(harness::read_text("power_fl"), " NO CONVERGENCE\n"));
  std::string text = harness::read_text("p_flow.sss");
  EXPECT_FALSE(has(text, "Bus"));
  EXPECT_TRUE(has(text, "LNL138 -9000.0000  0.0000\n"));
  EXPECT_TRUE(has(text, "   -29.500  9.500  LNLTAP LNL138"));  // the flows that were read

  // A jumper that leaves the slack's number above the merged bus count.
  harness::TempDir dir2;
  r = harness::run_session(pflow_main,
                           "1\nc0 0 0\nTL13835B LNLTAP LNL138\nn-1\ny6\nn"
                           "-2\nnn"
                           "0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has(r.console, "slack bus. \nERROR--Selection of slack bus is too high number due to jumpers.\n"));
}

TEST(PflowProgram, ZeroTapRatioOrSlackVoltageIsRefusedAndTheCaseKept) {
  struct Case {
    const char* what;
    std::string script;
    const char* reason;
    bool traced;  // refused by the solve, which traces it; else when typed
  };
  const Case cases[] = {
      // A saved tap of 0 would be refused by every reader of the file: not stored.
      {"tap", "2\nc0.181 1.318 0\nT2 TB138 CP138\nyk0\n",
       "A tap of 0 gives the transformer no admittance: it is not stored.", false},
      {"slack voltage", "-2\nny0\nk0\n", "The slack bus voltage is 0; no power flow.", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(pflowpq_main, k.script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(has(r.trace, std::string(k.reason) + "\n"), k.traced);
    EXPECT_TRUE(has(r.console, "\n " + std::string(k.reason) + (k.traced ? "\n " : " ") +
                                   "Hit any key to return to the case."));
    EXPECT_FALSE(harness::exists("output.sss"));
    EXPECT_FALSE(harness::exists("power_fl"));
    // Back at the editor; the save keeps the case as read.
    std::string text = harness::read_text("p_flow.sss");
    EXPECT_FALSE(has(text, "Bus"));
    EXPECT_TRUE(has(text, " 142.700 140.700\n"));
  }
}

TEST(PflowProgram, InjectionsGoToTheBusesTheyNameInAnyOrder) {
  harness::TempDir dir;
  harness::run_session(pflow_main, "0\n");
  std::string text = harness::read_text("p_flow.sss");
  // Records reversed, one bus named twice (the later record stands), in other letter case.
  std::size_t base = text.find("  5   6  138.00 100000000.00\n");
  ASSERT_NE(base, std::string::npos);
  text = text.substr(0, base) +
         "  2   7  138.00 100000000.00\n"
         "ta138 171.1000 -57.3100\nMAR138 -7.6000  5.7000\nCP138 -99.0000  0.0000\ncp138 -25.6200  7.9200\n"
         "TB138 -37.9000 23.1200\nLNL138 -37.3000  0.1000\nLNLTAP  0.0000  0.0000\n";
  harness::write_file("p_flow.sss", text);
  plat::CapturedRun r = harness::run_session(pflow_main, kSolve + "0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.trace, "bus  4     CP138    -25.62        7.92   MW, MVars\n"));
  EXPECT_TRUE(has(r.trace, "bus  6     TA138    171.10      -57.31   MW, MVars\n"));
  EXPECT_TRUE(has(r.console, "\n Bus     MAR138 V=  1.0341 p.u., angle = 0.00000 deg.\n"));
  EXPECT_TRUE(has(r.console, "\n Bus      TA138 V=  1.0301 p.u., angle = 1.33310 deg.\n"));

  // A bus that no record names injects nothing (delete TB138's record, position 5).
  r = harness::run_session(pflow_main, "-2\nd5\nn" + kPages + "0\n");
  EXPECT_TRUE(has(r.trace, "bus  3     TB138      0.00        0.00   MW, MVars\n"));
}
