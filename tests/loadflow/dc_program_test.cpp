// Scripted sessions of dcarea and dcflow. Keys are single characters of a script,
// answers to formatted prompts are lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/harness/session.h"

int dcarea_main();
int dcflow_main();

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// The text from `from` on (empty when it is missing).
std::string after(const std::string& text, const std::string& from) {
  std::size_t p = text.find(from);
  return p == std::string::npos ? std::string() : text.substr(p);
}

const std::string kAreaExample =
    "  7   0\n"
    "  1 LINE12    1    0.000  0.000   -29.500  9.500  BUS1 BUS2  0.000  2.000  0.000   1   1.014   1.028\n"
    "  2 LINE23    2   -10.600 15.100   10.900 -15.500  BUS2 BUS3  0.000  2.000  0.000   1   1.014   1.020\n"
    "  3 LINE34    3    0.000  0.000    0.000  0.000  BUS3 BUS4  0.000  1.000  0.000   1   1.020   1.028\n"
    "  4 LINE45    4    0.000  0.000    0.000  0.000  BUS4 BUS5  0.000  1.000  0.000   1   1.028   1.014\n"
    "  5 LINE51    5    0.000  0.000    0.000  0.000  BUS5 BUS1  0.000  4.000  0.000   1   1.020   1.014\n"
    "  6 LINE56    6    0.000  0.000    0.000  0.000  BUS5 BUS6  0.000  5.000  0.000   1   1.020   1.014\n"
    "  7 LINE16    7    0.000  0.000    0.000  0.000  BUS1 BUS6  0.000  2.000  0.000   1   1.020   1.028\n"
    "  6   6  138.00 100000000.00\n"
    "BUS1 -240.0000  0.0000\n"
    "BUS2 -20.0000  0.0000\n"
    "BUS3 40.0000  0.0000\n"
    "BUS4 -20.0000  0.0000\n"
    "BUS5 -120.0000  0.0000\n"
    "BUS6 360.0000  0.0000\n";

const std::string kFlowExample =
    "  2   0\n"
    "  1 LINE12    1    0.000  0.000   -29.500  9.500  BUS1 BUS2  0.000  3.000  0.000   1   1.014   1.028\n"
    "  2 LINE23    2   -10.600 15.100   10.900 -15.500  BUS2 BUS3  0.000  4.000  0.000   1   0.000   1.020\n"
    "  1   3  138.00 100000000.00\n"
    "BUS1 -500.0000  0.0000\n"
    "BUS2 200.0000  0.0000\n"
    "BUS3 300.0000  0.0000\n";

// The dcflow example after a solution and a save.
const std::string kFlowSolved =
    "  2   0\n"
    "  1 LINE12    1   -500.000  0.000   500.000  0.000  BUS1 BUS2  0.000  3.000  0.000   1 138.000 138.000\n"
    "  2 LINE23    2   -300.000  0.000   300.000  0.000  BUS2 BUS3  0.000  4.000  0.000   1 138.000 138.000\n"
    "  1   3  138.00 100000000.00\n"
    "BUS1 -500.0000  0.0000\n"
    "BUS2 200.0000  0.0000\n"
    "BUS3 300.0000  0.0000\n";
const std::string kFlowResults =
    " 1 line BUS1 from = 1 to  2 p.u. Pin,Qin = -5.0000  0.0000\n"
    " 2 line BUS2 from = 2 to  3 p.u. Pin,Qin = -3.0000  0.0000\n"
    " 1 line BUS2 from = 2 to  1 p.u. Pin,Qin =  5.0000  0.0000\n"
    " 2 line BUS3 from = 3 to  2 p.u. Pin,Qin =  3.0000  0.0000\n"
    "Slack bus inj = -500.0000 MW  0.0000 MVAR, Network Losses =  0.0000  0.0000\n"
    " Bus BUS1 V=  1.0000 p.u., angle = 0.00000 deg.\n"
    " Bus BUS2 V=  1.0000 p.u., angle = 8.59500 deg.\n"
    " Bus BUS3 V=  1.0000 p.u., angle = 15.47100 deg.\n";

// Menu -2, skip the listing, no new record: the solution; then a key per bus page.
const std::string kSolveFlow =
    "-2\nnn"
    "123";
const std::string kSolveArea =
    "-2\nnn"
    "123456";

}  // namespace

