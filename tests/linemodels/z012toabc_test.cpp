/*
 * Checks the conversion of a sequence impedance matrix Z012 into the phase matrix Zabc at three
 * levels. The first tests call calczabc and set_item directly and compare matrices element by
 * element. The session tests feed keystrokes to z012toabc_main and read the resulting screen and
 * the record zpnzabc.sss. The last test runs the built program in a directory of its own. Runs
 * that share one TempDir depend on their order, because a later run starts from the record an
 * earlier one left there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "linemodels/calcy012.h"
#include "linemodels/calczabc.h"
#include "tests/harness/session.h"
#include "tests/linemodels/matrix_checks.h"

int z012toabc_main();

using plat::Complex;
using z012toabc::Case;

namespace {

// Works on its own copy, so the caller's case stays unsolved. The operators have to be in place
// before calczabc uses them, and they travel back in the result, where the round-trip test picks
// them up again.
Case solved(Case c) {
  c.ops = linemodels::build_sequence_operators();
  z012toabc::calczabc(c);
  return c;
}

// The record of the built-in example: the symmetry flag, three matrix rows of real and imaginary
// pairs, then the trailer. Tests that use read_file compare it through dos().
const std::string example_file =
    "1\n"
    " 2.0000   2.0000   1.0000   1.0000   1.0000   1.0000\n"
    " 1.0000   1.0000   2.0000   2.0000   1.0000   1.0000\n"
    " 1.0000   1.0000   1.0000   1.0000   2.0000   2.0000\n"
    "N  N  0  90\n";

}  // namespace

TEST(Calczabc, ExampleIsDiagonalInPhases) {
  plat::CaptureScope cap;
  Case c = solved(z012toabc::example_case());
  // Z012 here is (1+j) times the sum of the identity and an all-ones matrix. A turns the ones
  // column into (3, 0, 0) and Ainv turns the ones row into (1, 0, 0), so the ones add 3(1+j) to
  // [1][1] alone: 4+j4 there, 1+j1 on the rest of the diagonal, 0 elsewhere.
  auto want = [](int i, int j) { return i != j ? Complex{} : i == 1 ? Complex{4, 4} : Complex{1, 1}; };
  expect_matrix(c.W, want, 5e-5, "Zabc");
  expect_matrix(c.shown, want, 5e-5, "shown Zabc");
  // Tolerance 0: the conversion must leave its input exactly as entered, since the same matrix is
  // shown and saved afterwards.
  expect_matrix(
      c.Z012,
      [](int i, int j) {
        return i == j ? Complex{2, 2} : Complex{1, 1};
      },
      0, "Z012 kept");
  // rfind with position 0 can match only at the start, so this pins the first characters of the
  // trace, not just their presence.
  EXPECT_EQ(cap.trace().rfind("i,j,k =  1  1   1   ", 0), 0u);
  EXPECT_NE(cap.trace().find("i,j,k =  3  3   3   1.0000   1.0000\n"), std::string::npos);
}

// A transposed line: Z0 and Z1 = Z2 on the sequence diagonal give self impedances
// (Z0 + 2 Z1)/3 and mutual impedances (Z0 - Z1)/3 in every phase.
TEST(Calczabc, DiagonalZ012GivesSelfAndMutualImpedances) {
  struct Row {
    Complex Z0, Z1;
  } rows[] = {{{3, 3}, {0, 0}}, {{0.45, 1.6}, {0.1, 0.52}}, {{2, -1}, {5, 7}}, {{1, 0}, {1, 0}}};
  plat::CaptureScope cap;
  for (const Row& r : rows) {
    // Only the diagonal is filled in below; the formulas hold because a new Case starts with zero
    // off-diagonal elements.
    Case c;
    c.Z012(1, 1) = r.Z0;
    c.Z012(2, 2) = c.Z012(3, 3) = r.Z1;
    c = solved(c);
    // For Z0 = 3+j3 and Z1 = 0 both come to 1+j1, so all nine elements are equal; for Z0 = Z1 = 1
    // the self value is 1 and the mutual value 0.
    const Complex self = (r.Z0 + Complex{2} * r.Z1) / Complex{3}, mutual = (r.Z0 - r.Z1) / Complex{3};
    expect_matrix(
        c.W, [&](int i, int j) { return i == j ? self : mutual; }, 2e-5, "Zabc");
  }
}

// Zabc = A Z012 Ainv and back with Ainv Zabc A, the transform of yabc2y012: the full
// matrix returns, up to the rounding of a (about 5e-6).
TEST(Calczabc, RoundTripThroughBothTransformsReturnsZ012) {
  plat::CaptureScope cap;
  Case z;
  // Nine different values without symmetry, listed by item number, so a transposed or misplaced
  // element cannot pass: item 2 is 0.3-j0.4 while its mirror, item 4, is 0.05+j0.7.
  const double parts[9][2] = {{0.9, 2.1}, {0.3, -0.4}, {-0.2, 0.1},  {0.05, 0.7}, {0.4, 1.3},
                              {0.6, 0},   {-1.5, 2},   {0.25, 0.25}, {0.35, 1.1}};
  for (int n = 1; n <= 9; ++n)
    z.Z012(linemodels::item_row(n), linemodels::item_column(n)) = {parts[n - 1][0], parts[n - 1][1]};
  z = solved(z);
  yabc2y012::Case y;
  // Both directions use the same rounded operators. calcy012 serves for impedances too, because
  // the transform does not depend on what the matrix stands for.
  y.ops = z.ops;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) y.Y(i, j) = z.W(i, j);
  yabc2y012::calcy012(y);
  expect_matrix(
      y.Y, [&](int i, int j) { return z.Z012(i, j); }, 3e-5, "Z012 again");
}

// Copying goes from the upper triangle to the lower and only when the flag is exactly 1; a flag of
// 2 behaves like 0. Items 4, 7 and 8 change their own element alone, so a matrix flagged
// symmetrical can still end up unsymmetrical.
TEST(Z012toabcItems, SymmetryCopiesItems2_3_6ToTheirMirrorsOnly) {
  struct Row {
    short sym;
    int item;
    std::vector<std::pair<int, int>> changed;
  } rows[] = {
      {1, 1, {{1, 1}}}, {1, 2, {{1, 2}, {2, 1}}}, {1, 3, {{1, 3}, {3, 1}}}, {1, 4, {{2, 1}}},
      {1, 5, {{2, 2}}}, {1, 6, {{2, 3}, {3, 2}}}, {1, 7, {{3, 1}}},         {1, 8, {{3, 2}}},
      {1, 9, {{3, 3}}}, {0, 2, {{1, 2}}},         {0, 3, {{1, 3}}},         {0, 6, {{2, 3}}},
      {2, 2, {{1, 2}}}, {0, 4, {{2, 1}}},
  };
  const Complex v{-7, 3};
  for (const Row& r : rows) {
    Case c;
    c.symmetry = r.sym;
    // Each element gets its own value, 11 to 33, none equal to v, so a write to a wrong position
    // or a copy from a neighbour shows up.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) c.Z012(i, j) = {double(10 * i + j), 0};
    const Case before = c;
    z012toabc::set_item(c, r.item, v);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        bool changed = false;
        for (auto [ri, rj] : r.changed) changed = changed || (ri == i && rj == j);
        EXPECT_TRUE(near(c.Z012(i, j), changed ? v : before.Z012(i, j), 0))
            << "symmetry " << r.sym << " item " << r.item << " [" << i << "][" << j << "]";
      }
  }
}

// Negative numbers and 10 lead to the symmetry question, 9 is the highest item, and 11 or more, or
// text that is no number, gives the error. Input ends right after the choice, so the final screen
// still holds the reply to it.
TEST(Z012toabcSession, ChoicesOutsideTheItemsGoToSymmetryOrError) {
  struct Row {
    const char* choice;
    const char* text;
  } rows[] = {
      {"-1", " Please enter 1 for symmetry or 0 for no symmetry."},
      {"-7", " Please enter 1 for symmetry or 0 for no symmetry."},
      {"10", " Please enter 1 for symmetry or 0 for no symmetry."},
      {"11", "Error: invalid input item. Hit any key to continue."},
      {"500", "Error: invalid input item. Hit any key to continue."},
      {"?", "Error: invalid input item. Hit any key to continue."},
      {"9", " Please enter real(space)imag data for input item #9, then return."},
  };
  harness::TempDir dir;
  for (const Row& r : rows) {
    plat::CapturedRun run = harness::run_session(z012toabc_main, std::string(r.choice) + "\n");
    EXPECT_EQ(run.screen.row(14), r.text) << "choice " << r.choice;
    EXPECT_EQ(run.screen.row(13),
              " --------------------------------------------------------------------------");
  }
}

TEST(Z012toabcSession, ExampleScreenEditsSaveAndRestart) {
  harness::TempDir dir;
  // Even with no input at all, the first run writes the example record before it asks anything.
  plat::CapturedRun first = harness::run_session(z012toabc_main, "");
  EXPECT_EQ(harness::read_file("zpnzabc.sss"), dos(example_file));
  const plat::Screen& s = first.screen;
  EXPECT_EQ(s.row(2), "             Z012 to Zabc matrix conversion");
  EXPECT_EQ(s.row(4), "  Is input matrix symmetrical ? (1=YES, 0=NO) ................: 1");
  EXPECT_EQ(s.row(6), "Zero Sq  (#1)(  2.0000,  2.0000) (#2)( 1.0000,  1.0000) (#3)( 1.0000,  1.0000)");
  EXPECT_EQ(s.row(10).substr(0, 32), "Zaa,Zab,Zac  (  4.0000,  4.0000)");
  EXPECT_EQ(s.row(14), " Select input # to change (0=EXIT, -1= To change symmetry):");
  EXPECT_EQ(s.at(40, 10).bg, plat::BLUE);
  EXPECT_EQ(s.at(1, 10).fg, plat::YELLOW);

  // #4 changes [2][1] only, #2 changes [1][2] and [2][1]; 11 is an error; save.
  plat::CapturedRun edit = harness::run_session(z012toabc_main, "4\n0.5 0\n2\n3 -1\n11\nk0\nY");
  EXPECT_EQ(edit.status, 0);
  EXPECT_EQ(edit.screen.text(), "");
  // Item 4 is entered first and puts 0.5 in [2][1]; item 2 then overwrites it through the symmetry
  // copy, so 3-j1 stands in both places and 0.5 appears nowhere. The k in the input is the key
  // that dismisses the error for 11.
  const std::string edited =
      "1\n"
      " 2.0000   2.0000   3.0000  -1.0000   1.0000   1.0000\n"
      " 3.0000  -1.0000   2.0000   2.0000   1.0000   1.0000\n"
      " 1.0000   1.0000   1.0000   1.0000   2.0000   2.0000\n"
      "N  N  0  90\n";
  EXPECT_EQ(harness::read_file("zpnzabc.sss"), dos(edited));  // the record only

  // Loads the edited record, sets the symmetry flag to 0, leaves and declines to save. The screen
  // must show the new flag while the file still begins with 1.
  plat::CapturedRun again = harness::run_session(z012toabc_main, "-1\n0\n0\nn");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.console.find("Pos Seq  (#4)(  3.0000, -1.0000)"), std::string::npos);
  EXPECT_NE(again.console.find("(1=YES, 0=NO) ................: 0"), std::string::npos);
  EXPECT_EQ(harness::read_file("zpnzabc.sss"), dos(edited));  // N keeps the file
}

TEST(Z012toabcSession, FileThatDoesNotFitIsRefusedWithOneLine) {
  // Each pair is a file content and the message it must produce. The second content drops the
  // final "0" and line end of the example and appends "x", which turns the trailer's 90 into 9x.
  expect_refused(z012toabc_main, "zpnzabc.sss",
                 {
                     {"1\n 2.0000   2.0000\n",
                      "zpnzabc.sss: matrix row 1: [1][2] real part: missing (the file ends early)\n"},
                     {example_file.substr(0, example_file.size() - 2) + "x\n",
                      "zpnzabc.sss: trailer: second number: not a whole number: \"9x\"\n"},
                     {"one\n", "zpnzabc.sss: symmetry line: symmetry flag: not a whole number: \"one\"\n"},
                 });
}

TEST(Z012toabcProgram, ExampleChangeSaveRestartAndPathOnlyFile) {
  harness::TempDir dir;
  // Item 5 is [2][2]; a small y saves just as the capital Y does in the session test.
  harness::ProcessResult made = harness::run_program("z012toabc", "5\n4 4\n0\ny", dir.path());
  EXPECT_EQ(made.status, 0);
  // Z1 raised to 4 + j4: A Z012 Ainv now couples the phases.
  EXPECT_NE(made.err.find("Pos Seq  (#4)(  1.0000,  1.0000) (#5)( 4.0000,  4.0000) (#6)( 1.0000,  1.0000)"),
            std::string::npos);
  EXPECT_EQ(harness::read_text("zpnzabc.sss"),
            "1\n"
            " 2.0000   2.0000   1.0000   1.0000   1.0000   1.0000\n"
            " 1.0000   1.0000   4.0000   4.0000   1.0000   1.0000\n"
            " 1.0000   1.0000   1.0000   1.0000   2.0000   2.0000\n"
            "N  N  0  90\n");
  // The second run changes nothing, so the 4+j4 it displays can come only from the saved record.
  harness::ProcessResult again = harness::run_program("z012toabc", "0\nn", dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.err.find("(#5)( 4.0000,  4.0000)"), std::string::npos);
  EXPECT_NE(again.out.find("i,j,k =  1  1   3"), std::string::npos);

  expect_path_only_copy_refused("z012toabc", "zpnzabc.sss", dir.path());
}
