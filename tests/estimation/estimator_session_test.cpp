// Whole sessions of stateest and lineest: in-process with a script of keys and answers,
// and once per program through the real executable on a pipe.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "estimation/estdriver.h"
#include "estimation/estimator_program.h"
#include "loadflow/case_file.h"
#include "platform/console.h"
#include "tests/estimation/snapshot_texts.h"
#include "tests/harness/session.h"

int stateest_main();
int lineest_main();

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Keys for the viewer: its first key and one per screen line; spare ones are blank
// lines that the end choice's number skips.
const std::string kView = std::string(120, '\n');
// Setup answered no to every question (stateest asks six, lineest five).
const std::string kSetupNo = "nnnnnn";
const std::string kSetupNoLineest = "nnnnn";

}  // namespace

TEST(EstimatorSession, RunAndSaveReadsBackAsANetworkCase) {
  struct Program {
    int (*main)();
    const char* name;
  } programs[] = {{stateest_main, "stateest"}, {lineest_main, "lineest"}};
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    const auto main = p.main;
    harness::TempDir dir;
    const plat::CapturedRun r = harness::run_session(main, "0\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(
        has(r.trace, "The data file is :      p_flow.sss \nState Estimation for snapshot in p_flow.sss\n"));
    EXPECT_TRUE(has(r.trace, "MAX_B =  21 MAX_L =  52 MAX_MEAS = 501\n"));
    EXPECT_TRUE(has(r.trace, "S.E. CONVERGED  \n"));
    EXPECT_TRUE(has(r.console, " Reference Bus =  5 \r\n") || has(r.console, " Reference Bus =  5 \n"));
    const std::string saved = harness::read_text("stat_est.sss");
    EXPECT_TRUE(has(saved, "\n  5   6  138.00 100000000.00\n"));
    EXPECT_TRUE(has(saved, "\n     TA138 171.1000 -57.3100\n"));
    EXPECT_TRUE(has(saved, "\nThe best estimates are printed below: BSMW =  100.000\n"));
    EXPECT_TRUE(has(saved, " MAR138 V= 142.7000 kV, angle = 0.00000 deg Pin= "));
    EXPECT_EQ(harness::read_text("pwr_sys.est").back(), '\n');

    // pflow reads it as its case: the same network, the estimated voltages at the ends.
    auto c = std::make_unique<loadflow::NetworkCase>();
    plat::CaptureScope quiet;
    loadflow::readcase(*c, saved, loadflow::CaseForm{});
    EXPECT_EQ(c->Liin, 7);
    EXPECT_EQ(c->Nslk, 5);
    EXPECT_EQ(c->INJNAME[c->Nslk].str(), "MAR138");
    EXPECT_FLOAT_EQ(c->R100[1], 1.39f);
    EXPECT_FLOAT_EQ(c->Y100[3], 7.12f);
    EXPECT_EQ(c->LINTYPE[3], 1);
    EXPECT_NEAR(c->Vfrom[3], 142.7f, 1e-3f);  // the reference keeps its measured voltage
  }
}

TEST(EstimatorSession, SavedEstimateKeepsRegulatedBusMarkers) {
  harness::TempDir dir;
  std::string text = texts::example_text();
  const std::string from = "  5  Tl13838    5 ";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "  5  Tl13838   98 ");
  harness::write_file("p_flow.sss", text);
  ASSERT_EQ(harness::run_session(stateest_main, "0\n").status, 0);
  const std::string saved = harness::read_text("stat_est.sss");
  EXPECT_TRUE(has(saved, "\n  5 Tl13838   98   43.200 -15.600 "));
  EXPECT_TRUE(has(saved, "\n  6 TL13835A    6   92.800 "));
}

TEST(EstimatorSession, LineestSaysItModelsTransformersAsLines) {
  harness::TempDir dir;
  harness::write_file("p_flow.sss", texts::case_text({"1 T1 1 10 2 -10 -1.5 A B 0.5 10 1.05 2 138 139",
                                                      "2 L2 2 5 1 -5 -1 B C 1 4 2 1 139 138"},
                                                     "1 2 138 1e8", {"A 10 2", "C -5 -1"}, 1));
  const std::string note = "lineest models the 1 transformer records as lines (no tap)";
  EXPECT_TRUE(has(harness::run_session(lineest_main, "9\n").screen.text(), note));
  EXPECT_FALSE(has(harness::run_session(stateest_main, "9\n").console, note));
}

