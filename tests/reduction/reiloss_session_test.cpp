// Whole sessions of reiloss: in-process with a script of keys and answers, and once
// through the real executable on a pipe.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "reduction/rei_program.h"
#include "tests/harness/session.h"

// Drives the program's entry point with typed scripts and checks the exit status, the console and
// trace texts and the files left in the folder. A test makes its temporary folder before the
// session starts, because rei.sss and output.sss are opened by bare name afterwards. The shared
// script kSolve takes the example as far as the reduction, and the text appended to it picks what
// happens next. Two tables hold the variations, one for dialogues that run to an end with status 0
// and one for solves that are refused.
int reiloss_main();

namespace {

// Must stay above kSolve, which is built from it: constants in one source file are initialized in
// the order they are written.
const std::string kPages = "kkkkkk";  // the six bus pages of the example
// -2, no change, no new bus, kept buses by injection.
const std::string kSolve = "-2\nnnn" + kPages;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Parses the saved rei.sss with the program's own reader, so the checks see numbers rather than
// text. The capture is in place before the reader runs and lasts until the return.
reduction::ReiCase read_back() {
  reduction::ReiCase c;
  plat::CaptureScope cap;
  reduction::read_rei_case(c, harness::read_text("rei.sss"));
  return c;
}

}  // namespace