TEST(DcProgram, FlowFirstRunSolveSaveAndReadBackThroughTheExecutable) {
  harness::TempDir dir;
  auto run = harness::run_program("dcflow", kSolveFlow + "2\n", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(harness::read_text("dc_flow.sss"), kFlowSolved + kFlowResults);
  EXPECT_TRUE(contains(harness::read_file("dc_flow.sss"), "BUS3 300.0000  0.0000\r\n"));
  EXPECT_TRUE(contains(run.out, "Angle[  2] =   0.150000\nAngle[  3] =   0.270000\n"));
  EXPECT_TRUE(
      contains(run.err, "--- OUTPUT -- Line Flows in MW in and out using       BUS1 as the slack bus. "));
  EXPECT_TRUE(contains(run.err, " from BUS1     -499.9999      to BUS2   499.9999     MW"));
  EXPECT_TRUE(contains(run.err, " from BUS3     300.0000   to BUS2   -300.0000  MW"));

  // Read back and leave with 0: no solution in this run, so the flows and the end
  // voltages read are written back and the results section is left out.
  auto again = harness::run_program("dcflow", "0\n", dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(
      contains(again.out,
               "from dc_flow.sss 1 LINE12 -500.00   0.00  500.00   0.00 BUS1    BUS2  0.0000   3.0000  "
               "0.0000 138.0000 138.0000\n"));
  EXPECT_EQ(harness::read_text("dc_flow.sss"), kFlowSolved);
}

TEST(DcProgram, AreaFirstRunSolveAndSaveThroughTheExecutable) {
  harness::TempDir dir;
  auto run = harness::run_program("dcarea", kSolveArea + "2\n", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.err, "using       BUS6 as the slack bus."));
  EXPECT_TRUE(contains(run.err, "\nSlack inj = 360.000 MW \n"));
  EXPECT_TRUE(contains(run.err, " Bus=BUS6   V=  1.0000 p.u.   angle = 0.00000 deg.   inj =  360.0 MW"));
  std::string saved = harness::read_text("dc_area.sss");
  EXPECT_TRUE(contains(saved, "BUS5 BUS6  0.000  5.000  0.000   1 138.000 138.000\n"));
  EXPECT_TRUE(
      contains(saved, "Slack bus inj = 360.0000 MW  0.0000 MVAR, Network Losses =  0.0000  0.0000\n"));
  EXPECT_TRUE(contains(saved, " Bus BUS6 V=  1.0000 p.u., angle = 0.00000 deg.\n"));
  // Every line record: the reactive flows are 0 and both ends at Vnominal.
  std::istringstream lines(saved);
  std::string line;
  std::getline(lines, line);
  for (int n = 1; n <= 7; ++n) {
    ASSERT_TRUE(std::getline(lines, line));
    char name[16], from[16], to[16];
    int i, code, type;
    float Pin, Qin, Pout, Qout, R, X, Y, Vf, Vt;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %15s %d %f %f %f %f %15s %15s %f %f %f %d %f %f", &i, name, &code,
                          &Pin, &Qin, &Pout, &Qout, from, to, &R, &X, &Y, &type, &Vf, &Vt),
              15)
        << line;
    EXPECT_EQ(Qin, 0.0f) << line;
    EXPECT_EQ(Qout, 0.0f) << line;
    EXPECT_NEAR(Pin, -Pout, 1e-3) << line;
    EXPECT_EQ(Vf, 138.0f) << line;
    EXPECT_EQ(Vt, 138.0f) << line;
  }

  // Read back and leave unsolved: the solved flows and end voltages are read and
  // written again, the results section is left out.
  auto again = harness::run_program("dcarea", "0\n", dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(
      contains(again.out,
               "from dc_area.sss 1 LINE16 -253.62   0.00  253.62   0.00 BUS1    BUS6  0.0000   2.0000  "
               "0.0000 138.0000 138.0000\n"));
  EXPECT_EQ(harness::read_text("dc_area.sss"), saved.substr(0, saved.find(" 1 line BUS1 from")));
}

TEST(DcProgram, ExamplesAreWrittenAndLeavingUnsolvedKeepsThem) {
  struct Case {
    int (*main)();
    const char* file;
    const std::string& example;
  } cases[] = {{dcarea_main, "dc_area.sss", kAreaExample}, {dcflow_main, "dc_flow.sss", kFlowExample}};
  for (const Case& k : cases) {
    harness::TempDir dir;
    auto run = harness::run_session(k.main, "0\n");
    EXPECT_EQ(run.status, 0) << k.file;
    // The example's flows in MW and end voltages come back as they were written.
    EXPECT_EQ(harness::read_text(k.file), k.example) << k.file;
    EXPECT_TRUE(contains(run.trace, std::string("from ") + k.file + " Liin = ")) << k.file;
  }
}

