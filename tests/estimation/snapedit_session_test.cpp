// Whole sessions of snapedit on snapshots saved by pflow or written by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "estimation/snapshot.h"
#include "loadflow/case_file.h"
#include "platform/console.h"
#include "tests/estimation/snapshot_texts.h"
#include "tests/harness/session.h"

int snapedit_main();
int pflow_main();

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const std::string kPages = "kkkkkk";  // one key per bus page of the example

std::unique_ptr<loadflow::NetworkCase> read_back() {
  auto c = std::make_unique<loadflow::NetworkCase>();
  plat::CaptureScope quiet;
  loadflow::readcase(*c, harness::read_text("p_flow.sss"), loadflow::CaseForm{});
  return c;
}

// The generator of the platform, written out again: draw d of a fresh run.
int draw(int d) {
  std::uint32_t state = 1;
  int r = 0;
  for (int k = 1; k <= d; ++k) {
    state = state * 22695477u + 1u;
    r = static_cast<int>((state >> 16) & 0x7fffu);
  }
  return r;
}
float factor(int d, float level) {
  return 1.0f + static_cast<float>((draw(d) % 100) - 50) * level;
}

}  // namespace

TEST(SnapeditSession, ExampleSavedAtOnce) {
  harness::TempDir dir;
  harness::write_file("p_flow.sss", texts::example_text());
  const plat::CapturedRun r = harness::run_session(snapedit_main, "0\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.console, " Reference Bus =  5 "));
  EXPECT_TRUE(has(r.trace, " Voltage reference = 142.699997  p.u.at bus   5\n"));
  const std::string saved = harness::read_text("p_flow.sss");
  EXPECT_TRUE(
      has(saved,
          "  7   0\n  1 TL13835B    1    0.000  0.000   -29.500  9.500  LNLTAP LNL138  1.390  4.159  "
          "2.132   1 140.000 141.900\n  2 TL13834    2   -10.600 15.100   10.900 -15.500  TB138 CP138  "
          "0.181  1.318  0.900   1 140.700 142.200\n"));
  EXPECT_TRUE(
      has(saved, "\n  5   6  138.00 100000000.00\nLNLTAP  0.0000  0.0000\nLNL138 -37.3000  0.1000\n"));
  EXPECT_TRUE(has(saved, "\n 7 line MAR138 from = 5 to  6 p.u. Pin,Qin = -35.5000 15.8000\n"));
  EXPECT_TRUE(has(harness::read_file("p_flow.sss"), "     TA138 171.1000  -57.3100 deg.\r\r\n"));
}

TEST(SnapeditSession, DroppedLineChangedFlowsAndTheTwoCharacterChoice) {
  harness::TempDir dir;
  const std::string example = texts::example_text();
  harness::write_file("p_flow.sss", example);
  // Dropping TL13830: MAR138 is first named by TL13831 and becomes bus 6; it stays the
  // reference because injection record 5 names it.
  plat::CapturedRun r = harness::run_session(snapedit_main, "1\ndTL13830\n0\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.console, " Reference Bus =  6 "));
  auto c = read_back();
  EXPECT_EQ(c->Liin, 6);
  EXPECT_EQ(c->Linename[3].str(), "Tl13837");
  EXPECT_FLOAT_EQ(c->R100[3], 0.435f);
  EXPECT_EQ(c->Nslk, 5);
  EXPECT_EQ(c->INJNAME[5].str(), "MAR138");
  EXPECT_TRUE(
      has(harness::read_text("p_flow.sss"), "\n 6 line MAR138 from = 6 to  5 p.u. Pin,Qin = -35.5000"));

  // 0 and 0 typed near LNL138 (the to end of TL13835B): shown and saved as 0.
  harness::write_file("p_flow.sss", example);
  r = harness::run_session(snapedit_main, "1\nctl13835b lnl138\n0 0\n0\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.screen.text() + r.console, " 1 TL13835B     0.00    0.00    0.00   0.00"));
  EXPECT_TRUE(
      has(harness::read_text("p_flow.sss"), "  1 TL13835B    1    0.000  0.000    0.000  0.000  LNLTAP"));

  // Names that match nothing change nothing and say so.
  harness::write_file("p_flow.sss", example);
  r = harness::run_session(snapedit_main, "1\ncNOLINE LNL138\nk1\ncTL13834 LNL138\n5 5\nk9\n");
  EXPECT_TRUE(has(r.console, "No line is named NOLINE: nothing changed. Hit any key."));
  EXPECT_TRUE(has(r.console, "Bus LNL138 is no end of line TL13834: nothing changed. Hit any key."));
  EXPECT_EQ(harness::read_text("p_flow.sss"), example);

  // "-10" is read as -1 (two characters); the "0" left on the line is the end choice.
  r = harness::run_session(snapedit_main, "-10\nnn" + kPages);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.console, " The  6 busses with injections measured (MW, MVAR) are:"));
  EXPECT_TRUE(has(r.console, "Enter 0 to abort, 1 for a new case, 2 to save results in p_flow.sss: "));
  EXPECT_EQ(harness::read_text("p_flow.sss"), example);
}

TEST(SnapeditSession, NoiseFactorsFollowTheGenerator) {
  harness::TempDir dir;
  harness::write_file("p_flow.sss", texts::example_text());
  const float level = 0.06f / 100;
  const std::string run = "-3\ny\n.06\nn\n";
  const plat::CapturedRun r =
      harness::run_session(snapedit_main, run + kPages + "9\n" + run + kPages + "2\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  // Factor k of a run is draw 7k + k(k+1)/2; a run of 7 lines and 6 buses draws 75
  // factors, 3375 numbers, and the second run goes on from there with n back at 6.
  const std::string first =
      plat::format(" i=  1 Noise =%6.5f\n   %5.4f", factor(8, level), factor(17, level));
  EXPECT_TRUE(has(r.trace, "Random no. init =  6\n" + first));
  EXPECT_TRUE(
      has(r.trace, plat::format("   %5.4f\n i=  1 Resis Noise =%6.5f\n i=  1 Resis Noise =%6.5f\n i=  1 "
                                "Resis Noise =%6.5f\n",
                                factor(6 * 7 + 21, level), factor(7 * 7 + 28, level),
                                factor(8 * 7 + 36, level), factor(108, level))));
  const std::size_t second = r.trace.rfind("Random no. init =  6\n");
  EXPECT_EQ(r.trace.substr(second + 21, 22), plat::format(" i=  1 Noise =%6.5f\n", factor(3375 + 8, level)));
  EXPECT_TRUE(has(r.console, "Entered  0.06 percent noise."));

  // Every factor lies in 1 - 50 level .. 1 + 49 level; the saved values carry them.
  std::size_t p = 0;
  int count = 0;
  while ((p = r.trace.find("Noise =", p)) != std::string::npos) {
    const float f = std::stof(r.trace.substr(p + 7, 7));
    EXPECT_GE(f, 1 - 50 * level - 1e-5f);
    EXPECT_LE(f, 1 + 49 * level + 1e-5f);
    ++count;
    p += 7;
  }
  EXPECT_EQ(count, 2 * (7 * 4 + 6 * 2));  // the traced factors of two runs
  const std::string modata = harness::read_text("modata.sss");
  EXPECT_EQ(modata.substr(0, 8), "  7   0\n");
  EXPECT_TRUE(has(modata, "\n 5   6 138.0000 100000000.0000\n"));
  // X of TL13831 through p.u. in single precision: 3.35f / 100 * 100 is 3.350000143.
  EXPECT_TRUE(has(modata, " TA138 MAR138  0.460000008  3.350000143  2.256000042   1 "));
  auto c = read_back();
  EXPECT_NE(c->PinMW[2], -10.6f);
  EXPECT_NEAR(c->PinMW[2], -10.6f, 10.6f * 100 * level);
}

TEST(SnapeditSession, InjectionRecordsOutOfOrderKeepTheirOwnValues) {
  harness::TempDir dir;
  // A case whose injection records do not follow the buses' first appearance; the slack
  // is record 2 (bus C, the third bus).
  harness::write_file("p_flow.sss", texts::case_text({"1 L1 1 0 0 0 0 A B 1 10 2 1 138 138",
                                                      "2 L2 2 0 0 0 0 B C 1 10 2 1 138 138",
                                                      "3 L3 3 0 0 0 0 C A 1 10 2 1 138 138"},
                                                     "2 3 138 1e8", {"B -40 -10", "C 0 0", "A -20 -5"}));
  plat::CapturedRun r = harness::run_session(pflow_main, "-2\nnnkkk2\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const auto solved = read_back();
  ASSERT_EQ(solved->Nslk, 2);
  // Change A's injection (bus 1) in snapedit and save.
  r = harness::run_session(snapedit_main,
                           "-2\nc1 -21 -6\nn"
                           "kkk"
                           "2\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  // The injection table: each record beside its own bus's values, the slack marked.
  EXPECT_TRUE(has(r.console, "\n 1     B -40.0000 -10.0000          \n"));
  EXPECT_TRUE(has(r.console, "\n 3     A -21.0000 -6.0000          \n"));
  const std::size_t slack = r.console.find("\n 2     C ");
  ASSERT_NE(slack, std::string::npos);
  EXPECT_EQ(r.console.substr(r.console.find('\n', slack + 1) - 9, 9), "Slack Bus");
  const auto c = read_back();
  EXPECT_EQ(c->Nslk, 2);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(c->INJNAME[k].str(), solved->INJNAME[k].str());
  EXPECT_FLOAT_EQ(c->PINJ[1], -40);
  EXPECT_FLOAT_EQ(c->QINJ[1], -10);
  EXPECT_FLOAT_EQ(c->PINJ[3], -21);
  EXPECT_FLOAT_EQ(c->QINJ[3], -6);
  EXPECT_FLOAT_EQ(c->PINJ[2], solved->PINJ[2]);
  EXPECT_FLOAT_EQ(c->PinMW[1], solved->PinMW[1]);
}

TEST(SnapeditSession, TransformerKeepsItsTypeAndTypedNumbersOutOfRangeChangeNothing) {
  harness::TempDir dir;
  const std::string text = texts::case_text(
      {"1 T1 1 10 2 -10 -1.5 A B 0.5 10 1.05 2 138 139", "2 L2 98 5 1 -5 -1 B C 1 4 2 1 139 138"},
      "1 2 138 1e8", {"A 10 2", "C -5 -1"}, 1);
  harness::write_file("p_flow.sss", text);
  const plat::CapturedRun r = harness::run_session(snapedit_main, "-2\nc9 1 1\ny0\nkkk1\n-1\ny7\nnkkk2\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.console, "Bus 9 is not in 1..3: no injection changed."));
  EXPECT_TRUE(has(r.console, "Bus 0 is not in 1..3: the reference bus stays as it was."));
  EXPECT_TRUE(has(r.console, "Bus 7 is not in 1..3: the reference bus stays as it was."));
  const std::string saved = harness::read_text("p_flow.sss");
  EXPECT_TRUE(has(
      saved, "  1 T1    1   10.000  2.000   -10.000 -1.500  A B  0.500 10.000  1.050   2 138.000 139.000\n"));
  EXPECT_TRUE(has(saved, "\n  2 L2   98    5.000  1.000   -5.000 -1.000  B C "));  // B stays regulated
  EXPECT_TRUE(has(saved, "\n  1   2  138.00 100000000.00\nA 10.0000  2.0000\nC -5.0000 -1.0000\n"));
}

TEST(SnapeditProgram, RealExecutableOnAPflowSnapshotAndItsFailures) {
  harness::TempDir dir;
  harness::ProcessResult r = harness::run_program("pflow", "-2\nnn" + kPages + "2\n", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string solved = harness::read_text("p_flow.sss");
  r = harness::run_program("snapedit", "-3\ny\n.06\nn\n" + kPages + "2\n", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "Random no. init =  6\n"));
  EXPECT_TRUE(has(r.err, "Modified Snapshot"));
  EXPECT_NE(harness::read_text("p_flow.sss"), solved);
  EXPECT_TRUE(harness::exists("modata.sss"));

  harness::TempDir empty;
  r = harness::run_program("snapedit", "0\n", empty.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(r.out.size() - 24), "Cannot open input file.\n");
  EXPECT_FALSE(harness::exists("p_flow.sss"));

  harness::write_file("p_flow.sss", "  1   0\n  1 L1  1  1 1 -1 -1 A B 1 1 1 1 138\n");
  r = harness::run_program("snapedit", "0\n", empty.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "p_flow.sss: line record 1: Vto: missing (the file ends early)"));

  const std::string zero_kV = "  1   0\n  1 L1  1  1 1 -1 -1 A B 1 1 1 1 138 138\n  1 1 0 1e8\nA 1 1\n";
  harness::write_file("p_flow.sss", zero_kV);
  r = harness::run_program("snapedit", "0\n", empty.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "p_flow.sss: base record: Vnominal: must be at least 0.01 kV"));
  EXPECT_EQ(harness::read_text("p_flow.sss"), zero_kV);
}

TEST(SnapeditSession, HostileAnswersChangeNothingAndSaySo) {
  harness::TempDir dir;
  const std::string example = texts::example_text();
  const std::string line2 = "\n  2 TL13834    2   -10.600 15.100   10.900 -15.500  TB138 CP138 ";
  const std::string bases = "\n  5   6  138.00 100000000.00\n";
  struct Case {
    std::string script, message, saved;
  } cases[] = {
      // Flows whose W would pass the float limit, and flows that do not parse.
      {"1\ncTL13834 TB138\n1e38 5\nk0\n",
       "P and Q must be numbers of at most 3.4e32 MW and MVAR: nothing changed. Hit any key.", line2},
      {"1\ncTL13834 TB138\nx 5\nk0\n",
       "P and Q must be numbers of at most 3.4e32 MW and MVAR: nothing changed. Hit any key.", line2},
      // A drop of no line keeps the change made before it.
      {"1\ncTL13834 TB138\n3 4\n1\ndNOLINE\nk0\n", "No line is named NOLINE: nothing dropped. Hit any key.",
       "\n  2 TL13834    2    3.000  4.000   10.900 -15.500  TB138 CP138 "},
      // Bases that the base record would write as 0.00, which no reader takes.
      {"-1\nny0.001 0.001\n" + kPages + "2\n",
       " Vnominal must be at least 0.01 kV. The bases stay as they were.", bases},
      {"-1\nny0.000000001 138\n" + kPages + "2\n",
       " Sbase must be at least 0.01 VA. The bases stay as they were.", bases},
      // Bases whose p.u. values of many times the base would overflow in W or kV.
      {"-1\nny1e25 138\n" + kPages + "2\n", " Sbase must be at most 1e30 VA. The bases stay as they were.",
       bases},
      {"-1\nny100 1e31\n" + kPages + "2\n", " Vnominal must be at most 1e30 kV. The bases stay as they were.",
       bases},
      {"-2\nc3 x\nn" + kPages + "2\n",
       " MW and MVAR must be numbers of at most 3.4e32: no injection changed.", "\nTB138 -37.9000 23.1200\n"},
      {"-2\nc3 1e33 1\nn" + kPages + "2\n",
       " MW and MVAR must be numbers of at most 3.4e32: no injection changed.", "\nTB138 -37.9000 23.1200\n"},
      // Noise levels whose factors could reach 0 or below (1 - 50 x, 1 + 49 x with x the
      // level): a measurement wiped out or turned round, the reference voltage at 0 kV.
      {"-3\ny\n1e30\nn\nk" + kPages + "2\n",
       "A noise of 1e+30 percent gives factors of 0 or below: nothing changed. Hit any key.", line2},
      {"-3\ny\n-50\nn\nk" + kPages + "2\n",
       "A noise of -50 percent gives factors of 0 or below: nothing changed. Hit any key.", line2},
      {"-3\ny\n2\nn\nk" + kPages + "2\n",
       "A noise of 2 percent gives factors of 0 or below: nothing changed. Hit any key.", line2},
      {"-3\ny\n-2.05\nn\nk" + kPages + "2\n",
       "A noise of -2.05 percent gives factors of 0 or below: nothing changed. Hit any key.", line2},
  };
  for (const Case& c : cases) {
    harness::write_file("p_flow.sss", example);
    const plat::CapturedRun r = harness::run_session(snapedit_main, c.script);
    EXPECT_EQ(r.status, 0) << c.script << r.errors;
    EXPECT_TRUE(has(r.console, c.message)) << c.script;
    const std::string saved = harness::read_text("p_flow.sss");
    EXPECT_TRUE(has(saved, c.saved)) << c.script << saved;
    for (const std::string& shown : {r.console, r.trace, saved})
      EXPECT_FALSE(has(shown, "inf") || has(shown, "nan")) << c.script;
    EXPECT_FALSE(harness::exists("modata.sss")) << c.script;
    // Whatever was saved, snapedit reads back.
    EXPECT_EQ(harness::run_session(snapedit_main, "0\n").status, 0) << c.script;
  }

  // The refused noise level is not kept: a second run that keeps the level runs with 0.
  harness::write_file("p_flow.sss", example);
  const plat::CapturedRun r =
      harness::run_session(snapedit_main, "-3\ny\n1e30\nn\nk" + kPages + "9\n-3\nx\nn\n" + kPages + "2\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.trace, "Random no. init =  6\n i=  1 Noise =1.00000\n   1.0000   1.0000"));
  EXPECT_TRUE(has(harness::read_text("p_flow.sss"), line2));
}

TEST(SnapeditSession, RefusesFlowsBeyondTheFloatLimitInW) {
  harness::TempDir dir;
  const std::string text = texts::case_text({"1 L1 1 1e33 2 -10 -1.5 A B 0.5 10 2 1 138 139"}, "1 2 138 1e8",
                                            {"A 10 2", "B -10 -2"});
  harness::write_file("p_flow.sss", text);
  const plat::CapturedRun r = harness::run_session(snapedit_main, "0\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.errors + r.trace, "p_flow.sss: line record 1: Pin: out of range in W")) << r.errors;
  EXPECT_EQ(harness::read_text("p_flow.sss"), text);
}