TEST(EstimatorSession, MenuChoicesAndLineEdits) {
  harness::TempDir dir;
  // Line 3 deleted, then Liin + 1 ends at once without a save.
  plat::CapturedRun r = harness::run_session(stateest_main, "3\nd \n8\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(harness::exists("stat_est.sss"));
  EXPECT_TRUE(
      has(r.screen.text(), " 3 TL13830     0.00    0.00    0.00   0.00             MAR138     TB138"));

  // -7 acts as -2: the setup's questions, a run and the viewer; 2 saves.
  r = harness::run_session(stateest_main, "-7\n" + kSetupNo + kView + "2\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.console, " Only  6 busses have injections measured (MW, MVAR):"));
  EXPECT_TRUE(has(r.console, "The standard deviation threshold for bad data detection is  = 0.1000"));
  EXPECT_TRUE(has(r.console, "Each keyboard enter reads a line of PWR_SYS.EST. The results:"));
  EXPECT_TRUE(has(r.console, "************************* BUS SUMMARY"));
  EXPECT_TRUE(harness::exists("stat_est.sss"));

  // A deleted line's four flows leave the run; typed in again with c they count again.
  auto measurements = [](const std::string& script) {
    harness::run_session(stateest_main, script);
    const std::string report = harness::read_text("pwr_sys.est");
    return report.substr(0, report.find('\n'));
  };
  const std::string all = measurements("0\n");
  EXPECT_EQ(all, " Number of measurements =  54");
  EXPECT_EQ(measurements("3\nd 0\n"), " Number of measurements =  50");
  EXPECT_EQ(measurements("3\nd 3\nc29.7 -10.1\n-27.35 8.02\n0\n"), all);
}

TEST(EstimatorSession, TypedValuesAtTheFloatEdgesNeverShowOrSaveANonNumber) {
  struct Case {
    std::string script;
    std::string shown, traced, saved;
  } cases[] = {
      // 1e33 MW on line 1 is beyond a float in W: refused, the old flows stay.
      {"1\nc1e33 5\nk1 1\n0\n", " A flow beyond 3.4e+32 MW: the flows at LNLTAP stay. Hit any key.",
       " SOL. CONVERGED IN ", "    0.000  0.000    1.000  1.000  LNLTAP LNL138 "},
      // 3e32 MW is held, but the state it drives overflows the line model: no estimate,
      // which the save says; the records keep their voltage readings, and no estimates
      // follow them.
      {"1\nc3e32 5\n1 1\n0\nk",
       "No estimate came out of the run: stat_est.sss is saved without estimates.\nHit any key",
       "The measurement functions are not finite at this state: no estimate\n NO CONV S.E. \n",
       " 1.390  4.159  2.132   1 140.000 141.900\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 20));
    harness::TempDir dir;
    const plat::CapturedRun r = harness::run_session(stateest_main, c.script);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(has(r.console, c.shown));
    EXPECT_TRUE(has(r.trace, c.traced));
    const std::string saved = harness::read_text("stat_est.sss");
    EXPECT_TRUE(has(saved, c.saved)) << saved;
    EXPECT_EQ(has(saved, "The best estimates"), has(r.trace, " SOL. CONVERGED IN "));
    for (const std::string& text : {r.console, r.trace, saved, harness::read_text("pwr_sys.est")})
      EXPECT_FALSE(std::regex_search(text, std::regex("\\b(nan|inf)\\b"))) << text;
  }
}

TEST(EstimatorSession, SetupChoicesHoldForLaterRunsButTheThresholdDoesNot) {
  harness::TempDir dir;
  // First setup: bases 50 MW and 138 kV, threshold 5; a number other than 0, 1, 2 after
  // the viewer reads the next choice at once: a second setup.
  const plat::CapturedRun r = harness::run_session(
      stateest_main, "-2\nnny50 138\nny5\nn" + kView + "9\n-2\n" + kSetupNo + kView + "0\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::size_t second = r.console.rfind(" Sbase =");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(r.console.substr(second, 40), " Sbase =        50 MW, Vbase =     138kV");
  EXPECT_TRUE(has(r.console.substr(second), "detection is  = 0.1000"));
  EXPECT_FALSE(harness::exists("stat_est.sss"));

  // What each setup answer removes from the 54 measurements of the example.
  struct Case {
    std::string answers;
    int measurements;
  } cases[] = {
      {"nnnnnn", 54},
      {"nynnnn", 38},  // every injection
      {"nnnynn", 40},  // every line-end voltage
  };
  for (const Case& c : cases) {
    harness::run_session(stateest_main, "-2\n" + c.answers + kView + "0\n");
    EXPECT_TRUE(has(harness::read_text("pwr_sys.est"),
                    plat::format(" Number of measurements = %3d\n", c.measurements)))
        << c.answers;
  }
}

TEST(EstimatorSession, TypedSlackBusAndBases) {
  struct Case {
    int (*main)();
    std::string setup;  // up to the bases question
    std::string shown;
    std::string busname_dat_last;
  } cases[] = {
      {stateest_main, "y9\nnyx\n", " Bus 9 is not in the list 1..6: the slack bus stays MAR138.", "MAR138"},
      {stateest_main, "y2\nny0 138\nk", " Sbase: must be at least 0.01 VA: the bases stay. Hit any key.",
       "LNL138"},
      {lineest_main, "y2\nnn", "", "LNL138"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    harness::TempDir dir;
    const bool state = c.main == stateest_main;
    const std::string rest = state ? "nnn" : "nn";
    const plat::CapturedRun r = harness::run_session(c.main, "-2\n" + c.setup + rest + kView + "2\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(has(r.console, c.shown)) << r.console;
    const std::string names = harness::read_text("busname.dat");
    EXPECT_EQ(names.substr(names.size() - 21), plat::format("   6 %15s\n", c.busname_dat_last.c_str()));
    // The saved case names the new reference by its injection record, and every record
    // keeps its own bus's values.
    const std::string saved = harness::read_text("stat_est.sss");
    EXPECT_TRUE(has(saved, c.busname_dat_last == "LNL138" ? "\n  2   6  138.00 100000000.00\n"
                                                          : "\n  5   6  138.00 100000000.00\n"));
    EXPECT_TRUE(has(saved, "\n    MAR138 -7.6000  5.7000\n"));
    EXPECT_TRUE(has(saved, "\n    LNL138 -37.3000  0.1000\n"));
    EXPECT_TRUE(has(saved, plat::format(" %s V= ", c.busname_dat_last.c_str())));
  }
}

TEST(EstimatorSession, ABusWithoutAVoltageReadingIsNoSlackBus) {
  // Bus B is named first by a 0 kV end: its voltage cannot be the reference.
  for (int (*main)() : {stateest_main, lineest_main}) {
    harness::TempDir dir;
    harness::write_file("p_flow.sss", texts::case_text({"1 L1 1 10 2 -10 -1.5 A B 0.5 10 1 1 138 0",
                                                        "2 L2 2 5 1 -5 -1 B C 1 4 2 1 139 138"},
                                                       "2 2 138 1e8", {"A 10 2", "C -5 -1"}));
    const std::string rest = main == stateest_main ? "nnnnn" : "nnnn";
    const plat::CapturedRun r = harness::run_session(main, "-2\ny2\n" + rest + kView + "2\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(has(r.console, " Bus 2 has no voltage reading: the slack bus stays C.")) << r.console;
    EXPECT_TRUE(has(r.trace, " Last bus read in voltage = 1.00000 \n"));
    EXPECT_TRUE(harness::read_text("busname.dat").ends_with("   3               C\n"));
  }
}

TEST(Setweights, PagesOfTen) {
  struct Case {
    int NM;
    std::string keys;
    std::vector<std::string> headings;
    int changed;  // W[changed] typed as 7
  } cases[] = {
      {23,
       "nknky1\n2\n7\nn",
       {"Measurements  1 to 10 are as follows:", "Measurements 11 to 20 are as follows:",
        "The last  3 measurements are as follows:", "Please enter  3 weights, each followed by enter : "},
       23},
      {20,
       "y1\n1\n1\n1\n1\n1\n1\n1\n1\n7\nknkn",
       {"Measurements  1 to 10 are as follows:", "Please type 10 weights, each followed by the enter key : ",
        "Measurements 11 to 20 are as follows:"},
       10},
  };
  for (const Case& c : cases) {
    auto m = std::make_unique<estimation::MeasurementTable>();
    for (int k = 1; k <= c.NM; ++k) {
      m->W[k] = 1.0f;
      m->MB[k] = m->ME[k] = 1;
      m->MT[k] = 1;
    }
    plat::CaptureScope cap(c.keys);
    estimation::setweights(*m, c.NM);
    for (const std::string& h : c.headings) EXPECT_TRUE(has(cap.console(), h)) << c.NM << ": " << h;
    EXPECT_EQ(has(cap.console(), "The last "), c.NM % 10 != 0);
    // A heading that takes the row of "Hit enter to see the next measurements." clears it.
    int headings = 0;
    for (int y = 1; y <= plat::Screen::rows; ++y) {
      const std::string row = cap.screen().row(y);
      if (!has(row, "are as follows:")) continue;
      ++headings;
      EXPECT_TRUE(row.ends_with("are as follows:")) << row;
    }
    EXPECT_GT(headings, 0) << cap.screen().text();
    EXPECT_EQ(m->W[c.changed], 7.0f);
    EXPECT_EQ(m->W[c.changed - 1], c.NM == 23 ? 2.0f : 1.0f);
  }
}

TEST(PageReport, PiecesOfAHundredAndTheDollarEnd) {
  const std::string long_line(150, 'x');
  plat::CaptureScope cap("kabcz");
  estimation::page_report("one\n" + long_line + "\n$\nnever shown\n");
  // Keys: the first, then one each for "one", the two pieces of the long line and the
  // line feed that ends it; "$" stops without a wait.
  EXPECT_TRUE(has(cap.console(), "one\n" + std::string(100, 'x') + std::string(50, 'x') + "\n$"));
  EXPECT_FALSE(has(cap.console(), "never"));
  EXPECT_EQ(plat::getch(), 'z');
}

TEST(EstimatorProgram, RealExecutablesRunSaveAndRefuseADamagedSnapshot) {
  for (const char* program : {"stateest", "lineest"}) {
    SCOPED_TRACE(program);
    harness::TempDir dir;
    harness::ProcessResult r = harness::run_program(program, "-1\nk" + kView + "2\n", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "S.E. CONVERGED  \n"));
    EXPECT_TRUE(has(r.err, "Standard deviation for bad data test =  0.1000"));
    EXPECT_TRUE(has(harness::read_text("stat_est.sss"), "The best estimates are printed below"));

    harness::TempDir damaged;
    harness::write_file("p_flow.sss",
                        "  1   0\n  1 L1  1  1 1 -1 -1 A B 0 0 1 1 138 138\n  1 1 138 1e8\nA 1 1\n");
    r = harness::run_program(program, "0\n", damaged.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "p_flow.sss: line record 1: R, X: no series impedance to estimate with"));
    EXPECT_FALSE(harness::exists("busname.dat"));
    EXPECT_FALSE(harness::exists("pwr_sys.est"));
  }
}

int pflow_main();
int snapedit_main();

// pflow solves and saves the example, stateest estimates it; snapedit's noise moves the
// estimate, which still converges.
TEST(EstimatorSession, PflowSnapshotThenNoiseFromSnapedit) {
  harness::TempDir dir;
  ASSERT_EQ(harness::run_session(pflow_main, "-2\nnnkkkkkk2\n").status, 0);
  auto solved = std::make_unique<loadflow::NetworkCase>();
  {
    plat::CaptureScope quiet;
    loadflow::readcase(*solved, harness::read_text("p_flow.sss"), loadflow::CaseForm{});
  }
  auto estimated_kV = [] {
    auto c = std::make_unique<loadflow::NetworkCase>();
    plat::CaptureScope quiet;
    loadflow::readcase(*c, harness::read_text("stat_est.sss"), loadflow::CaseForm{});
    return c;
  };
  plat::CapturedRun r = harness::run_session(stateest_main, "0\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.trace, "S.E. CONVERGED  \n"));
  auto clean = estimated_kV();
  for (int i = 1; i <= 7; ++i) {
    EXPECT_NEAR(clean->Vfrom[i], solved->Vfrom[i], 2e-3) << i;  // the file's 3 decimals of kV
    EXPECT_NEAR(clean->Vto[i], solved->Vto[i], 2e-3) << i;
  }

  ASSERT_EQ(harness::run_session(snapedit_main, "-3\ny\n.06\nn\nkkkkkk2\n").status, 0);
  r = harness::run_session(stateest_main, "0\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.trace, " SOL. CONVERGED IN "));
  auto noisy = estimated_kV();
  double moved = 0;
  for (int i = 1; i <= 7; ++i) moved = std::max(moved, std::abs(double(noisy->Vfrom[i]) - clean->Vfrom[i]));
  EXPECT_GT(moved, 1e-3);
  EXPECT_LT(moved, 0.03 * 142.7);  // within the widest factor of one reading
}

TEST(EstimatorSession, ARefusedAnswerTakesItsPromptRowWithItsReasonAndChangesNothing) {
  struct Case {
    int (*main)();
    std::string script;  // up to the key that the refusal waits for
    const char* prompt;  // the prompt the reason replaces
    const char* reason;  // the prompt's row, as the key waits
    std::string rest;    // after that key, to the save
    const char* saved;   // what stat_est.sss keeps
  };
  const std::string example_base = "\n  5   6  138.00 100000000.00\n";
  const std::string line3 = "\n  3 TL13830    3   29.700 -10.100   -27.000  8.000  MAR138 TB138 ";
  const Case cases[] = {
      {stateest_main, "3\ncabc\n", "Enter MW, MVAR from bus MAR138",
       " Not two numbers: the flows at MAR138 stay. Hit any key.", "k-27 8\n0\n", line3.c_str()},
      {stateest_main, "3\nc1e39 5\n", "Enter MW, MVAR from bus MAR138",
       " A flow beyond 3.4e+32 MW: the flows at MAR138 stay. Hit any key.", "k-27 8\n0\n", line3.c_str()},
      {stateest_main, "-2\nnny1e-20 138\n", "Input new Sbase",
       " Sbase: must be at least 0.01 VA: the bases stay. Hit any key.", "knnn" + kView + "2\n",
       example_base.c_str()},
      {stateest_main, "-2\nnny3e38 138\n", "Input new Sbase",
       " Sbase: 3e+38 MW is beyond a float in VA: the bases stay. Hit any key.", "knnn" + kView + "2\n",
       example_base.c_str()},
      {stateest_main, "-2\nnny100 0.001\n", "Input new Sbase",
       " Vnominal: must be at least 0.01 kV: the bases stay. Hit any key.", "knnn" + kView + "2\n",
       example_base.c_str()},
      // 0.01 VA is taken as a base, but not with a flow of 1e31 MW on it.
      {stateest_main, "1\nc1e31 5\n1 1\n-2\nnny1e-8 138\n", "Input new Sbase",
       " On that Sbase a flow is beyond a float in p.u.: the bases stay. Hit any key.",
       "knnn" + kView + "2\nk", example_base.c_str()},
      // 3.3e38 kV holds in a float, but not the readings of 1.03 p.u. on it, nor a
      // base every reader takes back.
      {stateest_main, "-2\nnny100 3.3e38\n", "Input new Sbase",
       " Vnominal: must be at most 1e30 kV: the bases stay. Hit any key.", "knnn" + kView + "2\n",
       example_base.c_str()},
      {lineest_main, "-2\nnnyx 138\n", "Input new Sbase", " Not two numbers: the bases stay. Hit any key.",
       "knn" + kView + "2\n", example_base.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    harness::TempDir dir;
    // Ended by the input at the key: the screen as the refusal leaves it.
    const plat::CapturedRun stopped = harness::run_session(c.main, c.script);
    EXPECT_EQ(stopped.status, 1);
    const plat::Screen& screen = stopped.screen;
    EXPECT_EQ(screen.row(screen.cursor_y()), c.reason) << screen.text();
    EXPECT_FALSE(has(screen.text(), c.prompt)) << screen.text();

    const plat::CapturedRun r = harness::run_session(c.main, c.script + c.rest);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(has(harness::read_text("stat_est.sss"), c.saved)) << harness::read_text("stat_est.sss");
  }
}

TEST(Setweights, AWeightThatDoesNotParseIsAskedForAgain) {
  auto m = std::make_unique<estimation::MeasurementTable>();
  for (int k = 1; k <= 3; ++k) m->W[k] = 1.0f;
  plat::CaptureScope cap("y5\nabc\n6\n7\nnz");
  estimation::setweights(*m, 3);
  EXPECT_TRUE(has(cap.console(), " Weight 2 must be a number; type it again: "));
  EXPECT_EQ(m->W[1], 5.0f);
  EXPECT_EQ(m->W[2], 6.0f);
  EXPECT_EQ(m->W[3], 7.0f);
  EXPECT_EQ(plat::getch(), 'z');  // the review question took its key, in step
}

namespace {

// The example with a condenser SC (0 MW, 10 MVAR) on a line of no resistance from
// LNLTAP, which injects nothing: solved, the line carries 0 MW, which the snapshot reads
// as not measured, so no real-power measurement reaches SC's angle.
std::string example_with_condenser() {
  std::string t = texts::example_text();
  t.replace(0, t.find('\n'), "  8   0");
  const std::size_t base = t.find("\n  5   6 ");
  t.insert(
      base,
      "\n  8 LSC    8    0.000  0.000    0.000  0.000  LNLTAP SC  0.000  5.000  0.000   1 142.200 142.200");
  t.replace(t.find("\n  5   6 "), 9, "\n  5   7 ");
  return t + "SC  0.0000  10.0000\n";
}

}  // namespace

TEST(EstimatorSession, UndeterminedStatesAreSavedInWordsThatEveryReaderPassesOver) {
  struct Case {
    const char* name;
    std::string snapshot;  // the case pflow solves and saves: the snapshot
    std::string pflow, estimation;
    std::vector<std::string> saved;  // lines of stat_est.sss
  };
  const Case cases[] = {
      {"lone angle",
       example_with_condenser(),
       "-2\nnnkkkkkkk2\n",
       "0\n",
       {" 8 line LSC from = 1 to  7 MW,MVAR Pin,Qin = undetermined\n",
        " 8 line LSC from = 1 to  7 p.u. Pin,Qin = undetermined\n",
        " kV, angle = undetermined deg Pin= undetermined Qin = undetermined\n TA138 V= ",
        "\n LNLTAP V= 142.3"}},
      {"floating pair",
       texts::example_text(),
       "-2\nnnkkkkkk2\n",
       "4\ndk6\ndk-2\nnynnnn" + kView + "2\n",
       {" 4 line Tl13837 from = 4 to  2 MW,MVAR Pin,Qin = undetermined\n",
        " 6 line TL13835A from = 6 to  1 p.u. Pin,Qin = undetermined\n",
        " 1 line TL13835B from = 1 to  2 MW,MVAR Pin,Qin = 38.5899 -16.1053\n",
        " kV, angle = undetermined deg Pin= undetermined Qin = undetermined\n LNL138 V= "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string saved;
    {
      harness::TempDir dir;
      harness::write_file("p_flow.sss", c.snapshot);
      ASSERT_EQ(harness::run_session(pflow_main, c.pflow).status, 0);
      const plat::CapturedRun r = harness::run_session(stateest_main, c.estimation);
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_TRUE(has(r.trace, "Bad_Data=    0\nS.E. CONVERGED  \n"));
      EXPECT_FALSE(has(harness::read_text("pwr_sys.est"), "BAD DATA"));
      saved = harness::read_text("stat_est.sss");
      for (const std::string& line : c.saved) EXPECT_TRUE(has(saved, line)) << line << "\n" << saved;
    }
    // Every reader of a snapshot takes it, and the estimators estimate it again.
    struct Reader {
      int (*main)();
      const char* name;
    };
    for (const Reader& reader : {Reader{pflow_main, "pflow"}, Reader{snapedit_main, "snapedit"},
                                 Reader{stateest_main, "stateest"}, Reader{lineest_main, "lineest"}}) {
      SCOPED_TRACE(reader.name);
      harness::TempDir dir;
      harness::write_file("p_flow.sss", saved);
      const plat::CapturedRun r = harness::run_session(reader.main, "0\n");
      EXPECT_EQ(r.status, 0) << r.trace.substr(r.trace.size() > 300 ? r.trace.size() - 300 : 0);
      if (reader.main == stateest_main || reader.main == lineest_main) {
        EXPECT_TRUE(has(r.trace, " SOL. CONVERGED IN "));
      }
    }
  }
}
