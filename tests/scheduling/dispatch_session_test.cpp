/*
 * Plays scripted sessions of the two dispatch programs and checks the exit status, trace, screen
 * and saved econ.sss. The programs work in the current folder, so a temporary folder is set up
 * before each run; without a case file they create the base case, and run_on_base_file puts one
 * there first. Scripts mix single-key answers, which take no line end, with typed numbers, which
 * do, so one key too many or too few shifts the answers after it. The last test repeats a short
 * session through the real executables.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/session.h"

int econ_main();
int econnewton_main();

namespace {

// Kept with CR LF line ends because it is compared with raw file contents; expectations with plain
// line ends go with read_text instead.
const char* const base_file =
    "  2   108.125\r\n"
    "   50.000  100.000\r\n"
    "    0.000    0.000\r\n"
    "    0.000    0.000\r\n"
    "    8.644    7.552\r\n"
    "   0.10707   0.01416\r\n"
    "        0        0\r\n"
    "        0        0\r\n"
    "        0        0\r\n"
    "  150.000  170.000\r\n"
    "  350.000  400.000\r\n"
    " 0.000103600 0.001649900\r\n"
    " -0.001545100 0.000056700\r\n";

// The twelve case rows of a saved file, without the appended results.
std::string case_rows(const std::string& saved) {
  // A file without results has no such marker; find then gives npos and the whole text is
  // returned, so the helper also serves unsaved cases.
  return saved.substr(0, saved.find("Cost = $"));
}

// The name labels failures and also selects the executable in the last test, so it must match the
// program behind the pointer.
struct Program {
  const char* name;
  int (*main)();
};
const Program programs[] = {{"econ", econ_main}, {"econnewton", econnewton_main}};

// A session on the base case file, in the current (temporary) folder.
plat::CapturedRun run_on_base_file(int (*program_main)(), const std::string& script) {
  harness::write_file("econ.sss", base_file);
  return harness::run_session(program_main, script);
}

}  // namespace

TEST(DispatchSession, FirstRunWritesBaseCaseSolvesAndShowsTheTable) {
  // Entries must stand in the same order as programs[], since both are indexed by p. Unit 2 at 100
  // MW costs 7.552 * 100 + 0.01416 * 100 * 100 = 896.80, and with 77.43 for unit 1 the total is
  // 974.23. In the second table the outputs add up to 108.793 MW; less the 0.667 MW of losses,
  // that meets the 108.125 MW demand within rounding.
  struct Expected {
    const char* head;
    const char* unit1;
    const char* unit2;
    const char* total;
  } const expected[] = {
      {"   Unit #       Ofset   Incr Cost   Quad    DplDpn     Disp Power      Cost",
       "  0<# 1< 50     0.000     8.644   0.10707   0.012150      8.137    $    77.43",
       "  0<# 2<100     0.000     7.552   0.01416   0.012181    100.000    $   896.80",
       "Total Cost = $    974.23    Lambda =   10.514 $/MWh"},
      {"   Unit #      Ofset   Incr Cost  Quad      DplDpn     Disp Power      Cost",
       "  0<# 1< 50    0.000     8.644   0.10707   0.012282       8.665    $    82.23",
       "  0<# 2<100    0.000     7.552   0.01416   0.012263     100.128    $   898.82",
       "Total Cost = $    981.05    Lambda =   10.629 $/MWh   PsubL= 0.66714 MW"},
  };
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(programs[p].name);
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(programs[p].main, "NN");  // no new case, no save
    EXPECT_EQ(r.status, 0);
    // The created file must already equal the base case byte for byte; declining the save means no
    // result lines are added.
    EXPECT_EQ(harness::read_file("econ.sss"), base_file);
    EXPECT_TRUE(
        r.trace.starts_with("Created econ.sss from base case.\n"
                            "from econ.sss NUNITS =  2 Powdis =  108.125\n"
                            "Bmatrix\n"
                            " 0.000103600 0.001649900\n"
                            " -0.001545100 0.000056700\n"
                            "Data read from old file econ.sss\n"))
        << r.trace.substr(0, 300);
    EXPECT_NE(r.trace.find("Convergence in economic dispatch. iter ="), std::string::npos);
    EXPECT_EQ(r.screen.row(2), "   Economic Dispatch of  108.125 MW of power with  2 Generating Units");
    EXPECT_EQ(r.screen.row(4),
              "-----------------------------------------------------------------------------");
    EXPECT_EQ(r.screen.row(6), expected[p].head);
    EXPECT_EQ(r.screen.row(7), expected[p].unit1);
    EXPECT_EQ(r.screen.row(8), expected[p].unit2);
    EXPECT_EQ(r.screen.row(10),
              " ------------------------------------------------------------------------------");
    EXPECT_EQ(r.screen.row(11), expected[p].total);
    EXPECT_EQ(r.screen.row(13), "Do you want to run a new case ? Enter Y for yes, N for no.");
    EXPECT_EQ(r.screen.row(15), "Do you want to save this case ? Enter Y for yes, N for no.");
    EXPECT_EQ(r.screen.at(1, 7).bg, 1);
    EXPECT_EQ(r.screen.at(1, 7).fg, 14);
  }
}

TEST(DispatchSession, EditedCaseIsSolvedAgainAndSavedWithItsResults) {
  // New power, unit 2's Quadt set to 0, one loss coefficient changed, a column of 0
  // skipped, then a row index above NUNITS leaves the loop; then save.
  const std::string script =
      "Y"
      "Y120\n"
      "Y2\nNNY0\n"
      "Y1 2 0.001\n2 0 5\n3 1 1\n"
      "NY";
  for (const Program& prog : programs) {
    SCOPED_TRACE(prog.name);
    harness::TempDir dir;
    plat::CapturedRun r = run_on_base_file(prog.main, script);
    EXPECT_EQ(r.status, 0);
    const std::string saved = harness::read_text("econ.sss");
    // Three values differ from the base case: the power, the second Quadt and the first row's
    // second loss coefficient. The typed Quadt of 0 appears as 0.00010 because zero curvature is
    // replaced, and the 5 entered for column 0 leaves no trace.
    EXPECT_EQ(case_rows(saved),
              "  2   120.000\n"
              "   50.000  100.000\n"
              "    0.000    0.000\n"
              "    0.000    0.000\n"
              "    8.644    7.552\n"
              "   0.10707   0.00010\n"
              "        0        0\n"
              "        0        0\n"
              "        0        0\n"
              "  150.000  170.000\n"
              "  350.000  400.000\n"
              " 0.000103600 0.001000000\n"
              " -0.001545100 0.000056700\n");
    // The cost and Lambda figures before this text are left out, so one expectation serves both
    // programs.
    EXPECT_NE(saved.find(" for  120.000 MW\nGenerator dispatch powers are:\n"), std::string::npos) << saved;
    // The second table is of the edited case; the screen ends white on black, cleared.
    EXPECT_NE(r.console.find("Economic Dispatch of  120.000 MW"), std::string::npos);
    EXPECT_NE(r.console.find("B1,2  = 0.001000000 \nB2,1  = -0.001545100 B2,2"), std::string::npos);
    EXPECT_EQ(r.screen.text(), "");
    EXPECT_EQ(r.screen.bg(), 0);
    EXPECT_EQ(r.screen.fg(), 15);
  }
}

TEST(DispatchSession, LossCoefficientLoopEndsOnAnyRowOrColumnOutsideTheCase) {
  // With two units, row 0, row 3, row -1 and column 3 each end the loop, as does text that is not
  // a number. The 9 and 1 typed with them must not reach the matrix. Column 0 behaves differently:
  // it is skipped and the loop goes on, as the edited-case script relies on.
  for (const char* exit_entry : {"0 0 9\n", "3 1 1\n", "-1 1 1\n", "1 3 1\n", "x\n"}) {
    SCOPED_TRACE(exit_entry);
    harness::TempDir dir;
    // No new power, edit without a unit (-1), see the coefficients, exit, then save.
    plat::CapturedRun r = run_on_base_file(econ_main, std::string("YNY-1\nY") + exit_entry + "NY");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(case_rows(harness::read_file("econ.sss")), base_file);
  }
}

// The largest float is about 3.4e38, so 1e39 would turn into infinity and spoil both the solution
// and the saved file.
TEST(DispatchSession, TypedNumberBeyondTheFloatRangeKeepsTheOldValue) {
  // Power, unit 1's Ofset and B11 typed as 1e39; then save and start again.
  const std::string script = "YY1e39\nY1\nY1e39\nNNY1 1 1e39\n0 0 0\nNY";
  for (const Program& prog : programs) {
    SCOPED_TRACE(prog.name);
    harness::TempDir dir;
    plat::CapturedRun r = run_on_base_file(prog.main, script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(case_rows(harness::read_file("econ.sss")), base_file);
    // A second session on the saved file proves that it can still be read and solved, which the
    // comparison of rows alone would not show.
    plat::CapturedRun again = harness::run_session(prog.main, "NN");
    EXPECT_EQ(again.status, 0) << again.trace.substr(0, 200);
  }
}

TEST(DispatchSession, UnitNumberOutsideTheCaseSkipsTheUnitChange) {
  // The case has two units, so 0 and 3 lie just outside it, and 10 is also past the nine units a
  // case can hold. None of them may be used as an index.
  for (const char* unit : {"0\n", "3\n", "10\n", "99\n", "-4\n"}) {
    SCOPED_TRACE(unit);
    harness::TempDir dir;
    // Straight on to the loss-coefficient question: N, then no new case, save.
    plat::CapturedRun r = run_on_base_file(econnewton_main, std::string("YNY") + unit + "NNY");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.find("Change the Ofset?"), std::string::npos);
    EXPECT_EQ(case_rows(harness::read_file("econ.sss")), base_file);
  }
}

TEST(DispatchSession, NoConvergenceShowsTheFailureScreenAndKeepsTheFile) {
  // The first file drops the original 15-character header line and asks for 151 MW from units that
  // give 50 + 100 = 150. The second makes 2 * -0.41015625 + 2 * 52.5 * 0.0078125 = -0.8203125 +
  // 0.8203125, which is exactly zero because these fractions have exact binary forms.
  struct Case {
    const Program& prog;
    std::string file;
    const char* why;
  } const cases[] = {
      // More power than both units can give.
      {programs[0], "2 151 " + std::string(base_file).substr(15), "Powdis above the sum of Phigh"},
      // 2 Quadt + 2 lamb B11 is exactly zero at the start lamb of 52.5.
      {programs[1], "1 50  100  0  0  8  -0.41015625  0 0 0  0 0  0.0078125\n", "zero pivot"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    harness::TempDir dir;
    harness::write_file("econ.sss", k.file);
    // The single k answers the prompt on the failure screen; no question about a new case or
    // saving follows.
    plat::CapturedRun r = harness::run_session(k.prog.main, "k");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.trace.ends_with("No convergence in economic dispatch\n"))
        << r.trace.substr(r.trace.size() - 200);
    EXPECT_EQ(r.console.find("Economic Dispatch of"), std::string::npos);
    EXPECT_EQ(r.screen.text(),
              "\n NO CONVERGENCE IN ECONOMIC DISPATCH ITERATIONS.\n\n Enter anything on keyboard to return.");
    EXPECT_EQ(r.screen.at(1, 1).bg, 1);
    EXPECT_EQ(harness::read_file("econ.sss"), k.file);
  }
}

TEST(DispatchSession, TooManyUnitsIsRefusedWithOneLine) {
  harness::TempDir dir;
  const std::string file = " 12  500.000\r\n";
  harness::write_file("econ.sss", file);
  plat::CapturedRun r = harness::run_session(econ_main, "NN");
  EXPECT_EQ(r.status, 1);
  // The whole trace is compared, so the refusal must be its only line. The file holds just the
  // header, which shows that the count is refused before the missing unit rows matter.
  EXPECT_EQ(r.trace, "econ.sss: row 1: NUNITS (units, 1 to 9): 12 outside 1..9\n");
  EXPECT_EQ(harness::read_file("econ.sss"), file);
}

// After the new power, a single N declines the unit changes and the loss-coefficient question with
// them; the next N and Y answer the questions about a new case and saving.
TEST(DispatchSession, RealExecutablesRunFirstCaseThenANewPowerAndSave) {
  for (const Program& prog : programs) {
    SCOPED_TRACE(prog.name);
    harness::TempDir dir;
    // Table, new case with 120 MW and no unit change, table, no new case, save.
    harness::ProcessResult r = harness::run_program(prog.name, "YY120\nNNY", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Created econ.sss from base case.\n")) << r.out.substr(0, 200);
    EXPECT_NE(r.err.find("Economic Dispatch of  108.125 MW"), std::string::npos);
    EXPECT_NE(r.err.find("Economic Dispatch of  120.000 MW"), std::string::npos);
    const std::string saved = harness::read_file("econ.sss");
    EXPECT_TRUE(saved.starts_with("  2   120.000\r\n   50.000  100.000\r\n")) << saved;
    EXPECT_NE(saved.find(" for  120.000 MW\r\nGenerator dispatch powers are:\r\n"), std::string::npos)
        << saved;
  }
}
