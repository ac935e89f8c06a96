/*
 * Drives the unit-commitment program from start to exit and checks what it prints, shows and
 * leaves in ucomt.sss. One group of checks starts it by name through run_program, the others pass
 * its entry function to run_session, which also gives back the screen, the console text and the
 * trace. Each run happens in a TempDir, and the plain file name ucomt.sss refers to the newest
 * one, so the directory object has to exist before a case is written or a session started.
 * BASE_FILE is the common reference: it is fed in as input, edited by text replacement, and
 * compared byte for byte afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "scheduling/ucommit_case.h"
#include "tests/harness/session.h"

int unitcommit_main();

using harness::TempDir;

namespace {

// The base case as the program writes it: every value through its row's format.
const std::string BASE_FILE =
    "  4 450.00000\r\n"
    "      80.00     250.00     300.00      60.00\r\n"
    "      25.00      60.00      75.00      20.00\r\n"
    "     213.00     585.62     684.74     252.00\r\n"
    "      20.88      18.00      17.46      23.80\r\n"
    "       0.00       0.00       0.00       0.00\r\n"
    "          0          0          0          0\r\n"
    "          0          0          0          0\r\n"
    "          4          5          5          0\r\n"
    "     150.00     170.00     500.00       0.00\r\n"
    "     350.00     400.00    1100.00       0.02\r\n"
    "   0.0000000   0.0000000   0.0000000   0.0000000\r\n"
    "   0.0000000   0.0000000   0.0000000   0.0000000\r\n"
    "   0.0000000   0.0000000   0.0000000   0.0000000\r\n"
    "   0.0000000   0.0000000   0.0000000   0.0000000\r\n"
    "          0          0          1          0\r\n"
    "         -5          8          8         -6\r\n"
    "          6\r\n"
    "     450.00     530.00     600.00     540.00     400.00     280.00     290.00     500.00\r\n";

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // cannot loop forever. It also makes this a single pass: replacing two spaces by one turns a run
  // of six into three, not into one.
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// Writes a base case changed by `change` in the program's own format.
void write_changed_case(const std::function<void(unitcommit::UnitCommitCase&)>& change) {
  // Starts from the complete base case so that a change touches only the field under test. The
  // ASSERT lines end just this helper on failure, not the calling test.
  unitcommit::UnitCommitCase d;
  unitcommit::set_base_case(d);
  change(d);
  plat::TextFile f;
  ASSERT_TRUE(f.open("ucomt.sss", plat::TextFile::Replace));
  unitcommit::write_case(f, d);
  ASSERT_TRUE(f.close());
}

}  // namespace

TEST(UnitcommitProgram, FromAnEmptyFolderCreatesSolvesSavesTwiceAndReadsOnlyTheCase) {
  TempDir dir;
  // The k answers the notice that no file was found; the 2 then asks for the results to be saved.
  harness::ProcessResult first = harness::run_program("unitcommit", "k2\n", dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.rfind("Cannot find old file.\nfrom ucomt.sss NGSYS =  4\n", 0), 0u);
  EXPECT_NE(first.out.find("Data read from ucomt.sss, initial cstate = 6\n"), std::string::npos);
  EXPECT_NE(first.err.find("Unable to find a ucomt.sss file.\nHit any key to solve the base case and create "
                           "ucomt.sss for you to edit."),
            std::string::npos);
  const std::string after_one = harness::read_file("ucomt.sss");
  // rfind with position 0 matches only at the very start, so this says the saved file begins with
  // the untouched case.
  ASSERT_EQ(after_one.rfind(BASE_FILE, 0), 0u);

  // The appended block is the trace's schedule under its own heading, then the levels.
  std::size_t sol = first.out.find("        ******************SOLUTION**************     \n");
  ASSERT_NE(sol, std::string::npos);
  // 54 is the length of the heading searched for above, newline included: 8 blanks, 18 stars, the
  // 8 letters, 14 stars, 5 blanks and the newline. A missing heading must stop the test first, as
  // npos + 54 would wrap round to 53.
  std::string body = first.out.substr(sol + 54);
  ASSERT_EQ(body.back(), '\n');
  // Both labels are 11 characters wide, so the columns behind them stay aligned.
  body = replace_all(body, "STATE      ", "PWR LVL    ");
  std::size_t lv = first.out.find("REORDER BY INCREASING POWER\n");
  std::size_t lv_end = first.out.find("Pmin = ", lv);
  std::string levels = first.out.substr(lv, lv_end - lv);
  // The level table is narrower in the file than in the trace, so its gaps are shortened before
  // the two are compared.
  levels = replace_all(levels, "PWR LVL    ", "PWR LVL   ");
  levels = replace_all(levels, "        ", "    ");
  std::string block =
      "\n\n        ********* UNIT COMMITMENT SOLUTION **************     \n" + body + "\n\n" + levels;
  EXPECT_EQ(harness::read_text("ucomt.sss"), replace_all(BASE_FILE, "\r\n", "\n") + block);
  EXPECT_NE(after_one.find("\r\nPWR LVL     U1  U2  U3  U4      Plow    Phigh\r\n--------------------\r\n"),
            std::string::npos);
  // Level 12 runs units 2 and 3: their minimum outputs 60 + 75 give 135, their maximum outputs 250
  // + 300 give 550.
  EXPECT_NE(after_one.find("\r\n12       0   1   1   0    135.000   550.000 \r\n"), std::string::npos);
  EXPECT_NE(after_one.find(
                "\r\n TOTAL\r\n(MW)       450     530     600     540     400     280     290     500\r\n"
                "LOAD\r\n"),
            std::string::npos);

  harness::ProcessResult second = harness::run_program("unitcommit", "2\n", dir.path());
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out.substr(std::string("Cannot find old file.\n").size()));
  EXPECT_EQ(second.err.find("Unable to find"), std::string::npos);
  const std::string after_two = harness::read_file("ucomt.sss");
  // Saving again must append: everything from the first save is still there, unchanged, at the
  // front.
  EXPECT_EQ(after_two.rfind(after_one, 0), 0u);
  EXPECT_EQ(count(after_two, "UNIT COMMITMENT SOLUTION"), 2);

  // Read again: the two appended solutions are ignored; 0 leaves the file as it was.
  harness::ProcessResult third = harness::run_program("unitcommit", "0\n", dir.path());
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(third.out, second.out);
  EXPECT_EQ(harness::read_file("ucomt.sss"), after_two);
}

TEST(UnitcommitSession, SolutionScreenIsYellowOnBlueAndZeroDoesNotSave) {
  TempDir dir;
  harness::write_file("ucomt.sss", BASE_FILE);
  plat::CapturedRun r = harness::run_session(unitcommit_main, "0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(harness::read_file("ucomt.sss"), BASE_FILE);
  EXPECT_EQ(r.screen.row(2), "  ****************** UNIT COMMITMENT SOLUTION **************");
  EXPECT_EQ(r.screen.row(13), "TOTAL");
  EXPECT_EQ(r.screen.row(19).rfind(" Enter 0 to exit, enter 2 to save results in ucomt.sss :", 0), 0u);
  // Both edges and the middle of the row are sampled, so the colour has to span the full 80
  // columns and not just the text.
  for (int x : {1, 40, 80}) {
    EXPECT_EQ(r.screen.at(x, 2).fg, plat::YELLOW);
    EXPECT_EQ(r.screen.at(x, 2).bg, plat::BLUE);
  }
}

TEST(UnitcommitSession, RowsJoinedOrSplitReadTheSame) {
  TempDir dir;
  harness::write_file("ucomt.sss", BASE_FILE);
  plat::CapturedRun plain = harness::run_session(unitcommit_main, "0\n");
  ASSERT_EQ(plain.status, 0);
  std::string joined = replace_all(replace_all(BASE_FILE, "\r\n", " "), "  ", " ");
  harness::write_file("ucomt.sss", joined);
  EXPECT_EQ(harness::run_session(unitcommit_main, "0\n").trace, plain.trace);
  // Runs of ten blanks become two newlines, so this variant has empty lines as well as split rows.
  harness::write_file("ucomt.sss", replace_all(BASE_FILE, "     ", "\n"));
  EXPECT_EQ(harness::run_session(unitcommit_main, "0\n").trace, plain.trace);
}

TEST(UnitcommitSession, CasesThatCannotBeCommittedAreRefusedBeforeASchedule) {
  struct Case {
    const char* what;
    std::function<void(unitcommit::UnitCommitCase&)> change;
    std::string last_line;
    // True when the refusal must come before the "Binary States" trace appears, false when that
    // trace must already be there.
    bool before_computing;
  } cases[] = {
      {"three units", [](auto& d) { d.NGSYS = 3; },
       "ucomt.sss holds 3 units: the commitment schedules exactly 4.\n", true},
      {"inithr 0", [](auto& d) { d.inithr[4] = 0; },
       "ucomt.sss: inithr of unit 4 is 0: give the hours on (+n) or off (-n) before hour 1.\n", true},
      {"cstate of no level", [](auto& d) { d.cstate = 21; },
       "ucomt.sss: cstate 21 is the state of no power level: the commitment has no start.\n", false},
      {"load above every level", [](auto& d) { d.ldsr[8] = 720.0f; },
       "No feasible schedule: no level of hour 8 can be reached from the initial state.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_changed_case(c.change);
    const std::string before = harness::read_file("ucomt.sss");
    plat::CapturedRun r = harness::run_session(unitcommit_main, "2\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.trace.size(), c.last_line.size());
    EXPECT_EQ(r.trace.substr(r.trace.size() - c.last_line.size()), c.last_line);
    EXPECT_EQ(r.trace.find("SOLUTION"), std::string::npos);
    EXPECT_EQ(r.trace.find("Binary States") == std::string::npos, c.before_computing);
    EXPECT_EQ(harness::read_file("ucomt.sss"), before);
  }
  TempDir dir;
  harness::write_file("ucomt.sss", replace_all(BASE_FILE, "  4 450", " 12 450"));
  plat::CapturedRun r = harness::run_session(unitcommit_main, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.trace, "ucomt.sss: row 1: NGSYS: 12 outside 1..9\n");
}

TEST(UnitcommitSession, FileFailures) {
  {  // found only along PATH: it cannot be opened here, and no base case is written
    TempDir elsewhere;
    harness::write_file("ucomt.sss", BASE_FILE);
    TempDir dir;
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (elsewhere.path() + ":" + old_path).c_str(), 1);
    plat::CapturedRun r = harness::run_session(unitcommit_main, "");
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.trace, "Cannot open input file.\n");
    EXPECT_FALSE(harness::exists("ucomt.sss"));
  }
  {  // the base case cannot be created
    TempDir dir;
    harness::FileSizeLimit full(16);
    plat::CapturedRun r = harness::run_session(unitcommit_main, "kk");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.trace, "Cannot find old file.\n");
    EXPECT_NE(r.console.find("Unable to create the ucomt.sss file.\nHit any key to clear this message."),
              std::string::npos);
    EXPECT_FALSE(harness::exists("ucomt.sss"));
  }
  {  // the solution cannot be appended: the case stays as it was
    TempDir dir;
    harness::write_file("ucomt.sss", BASE_FILE);
    plat::CapturedRun r;
    {
      harness::FileSizeLimit full(BASE_FILE.size() + 16);
      r = harness::run_session(unitcommit_main, "2\nk");
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("Unable to write the ucomt.sss file.\nHit any key to clear this message."),
              std::string::npos);
    EXPECT_EQ(harness::read_file("ucomt.sss"), BASE_FILE);
  }
}