TEST(DcProgram, ReadingTracesAndEditScreen) {
  harness::TempDir dir;
  harness::write_file("dc_area.sss", kAreaExample);
  // Stop at the first menu (end of input) to see the edit screen.
  auto run = harness::run_session(dcarea_main, "");
  EXPECT_EQ(
      run.trace.substr(0, run.trace.find("from NBUSES")),
      "from dc_area.sss Liin = 7 Trin = 0\n"
      "from dc_area.sss 1 LINE12  0.00   0.00  -29.50   9.50 BUS1    BUS2  0.0000   2.0000  0.0000 1.0140 "
      "1.0280\n"
      "from dc_area.sss 1 LINE23 -10.60  15.10  10.90  -15.50 BUS2    BUS3  0.0000   2.0000  0.0000 1.0140 "
      "1.0200\n"
      "from dc_area.sss 1 LINE34  0.00   0.00   0.00   0.00 BUS3    BUS4  0.0000   1.0000  0.0000 1.0200 "
      "1.0280\n"
      "from dc_area.sss 1 LINE45  0.00   0.00   0.00   0.00 BUS4    BUS5  0.0000   1.0000  0.0000 1.0280 "
      "1.0140\n"
      "from dc_area.sss 1 LINE51  0.00   0.00   0.00   0.00 BUS5    BUS1  0.0000   4.0000  0.0000 1.0200 "
      "1.0140\n"
      "from dc_area.sss 1 LINE56  0.00   0.00   0.00   0.00 BUS5    BUS6  0.0000   5.0000  0.0000 1.0200 "
      "1.0140\n"
      "from dc_area.sss 1 LINE16  0.00   0.00   0.00   0.00 BUS1    BUS6  0.0000   2.0000  0.0000 1.0200 "
      "1.0280\n"
      "from dc_area.sss Nslk = 6\n"
      "from dc_area.sss  6 injections specified. Slack is bus= BUS6\n");
  // Only bus Nslk (BUS6, first named by the to end of line 6) shows a start voltage.
  EXPECT_TRUE(contains(run.trace, "to NBUSES=   6       BUS6  1.0140\n"));
  EXPECT_TRUE(contains(run.trace,
                       "j=   5 bus =       BUS5  voltage =  0.0000 p/u.\n"
                       "j=   6 bus =       BUS6  voltage =  1.0140 p/u.\n"
                       "Line =  1 MP1 =  1 MQ1 =  2 BUS1 BUS2\n"));
  EXPECT_FALSE(contains(run.trace, "Slack ="));
  EXPECT_TRUE(
      contains(run.trace, "Line =  7 MP1 =  1 MQ1 =  6 BUS1 BUS6\nNBUSES =  6 return from findbusses\n"));
  EXPECT_EQ(run.screen.row(4), "     Convergence to .0001 for real, reactive mismatch,   Nslk= 6");
  // The column heading runs 86 characters long, onto row 6.
  EXPECT_EQ(run.screen.row(7), " LINE12    (# 1)       0.00    2.00   0.000            BUS1     BUS2");
  EXPECT_EQ(run.screen.row(13), " LINE16    (# 7)       0.00    2.00   0.000            BUS1     BUS6");
  EXPECT_EQ(run.screen.at(2, 7).fg, plat::YELLOW);
  EXPECT_EQ(run.screen.at(2, 7).bg, plat::BLUE);
}

TEST(DcProgram, ResultPagesDoNotDependOnTheOrderOfTheRecords) {
  auto pages = [](const std::string& file) {
    harness::TempDir dir;
    harness::write_file("dc_area.sss", file);
    auto run = harness::run_session(dcarea_main, kSolveArea + "0\n");
    EXPECT_EQ(run.status, 0);
    return after(run.console, "   Line power flow results");
  };
  std::string in_order = pages(kAreaExample);
  ASSERT_NE(in_order, "");
  std::string reversed = kAreaExample.substr(0, kAreaExample.find("  6   6  138.00"));
  reversed +=
      "  1   6  138.00 100000000.00\n"
      "BUS6 360.0000  0.0000\n"
      "BUS5 -120.0000  0.0000\n"
      "BUS4 -20.0000  0.0000\n"
      "BUS3 40.0000  0.0000\n"
      "BUS2 -20.0000  0.0000\n"
      "BUS1 -240.0000  0.0000\n";
  EXPECT_EQ(pages(reversed), in_order);
  EXPECT_TRUE(contains(in_order, " Bus=BUS1   V=  1.0000 p.u.   angle = "));
  EXPECT_TRUE(contains(in_order, "inj = -240.0 MW"));
}