TEST(ReilossProgram, ExampleFromAnEmptyFolderSolvedReducedAndSaved) {
  harness::TempDir dir;
  plat::CapturedRun r = harness::run_session(reiloss_main, kSolve + "2\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.console, "Nslk= 5 "));
  EXPECT_TRUE(has(r.trace, "from rei.sss  6 injections specified  NGEN = 2\n"));
  EXPECT_TRUE(has(r.trace, "scv factor =   100.0000\n"));
  EXPECT_TRUE(has(r.trace, "NBUSES =  6 return from findbusses. V_REF = 0.00000\n"));
  EXPECT_FALSE(has(r.trace, "frombus ="));  // no per-line numbering traces
  EXPECT_TRUE(has(r.console, " Loss Coefficient Matrix  1/MW\n  LNLTAP     TA138  \n"));
  EXPECT_TRUE(has(r.console, "Losses from B-coefficients =  0.76"));
  // Kept buses stand last and the eliminated ones before them in ascending order. Here 1 and 6 are
  // kept, LNLTAP and TA138, which are also the two columns of the coefficient matrix.
  EXPECT_TRUE(has(r.trace, "jumbus =   2   3   4   5   1   6 \njumbus =   2   3   4   5   1   6 \n"));
  EXPECT_TRUE(has(r.trace, "Line =   3 Vfr=142.700 Vto=142.756\n"));
  const std::string out = harness::read_text("output.sss");
  EXPECT_TRUE(has(out, "I=   1 P,Q   0.000   0.000\n"));
  EXPECT_TRUE(has(out, "I,J,K  1  1  1 P[K]=      0.000\n"));
  EXPECT_FALSE(has(out, "Final voltages"));  // above level 10 only

  const std::string text = harness::read_text("rei.sss");
  // The leading newline ties a part to the start of a line, so the same words further along a line
  // do not count.
  for (const char* part : {"\nSlack bus inj = ", "\nLoss Coefficient Matrix   1/MW\n    LNLTAP     TA138\n",
                           "\nTotal network transmission losses = 0.76",
                           "\nREI reduced network for generator", "\nMAR138 -69.5"})
    EXPECT_TRUE(has(text, part)) << part;
  // Reading the file back shows that a case saved together with its result text can still be
  // loaded.
  reduction::ReiCase c = read_back();
  EXPECT_EQ(c.Liin, 7);
  EXPECT_EQ(c.Ninj, 6);
  EXPECT_NEAR(c.PINJ[5], -69.52f, 0.01f);  // the slack's solved power, as saved
  EXPECT_EQ(c.status[5], reduction::Eliminated);
  EXPECT_NEAR(c.Vfrom[3], 142.7f, 0.01f);
}

TEST(ReilossProgram, DialogueCases) {
  // The rows with numbering check how jumbus is filled. Typing 6, 5, 1 as kept buses puts them in
  // places 4, 5 and 6 in that order, after 2, 3, 4. A refused entry does not use up the count:
  // with 2 announced, 9 and the second 6 are turned down and 5 is still taken. Without typed buses
  // the sign of the injection decides: raising bus 2 to 10 keeps it, while giving TA138 -50 leaves
  // only LNLTAP. In the new base row, 200 MW is saved as 200000000.00 VA.
  const struct {
    const char* what;
    std::string script;
    std::vector<std::string> trace, console, file;  // parts that must be there
    // Tells whether the file holds solved results, not whether it was written: the row that does
    // not converge has false here and still expects its changed load of -3000 in the file.
    bool saved;
    std::vector<std::string> lacks = {};        // parts the file must not hold
    std::vector<std::string> trace_lacks = {};  // nor the trace
  } cases[] = {
      {"kept buses as typed",
       "-2\nnny3\n6\n5\n1\n" + kPages + "0\n",
       {"Saved  3 buses\n", " i =  4 jumbus =  6\n i =  5 jumbus =  5\n i =  6 jumbus =  1\n",
        "jumbus =   2   3   4   6   5   1 \n"},
       {"   TA138    MAR138    LNLTAP  \n"},
       {},
       false},
      {"typed bus out of range and twice: not kept",
       "-2\nnny2\n9\n6\n6\n5\n" + kPages + "0\n",
       {"jumbus =   1   2   3   4   6   5 \n"},
       {"Bus 9 is not in 1..6: not kept.", "Bus 6 is kept already."},
       {},
       false},
      {"injection positions out of range change nothing",
       "-2\nc9 1 1\ny7\nnn" + kPages + "0\n",
       {"jumbus =   2   3   4   5   1   6 \n"},
       {"Record 9 is not in 1..6: nothing changed.", "Record 7 is not in 1..6: nothing changed."},
       {},
       false},
      {"a load made positive is kept",
       "-2\nc2 10 0\nnnn" + kPages + "0\n",
       {"jumbus =   3   4   5   1   2   6 \n"},
       {"  LNLTAP    LNL138     TA138  \n"},
       {},
       false},
      {"slack by position and a new base",
       "-1\ny6\ny200 138\n" + kSolve + "2\n",
       {"NBUSES =  6 return from findbusses. V_REF = 1.02681\n"},
       {"Nslk= 6 ", "Sbase =       100 MW", "using      TA138 as the slack bus"},
       {"\n  6   6  138.00 200000000.00\n"},
       true},
      {"end choice 5 then 0 saves and ends",
       kSolve + "5\n0\n",
       {},
       {},
       {"Total network transmission losses"},
       true},
      {"a new case keeps the solved slack", kSolve + "1\n0\n", {}, {}, {"MAR138 -69.5"}, true},
      {"a jumper: solved, not reduced",
       "6\nc0 0 0.1\nTL13835A TA138 LNLTAP\nn" + kSolve + "2\n",
       {"Solution converged", "Reduction refused: line 6 has R = X = 0: it has no admittance here.\n"},
       {"No loss coefficients: line 6 has R = X = 0"},
       {"Slack bus inj = -69.5"},
       true,
       {"Loss Coefficient", "Total network", "Z3"}},
      {"a record deleted and a new one added in one pass: the new one's status is its own",
       "-2\nd6\nyTA138\n-50\n0\nn" + kPages + "0\n",
       {"Bus  6 _status = 1\n", "jumbus =   2   3   4   5   6   1 \n"},
       {" Loss Coefficient Matrix  1/MW\n  LNLTAP  \n"},
       {},
       false},
      {"no convergence: back to the case, saved without results",
       "-2\nc2 -3000 0\nnnnk0\n",
       {"The power flow did not converge: nothing to reduce.\n"},
       {"The power flow did not converge: nothing to reduce."},
       {"LNL138 -3000.0000"},
       false,
       {},
       {"In rei_losses"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    // A folder for each row keeps the rei.sss of one row from becoming the input of the next.
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(reiloss_main, t.script);
    // A failure here leaves the whole test, so the rows after it are not run.
    ASSERT_EQ(r.status, 0) << r.errors;
    for (const std::string& p : t.trace) EXPECT_TRUE(has(r.trace, p)) << p;
    for (const std::string& p : t.console) EXPECT_TRUE(has(r.console, p)) << p;
    const std::string text = harness::read_text("rei.sss");
    // Compared both ways: results must be present when the row says so and absent when it does
    // not.
    EXPECT_EQ(has(text, "Slack bus inj"), t.saved);
    for (const std::string& p : t.file) EXPECT_TRUE(has(text, p)) << p;
    for (const std::string& p : t.lacks) EXPECT_FALSE(has(text, p)) << p;
    for (const std::string& p : t.trace_lacks) EXPECT_FALSE(has(r.trace, p)) << p;
  }
}

// Each row breaks one condition for the reduction. NEW7 makes a seventh bus. Deleting injection 1
// and entering LNLTAP again leaves another bus in the first record. A jumper between LNLTAP and
// LNL138 makes one bus of two, so 5 remain and slack number 6 lies past the end.
TEST(ReilossProgram, RefusedSolvesWriteNothing) {
  // Seven buses: a line from TA138 to a new bus; injections out of bus order.
  const struct {
    const char* what;
    std::string script, line;
  } cases[] = {
      {"seven buses", "8\n1 2 0\nn X1 TA138 NEW7\n-2\nnny\nNEW7\n0\n0\n0\n",
       "Not solved: 7 buses; the reduction holds at most 6."},
      {"injections out of bus order", "-2\nd1\nny\nLNLTAP\n0\n0\n0\n",
       "Not solved: injection 1 is not bus 1, LNLTAP; list one per bus in bus order."},
      {"the slack beyond the buses a jumper leaves",
       "-1\ny6\nn1\nc0 0 0\nTL13835B LNLTAP LNL138\nn-2\nnnnk0\n",
       "The slack bus number lies beyond the buses the jumpers leave: nothing to reduce."},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    harness::TempDir dir;
    plat::CapturedRun r = harness::run_session(reiloss_main, t.script);
    // On failure the last 600 characters of the console are shown. The size test is needed because
    // the subtraction is unsigned: a console of 200 characters would wrap to a huge start position
    // and substr would throw.
    EXPECT_TRUE(has(r.console, t.line))
        << r.console.substr(r.console.size() > 600 ? r.console.size() - 600 : 0);
    EXPECT_TRUE(has(r.trace, t.line + "\n"));
    // This text is missing when the reduction was never entered, so the refusal must come before
    // it.
    EXPECT_FALSE(has(r.trace, "In rei_losses"));
    EXPECT_FALSE(has(harness::read_text("rei.sss"), "Slack bus inj"));
  }
}

TEST(ReilossProgram, DamagedCaseFileIsRefusedAndLeftAsItWas) {
  harness::TempDir dir;
  // The header announces one line record and no injections, and the record has the letter x where
  // its reactance belongs.
  const std::string damaged = "1 0\n1 L1 1 0 0 0 0 A B 1 x 1 1 138 138\n";
  harness::write_file("rei.sss", damaged);
  plat::CapturedRun r = harness::run_session(reiloss_main, "0\n");
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(r.trace + r.errors, "rei.sss: line record 1: X: not a number"));
  // The whole content is compared, so a rewrite that changed even one character would fail.
  EXPECT_EQ(harness::read_file("rei.sss"), damaged);
}

TEST(ReilossProgram, RealExecutableOnAPipe) {
  harness::TempDir dir;
  harness::ProcessResult r = harness::run_program("reiloss", kSolve + "2\n", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "And the Final Power Loss in Transmission Network =  0.76"));
  // What the in-process tests find in the console text arrives on the error stream here, apart
  // from the results on standard output.
  EXPECT_TRUE(has(r.err, " Loss Coefficient Matrix  1/MW"));
  EXPECT_TRUE(has(harness::read_text("rei.sss"), "REI reduced network for generator input impedance, Z3\n"));
  // The second run starts in the same folder, on the file the first one saved. Status 0 matters
  // because a file that cannot be read ends the program with another status.
  harness::ProcessResult again = harness::run_program("reiloss", "0\n", dir.path());
  EXPECT_EQ(again.status, 0) << again.err;
}