TEST(DcProgram, DoubleBaseHalvesAnglesAndKeepsMegawatts) {
  harness::TempDir dir;
  // -1: keep the slack, change the bases to 200 MW and 138 kV; then solve and save.
  auto run = harness::run_session(dcflow_main, "-1\nny200 138\n" + kSolveFlow + "2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.console, " Sbase =       100 MW, Vconv =     138kV\n"));
  EXPECT_FALSE(contains(run.trace, "S =       BUS1\n"));
  EXPECT_TRUE(contains(run.trace, "Angle[  2] =   0.075000\nAngle[  3] =   0.135000\n"));
  std::string saved = harness::read_text("dc_flow.sss");
  EXPECT_TRUE(contains(saved, "  1 LINE12    1   -500.000  0.000   500.000  0.000"));
  EXPECT_TRUE(contains(saved, "  2 LINE23    2   -300.000  0.000   300.000  0.000"));
  EXPECT_TRUE(contains(saved, "  1   3  138.00 200000000.00\n"));
  EXPECT_TRUE(contains(saved, " 1 line BUS1 from = 1 to  2 p.u. Pin,Qin = -2.5000  0.0000\n"));
  EXPECT_TRUE(contains(saved, "Slack bus inj = -500.0000 MW"));
}

TEST(DcProgram, BaseTypedAfterTheSolutionKeepsTheSavedMegawatts) {
  harness::TempDir dir;
  // Solve on 100 MVA, then a new case: -1 sets 200 MW; save with 0 without solving.
  auto run = harness::run_session(dcflow_main, kSolveFlow + "1\n-1\nny200 138\n0\n");
  EXPECT_EQ(run.status, 0);
  std::string saved = harness::read_text("dc_flow.sss");
  EXPECT_TRUE(contains(saved, "  1 LINE12    1   -500.000  0.000   500.000  0.000")) << saved;
  EXPECT_TRUE(contains(saved, "  2 LINE23    2   -300.000  0.000   300.000  0.000")) << saved;
  EXPECT_TRUE(contains(saved, "  1   3  138.00 200000000.00\n"));
  EXPECT_TRUE(contains(saved, "Slack bus inj = -500.0000 MW")) << saved;
}

TEST(DcProgram, FlowChangesSeveralRecordsAndMovesTheSlack) {
  harness::TempDir dir;
  // c: two records (MW only), then make record 3 (BUS3) the slack; solve, save.
  auto run = harness::run_session(dcflow_main,
                                  "-2\nc2\n1 -400\n2 100\ny3\nn"
                                  "123"
                                  "2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.console, "\n 3     BUS3 300.0000      Slack Bus\n"));
  EXPECT_TRUE(contains(run.console, "using       BUS3 as the slack bus."));
  EXPECT_TRUE(contains(run.console, " Bus=BUS3   V=  1.0000 p.u.   angle = 0.00000 deg.   inj =  300.0 MW"));
  EXPECT_TRUE(contains(
      run.trace, "In calcangle.  From input,slack bus no. = 3 BUS3\nSlack bus should be no.=  3 BUS3\n"));
  std::string saved = harness::read_text("dc_flow.sss");
  EXPECT_TRUE(
      contains(saved, "  3   3  138.00 100000000.00\nBUS1 -400.0000  0.0000\nBUS2 100.0000  0.0000\n"));
  // BUS1 draws 400 MW over LINE12; BUS2 passes 300 MW of it on from the slack.
  EXPECT_TRUE(contains(saved, "  1 LINE12    1   -400.000  0.000   400.000  0.000"));
  EXPECT_TRUE(contains(saved, "  2 LINE23    2   -300.000  0.000   300.000  0.000"));
}

TEST(DcProgram, SlackChangedAtTheBaseDialogueMovesTheAngleReference) {
  harness::TempDir dir;
  // -1: the listing tags the record at Nslk; make record 2 (BUS2) the slack; keep the
  // bases; solve; in dcflow's c a count of 4 is refused (3 records) and 0 changes none.
  auto run = harness::run_session(dcflow_main,
                                  "-1\ny2\nn"
                                  "-2\nc4\n0\nnn"
                                  "123"
                                  "2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.console, "\n 1     BUS1 -500.0000  0.0000       Slack Bus\n"));
  EXPECT_FALSE(contains(run.console, "Please enter bus number (space) MW then return."));
  EXPECT_TRUE(contains(run.console, "mismatch,   Nslk= 2 "));
  EXPECT_TRUE(contains(run.console, "using       BUS2 as the slack bus."));
  EXPECT_TRUE(contains(run.console, " Bus=BUS2   V=  1.0000 p.u.   angle = 0.00000 deg.   inj =  200.0 MW"));
  EXPECT_TRUE(contains(run.console, "\nSlack inj = 200.000 MW "));
  // The flows are those of the example: the reference does not change them.
  std::string saved = harness::read_text("dc_flow.sss");
  EXPECT_TRUE(contains(saved, "  1 LINE12    1   -500.000  0.000   500.000  0.000"));
  EXPECT_TRUE(contains(saved, "  2   3  138.00 100000000.00\n"));
}

TEST(DcProgram, AreaInjectionDialogueChangesDeletesAndAddsRecords) {
  harness::TempDir dir;
  harness::write_file("dc_area.sss", kAreaExample);
  // c: record 2 (BUS2) gets -15 MW 7 MVAR, no slack change; then a new record BUS2
  // of -5 MW, which adds to the -15 MW: the solution is that of the example.
  auto area = harness::run_session(dcarea_main,
                                   "-2\nc2 -15 7\nn"
                                   "y"
                                   "BUS2\n-5\n0\n"
                                   "123456"
                                   "2\n");
  EXPECT_EQ(area.status, 0);
  std::string saved = harness::read_text("dc_area.sss");
  EXPECT_TRUE(contains(saved, "  6   7  138.00 100000000.00\n"));
  EXPECT_TRUE(contains(saved, "BUS2 -15.0000  7.0000\n"));
  EXPECT_TRUE(contains(saved, "BUS6 360.0000  0.0000\nBUS2 -5.0000  0.0000\n"));
  EXPECT_TRUE(contains(area.console, "inj =  -20.0 MW"));
  EXPECT_TRUE(contains(area.console, "\nSlack inj = 360.000 MW "));

  // d: deleting record 7 again leaves the case as it came.
  auto del = harness::run_session(dcarea_main,
                                  "-2\nd7\nn"
                                  "123456"
                                  "2\n");
  EXPECT_EQ(del.status, 0);
  EXPECT_TRUE(contains(harness::read_text("dc_area.sss"), "  6   6  138.00 100000000.00\n"));

  // d: deleting record 1 moves the slack's record (BUS6, saved with the 355 MW it
  // injected without the -5 MW record) up to position 5, and Nslk follows it on the
  // listing and the edit screen.
  auto first = harness::run_session(dcarea_main,
                                    "-2\nd1\nn"
                                    "123456"
                                    "1\n0\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(contains(first.console, "\n 5     BUS6 355.0000      Slack Bus\n"));
  EXPECT_TRUE(contains(after(first.console, "Line power flow results"), "mismatch,   Nslk= 5 "));
  EXPECT_TRUE(contains(harness::read_text("dc_area.sss"), "  5   5  138.00 100000000.00\nBUS2 "));
}

TEST(DcProgram, TypedPositionsOutsideTheListsSkipTheAction) {
  harness::TempDir dir;
  harness::write_file("dc_area.sss", kAreaExample);
  // -1 with slack 9; -2 with c for record 21 and slack 0; 1 for a new case; -2 with
  // d for record 9; save.
  auto run = harness::run_session(dcarea_main,
                                  "-1\ny9\nn"
                                  "-2\nc21 5 5\ny0\nn"
                                  "123456"
                                  "1\n"
                                  "-2\nd9\nn"
                                  "123456"
                                  "2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      contains(harness::read_text("dc_area.sss"), kAreaExample.substr(kAreaExample.find("  6   6  138.00"))));
  // Both solutions used the example's slack and records.
  std::size_t n = occurrences(run.console, "Slack inj = 360.000 MW");
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(contains(run.trace, "not solved"));

  // dcflow's c: records 0 and 21 of 3 are skipped, record 2 is changed; the slack
  // injects what BUS2 and BUS3 leave, -(150 + 300).
  harness::write_file("dc_flow.sss", kFlowExample);
  auto flow = harness::run_session(dcflow_main,
                                   "-2\nc3\n0 7\n21 7\n2 150\nnn123"
                                   "2\n");
  EXPECT_EQ(flow.status, 0);
  EXPECT_TRUE(contains(harness::read_text("dc_flow.sss"),
                       "  1   3  138.00 100000000.00\nBUS1 -450.0000  0.0000\nBUS2 150.0000  0.0000\n"
                       "BUS3 300.0000  0.0000\n"));
}

TEST(DcProgram, UnsolvableCasesAreRefusedAndTheCaseIsKept) {
  const std::string header = "  2   0\n";
  const std::string l1 =
      "  1 LINE12    1    0.000  0.000    0.000  0.000  BUS1 BUS2  0.000  3.000  0.000   1 138.000 138.000\n";
  struct Case {
    std::string file, why;
  } cases[] = {
      {header + l1 +
           "  2 LINE23    2    0.000  0.000    0.000  0.000  BUS2 BUS3  0.000  0.000  0.000   1 138.000 "
           "138.000\n"
           "  1   3  138.00 100000000.00\nBUS1 -500.0000  0.0000\nBUS2 200.0000  0.0000\nBUS3 300.0000  "
           "0.0000\n",
       "line LINE23 (# 2) has X = 0, which has no DC admittance"},
      {header + l1 +
           "  2 LINE23    2    0.000  0.000    0.000  0.000  BUS2 BUS3  0.000  4.000  0.000   1 138.000 "
           "138.000\n"
           "  1   3  138.00 100000000.00\nBUS9 -500.0000  0.0000\nBUS2 200.0000  0.0000\nBUS3 300.0000  "
           "0.0000\n",
       "no bus bears the slack name BUS9"},
      {header + l1 +
           "  2 LINE34    2    0.000  0.000    0.000  0.000  BUS3 BUS4  0.000  4.000  0.000   1 138.000 "
           "138.000\n"
           "  1   3  138.00 100000000.00\nBUS1 -500.0000  0.0000\nBUS2 200.0000  0.0000\nBUS3 300.0000  "
           "0.0000\n",
       "bus BUS3 is not connected to the slack bus BUS1"},
  };
  for (const Case& k : cases) {
    harness::TempDir dir;
    harness::write_file("dc_flow.sss", k.file);
    // Solve (refused, a key), back at the edit screen: leave with 0, which saves.
    auto run = harness::run_session(dcflow_main,
                                    "-2\nnn"
                                    "x"
                                    "0\n");
    EXPECT_EQ(run.status, 0) << k.why;
    EXPECT_TRUE(contains(run.trace, "DC power flow not solved: " + k.why + "\n")) << run.trace;
    EXPECT_TRUE(contains(run.console, " DC power flow not solved:\n " + k.why + ".\n Hit any key")) << k.why;
    EXPECT_FALSE(contains(run.console, "Line power flow results")) << k.why;
    // The edit screen came back after the refusal, and the save kept the case.
    EXPECT_TRUE(contains(after(run.console, " DC power flow not solved"), "Power Flow Program")) << k.why;
    EXPECT_EQ(harness::read_text("dc_flow.sss"), k.file) << k.why;
    // Stopped at the key: the reason stands whole on its row of the screen.
    auto shown = harness::run_session(dcflow_main, "-2\nnn");
    EXPECT_TRUE(contains(shown.screen.text(), "\n " + k.why + ".\n Hit any key to return to the line list."))
        << shown.screen.text();
  }
}

TEST(DcProgram, OtherResultChoiceReadsTheNextMenuChoiceAndNewCaseRedraws) {
  harness::TempDir dir;
  // 5 waits for a menu choice over the result page; -2 solves again at once; then 1
  // draws the edit screen, where a new line 3 (BUS1-BUS3, X 4) is added; solve; save.
  auto run = harness::run_session(dcflow_main, kSolveFlow + "5\n" + kSolveFlow + "1\n" +
                                                   "3\n0 4 0\nLINE13 BUS1 BUS3\n" + kSolveFlow + "2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.console,
                       " Please R X Y parameters new line # 3 in p.u., then a return."
                       " Please enter line name, name of from bus, name of to bus, then a return."));
  EXPECT_FALSE(contains(run.console, "transformer"));
  std::string saved = harness::read_text("dc_flow.sss");
  // With LINE13 (X 4) the 500 MW split: 254.545 MW over LINE12, 245.455 MW over LINE13.
  EXPECT_TRUE(contains(saved, "  1 LINE12    1   -254.54"));
  EXPECT_TRUE(contains(saved, "  3 LINE13    3   -245.45"));
  EXPECT_TRUE(contains(saved, "  BUS1 BUS3  0.000  4.000  0.000   1 138.000 138.000\n"));
  // The three solutions were each followed by their pages.
  std::size_t n = occurrences(run.console, "Line power flow results");
  EXPECT_EQ(n, 3u);
}

TEST(DcProgram, DegreesAreTheRadiansTimes57Point3WithoutRoundingToFloat) {
  harness::TempDir dir;
  // X 11 and 3.7: BUS3 lies at 5 x 0.11 + 3 x 0.037 = 0.661 rad, 37.8753 degrees; a
  // product rounded to single precision shows 37.87531.
  auto run = harness::run_session(dcflow_main,
                                  "1\nc0 11 0\nLINE12 BUS1 BUS2\nn"
                                  "2\nc0 3.7 0\nLINE23 BUS2 BUS3\nn" +
                                      kSolveFlow + "2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.console, " Bus=BUS3   V=  1.0000 p.u.   angle = 37.87530 deg.   inj =  300.0 MW"));
  EXPECT_TRUE(
      contains(harness::read_text("dc_flow.sss"), " Bus BUS3 V=  1.0000 p.u., angle = 37.87530 deg.\n"));
}

TEST(DcProgram, AnEndAnswerThatIsNoNumberDoesNotAbort) {
  harness::TempDir dir;
  // "x" at the end prompt chooses nothing: the prompt again, then 2 saves with the results.
  auto run = harness::run_session(dcflow_main, kSolveFlow + "x\n2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.console,
                       "2 to save results in .sss: \n Enter 0 to abort, 1 for a new case, 2 to save "
                       "results in .sss: "));
  EXPECT_EQ(harness::read_text("dc_flow.sss"), kFlowSolved + kFlowResults);
}

TEST(DcProgram, FlowCountOutsideTheRecordsIsRefusedOnItsPromptRowAndAskedAgain) {
  struct Case {
    const char* answers;  // after c: the counts and the records
    const char* records;  // the saved injection records
    std::size_t refused;
  };
  const Case cases[] = {
      {"4\n1\n2 150\n", "BUS1 -450.0000  0.0000\nBUS2 150.0000  0.0000\nBUS3 300.0000  0.0000\n", 1},
      {"-1\n99\n0\n", "BUS1 -500.0000  0.0000\nBUS2 200.0000  0.0000\nBUS3 300.0000  0.0000\n", 2},
      {"3\n1 -1\n2 0\n3 1\n", "BUS1 -1.0000  0.0000\nBUS2  0.0000  0.0000\nBUS3  1.0000  0.0000\n", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answers);
    harness::TempDir dir;
    // The slack question after the records gets n, the new-bus question n; 2 saves.
    auto run = harness::run_session(dcflow_main, std::string("-2\nc") + k.answers + "nn1232\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(occurrences(run.console, "is not a number of busses from 0 to 3."), k.refused);
    EXPECT_EQ(occurrences(run.console, "Please type the number of busses to change, then return."),
              k.refused + 1);
    EXPECT_TRUE(contains(harness::read_text("dc_flow.sss"),
                         std::string("  1   3  138.00 100000000.00\n") + k.records));
  }
  // The refusal stands where the prompt stood, the prompt again on the row below.
  harness::TempDir dir;
  plat::CaptureScope cap("-2\nc4\n");
  EXPECT_THROW(dcflow_main(), plat::EndOfInput);
  const plat::Screen& s = cap.screen();
  int row = 0;
  for (int y = 1; y <= plat::Screen::rows; ++y)
    if (s.row(y) == " 4 is not a number of busses from 0 to 3.") row = y;
  ASSERT_GT(row, 0) << s.text();
  EXPECT_EQ(s.row(row + 1), " Please type the number of busses to change, then return.");
}

TEST(DcProgram, SaveWritesTheSlackPositionAsHeld) {
  // Two records bear the slack's name: the slack is the one at its position, and the
  // save keeps that position (the AC rule would write the last record of the name).
  struct Case {
    int (*program)();
    const char* file;
    std::string text;
    const char* script;
    const char* base;
  };
  const std::string flow_twice =
      kFlowExample.substr(0, kFlowExample.find("  1   3  138.00")) +
      "  1   4  138.00 100000000.00\nBUS1 -500.0000  0.0000\nBUS2 200.0000  0.0000\n"
      "BUS3 300.0000  0.0000\nbus1 0.0000  0.0000\n";
  std::string area_twice = kAreaExample;
  area_twice.replace(area_twice.find("  6   6  138.00"), 15, "  2   7  138.00");
  area_twice.replace(area_twice.find("BUS1 -240"), 4, "BUS2");
  area_twice += "BUS2 0.0000  0.0000\n";
  const Case cases[] = {
      {dcflow_main, "dc_flow.sss", flow_twice, "0\n", "  1   4  138.00 100000000.00\n"},
      {dcflow_main, "dc_flow.sss", flow_twice, "-2\nnn1232\n", "  1   4  138.00 100000000.00\n"},
      {dcarea_main, "dc_area.sss", area_twice, "0\n", "  2   7  138.00 100000000.00\n"},
      // The slack moved to record 3 at -1: that position is saved.
      {dcarea_main, "dc_area.sss", area_twice, "-1\ny3\nn0\n", "  3   7  138.00 100000000.00\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + k.script);
    harness::TempDir dir;
    harness::write_file(k.file, k.text);
    auto run = harness::run_session(k.program, k.script);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(harness::read_text(k.file), k.base)) << harness::read_text(k.file);
  }
}

TEST(DcProgram, SlackInjectsWhatTheOtherBusesLeaveAfterAnInjectionChange) {
  // The DC network is lossless, so the slack injects minus the sum of the others,
  // whatever its own record specified: dcflow with BUS3 at 250 MW, -(200 + 250) = -450;
  // dcarea with BUS3 at 100 MW, -(-240 - 20 + 100 - 20 - 120) = 300.
  struct Case {
    int (*main)();
    const char* file;
    std::string script;
    const char* page;          // the slack's page
    const char* line;          // a line of the slack's page
    const char* slack;         // the total after the pages
    const char* record;        // the saved slack record
    const char* results_line;  // the saved results section's slack line
  };
  const Case cases[] = {
      {dcflow_main, "dc_flow.sss", "-2\nc1\n3 250\nnn" + std::string("123") + "2\n",
       " Bus=BUS1   V=  1.0000 p.u.   angle = 0.00000 deg.   inj = -450.0 MW",
       " from BUS1     -450.0000      to BUS2   450.0000     MW", "Slack inj = -450.000 MW ",
       "\nBUS1 -450.0000  0.0000\n", "Slack bus inj = -450.0000 MW"},
      {dcarea_main, "dc_area.sss", "-2\nc3 100 0\nnn" + std::string("123456") + "2\n",
       " Bus=BUS6   V=  1.0000 p.u.   angle = 0.00000 deg.   inj =  300.0 MW", "", "Slack inj = 300.000 MW ",
       "\nBUS6 300.0000  0.0000\n", "Slack bus inj = 300.0000 MW"},
  };
  for (const Case& k : cases) {
    harness::TempDir dir;
    auto run = harness::run_session(k.main, k.script);
    EXPECT_EQ(run.status, 0) << k.file;
    EXPECT_TRUE(contains(run.console, k.page)) << k.file << run.console;
    EXPECT_TRUE(contains(run.console, k.line)) << k.file;
    EXPECT_TRUE(contains(run.console, k.slack)) << k.file;
    const std::string saved = harness::read_text(k.file);
    EXPECT_TRUE(contains(saved, k.record)) << saved;
    EXPECT_TRUE(contains(saved, k.results_line)) << saved;
    // The saved injections balance, and the slack's lines carry its injection.
    std::istringstream in(saved.substr(saved.find("100000000.00\n") + 13));
    double total = 0, slack_flows = 0;
    std::string name;
    double mw = 0, mvar = 0;
    for (int r = 0; r < (k.main == dcflow_main ? 3 : 6) && in >> name >> mw >> mvar; ++r) total += mw;
    EXPECT_NEAR(total, 0.0, 1e-3) << k.file;
    const char* slack_bus = k.main == dcflow_main ? "BUS1" : "BUS6";
    const int slack_no = k.main == dcflow_main ? 1 : 6;
    for (std::size_t p = saved.find(" line "); p != std::string::npos; p = saved.find(" line ", p + 1)) {
      int from = 0, to = 0;
      double pu = 0, q = 0;
      char bus[16] = {};
      if (std::sscanf(saved.c_str() + p, " line %15s from =%d to %d p.u. Pin,Qin = %lf %lf", bus, &from, &to,
                      &pu, &q) == 5 &&
          from == slack_no)
        slack_flows += pu * 100;
    }
    EXPECT_NEAR(slack_flows, k.main == dcflow_main ? -450.0 : 300.0, 1e-3) << slack_bus;
  }
}
