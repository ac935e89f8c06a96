/*
 * Checks the reduction of a star-delta connection with a grounded neutral to a 3x3 phase matrix,
 * and that matrix's conversion to sequence components. The first tests call the calculation
 * directly, where the operators must be set before calcybus builds Y and calcy012 then replaces Y
 * by its sequence form. The next ones cover storing a single typed item, and the rest drive whole
 * sessions, in the process and as an executable, comparing screen, trace and saved file. Expected
 * values come from closed formulas or from solving the circuit by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "linemodels/calcy012.h"
#include "linemodels/calcybus.h"
#include "tests/harness/session.h"
#include "tests/linemodels/matrix_checks.h"

int yabc2y012_main();

using plat::Complex;
using yabc2y012::Case;

namespace {

// Works on its own copy, so the caller's case stays unsolved. The order matters: calcy012
// transforms the Y that calcybus leaves behind, and afterwards the phase matrix is gone from Y.
// Both steps write a trace, so callers open a CaptureScope first.
Case solved(Case c) {
  c.ops = linemodels::build_sequence_operators();
  yabc2y012::calcybus(c);
  yabc2y012::calcy012(c);
  return c;
}

// The diagonal of input holds the branches to the neutral and the upper triangle those between
// phases. The lower triangle is left as constructed because the calculation does not read it.
Case star_delta(Complex Ys, Complex Yd, Complex YNG) {
  Case c;
  for (int i = 1; i <= 3; ++i) c.input(i, i) = Ys;
  c.input(1, 2) = c.input(1, 3) = c.input(2, 3) = Yd;
  c.YNG = YNG;
  return c;
}

// The record as the program writes it.
std::string record(int sym, const std::string& rows, const std::string& yng,
                   const std::string& trailer = "N  N  0  90") {
  // `rows` must bring its own line ends, while yng and trailer get theirs here. The text has plain
  // newlines: compare it with read_text, or pass it through dos first to compare with read_file.
  return std::to_string(sym) + "\n" + rows + yng + "\n" + trailer + "\n";
}
const std::string example_rows =
    " 2.0000   2.0000   0.0000   0.0000   0.0000   0.0000\n"
    " 0.0000   0.0000   2.0000   2.0000   0.0000   0.0000\n"
    " 0.0000   0.0000   0.0000   0.0000   2.0000   2.0000\n";

// Rows 1..3 of the appended Y012 result: six numbers each.
std::vector<std::vector<double>> result_rows(const std::string& text) {
  // Headings and the case record are skipped without special care, because a line counts only if
  // all six numbers are read from the parenthesised pairs. Record lines have no opening
  // parenthesis and fail at once. Indices 2k and 2k+1 of a row are the real and imaginary parts of
  // entry k, counted from 0.
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<double> v(6);
    if (std::sscanf(line.c_str(), " (%lf , %lf) (%lf , %lf) (%lf , %lf)", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5]) == 6)
      rows.push_back(v);
  }
  return rows;
}

}  // namespace

TEST(Calcybus, ExampleGivesYabcAndY012WithTraces) {
  plat::CaptureScope cap;
  Case c = yabc2y012::example_case();
  c.ops = linemodels::build_sequence_operators();
  yabc2y012::calcybus(c);
  // Eliminating the neutral subtracts Ys * Ys / (3 Ys + YNG) from every entry. With Ys = 2+j2 and
  // YNG = 1+j1 that is 4/7 in both parts, so the diagonal becomes 2 - 4/7 = 10/7 and the other
  // entries 0 - 4/7.
  const Complex d{10.0 / 7, 10.0 / 7}, o{-4.0 / 7, -4.0 / 7};
  expect_matrix(
      c.Y, [&](int i, int j) { return i == j ? d : o; }, 1e-6, "Yabc");
  yabc2y012::calcy012(c);
  // For a balanced matrix the zero sequence is diagonal plus twice off-diagonal, 10/7 - 8/7 = 2/7,
  // and the other two are diagonal minus off-diagonal, 10/7 + 4/7 = 2. The tolerance is wider than
  // for Yabc because the rounded operator a enters here.
  const Complex Y0{2.0 / 7, 2.0 / 7}, Y1{2.0, 2.0};
  auto want = [&](int i, int j) { return i != j ? Complex{} : i == 1 ? Y0 : Y1; };
  expect_matrix(c.Y, want, 5e-5, "Y012");
  expect_matrix(c.shown, want, 5e-5, "shown Y012");

  const std::string& t = cap.trace();
  EXPECT_EQ(t.rfind("Enter calcybus\ni =   1\n", 0), 0u);
  // The neutral's row: -YaN, -YbN, -YcN and YaN + YbN + YcN + YNG.
  EXPECT_NE(
      t.find("i =   4\n-2.0000  -2.0000 -2.0000  -2.0000 -2.0000  -2.0000  7.0000   7.0000 \nYabc i =   1\n"
             " 1.4286   1.4286 -0.5714  -0.5714 -0.5714  -0.5714 \n"),
      std::string::npos);
  // The last two numbers are a running sum over k. For the zero-sequence entry each step adds a
  // third of 2/7: 0.0952 after k = 1 and the full 0.2857 after k = 3.
  EXPECT_NE(t.find("Return from calcybus\ni,j,k =  1  1   1   0.0952   0.0952\n"), std::string::npos);
  EXPECT_NE(t.find("i,j,k =  1  1   3   0.2857   0.2857\n"), std::string::npos);
  EXPECT_NE(t.find("i,j,k =  3  3   3   2.0000   2.0000\n"), std::string::npos);
}

// A balanced star Ys grounded through YNG in parallel with a delta Yd: the delta has
// no zero-sequence path and looks like a star of 3 Yd to the positive and negative
// sequences; the star's zero sequence sees YNG in series with 3 Ys per phase.
TEST(Calcy012, BalancedStarDeltaIsDiagonalInSequences) {
  struct Row {
    Complex Ys, Yd, YNG;
  } rows[] = {
      {{2, 2}, {0, 0}, {1, 1}},        // the example
      {{1, -3}, {0.5, -2}, {0, 0}},    // ungrounded star: no zero sequence at all
      {{1, -3}, {0.5, -2}, {1e3, 0}},  // nearly solid grounding
      {{0.2, -5}, {0, 0.3}, {0.1, -1}},
  };
  plat::CaptureScope cap;
  for (const Row& r : rows) {
    Case c = solved(star_delta(r.Ys, r.Yd, r.YNG));
    // For the second row Y0 is 0 because YNG is 0, and Y1 = (1 - j3) + 3 (0.5 - j2) = 2.5 - j9. In
    // the third row YNG dwarfs 3 Ys, so Y0 comes close to Ys itself.
    const Complex Y0 = r.Ys * r.YNG / (Complex{3} * r.Ys + r.YNG), Y1 = r.Ys + Complex{3} * r.Yd;
    expect_matrix(
        c.Y, [&](int i, int j) { return i != j   ? Complex{}
                                        : i == 1 ? Y0
                                                 : Y1; }, 2e-5, "Y012");
  }
}

// An unbalanced connection against the circuit itself: for phase voltages V the neutral
// floats to Vn = sum(YpN Vp) / (sum YpN + YNG), and the current into phase p is
// YpN (Vp - Vn) + sum over q of Ypq (Vp - Vq).
TEST(Calcybus, UnbalancedYabcGivesTheCircuitsPhaseCurrents) {
  plat::CaptureScope cap;
  Case c;
  c.input(1, 1) = {1, -2};
  c.input(2, 2) = {0.5, -4};
  c.input(3, 3) = {3, 1};
  c.input(1, 2) = {0.25, -1};
  c.input(1, 3) = {0, 2};
  c.input(2, 3) = {1.5, 0};
  // A value far larger than the others, so that reading this place by mistake would upset every
  // comparison below.
  c.input(2, 1) = {99, 99};  // the lower triangle takes no part
  c.YNG = {0.7, -0.3};
  c.ops = linemodels::build_sequence_operators();
  yabc2y012::calcybus(c);
  // Element 0 is a filler that lets phase numbers 1 to 3 serve as subscripts.
  const Complex V[4] = {{}, {1, 0.2}, {-0.4, -0.9}, {-0.6, 0.8}};
  // Orders the pair so that only the upper triangle is read: Y(2, 1) takes input(1, 2) and never
  // the 99 planted below the diagonal.
  auto Y = [&](int p, int q) { return c.input(std::min(p, q), std::max(p, q)); };
  // The denominator starts with the ground branch and collects the three star branches: (0.7 -
  // j0.3) + (1 - j2) + (0.5 - j4) + (3 + j1) = 5.2 - j5.3.
  Complex num, den = c.YNG;
  for (int p = 1; p <= 3; ++p) {
    num += Y(p, p) * V[p];
    den += Y(p, p);
  }
  const Complex Vn = num / den;
  for (int p = 1; p <= 3; ++p) {
    // `want` is the current from the circuit with its neutral still present, `got` the one from
    // the reduced matrix, where the neutral no longer appears. Both start before the loop and
    // gather their terms in it.
    Complex want = Y(p, p) * (V[p] - Vn), got;
    for (int q = 1; q <= 3; ++q) {
      if (q != p) want += Y(p, q) * (V[p] - V[q]);
      got += c.Y(p, q) * V[q];
    }
    // The tolerance can be this tight because the sequence operator plays no part in Yabc.
    EXPECT_TRUE(near(got, want, 1e-12)) << "phase " << p;
  }
}

TEST(Yabc2y012Items, SymmetryCopiesToTheSiblingsOfTheGroup) {
  // Items 1 to 3 are the star branches, 4 to 6 the delta branches ab, ac and bc, and 7 is YNG,
  // which has no place in the matrix and so an empty list. The last two rows show that only a flag
  // of exactly 1 copies; 2 and -1 act like 0.
  struct Row {
    short sym;
    int item;
    std::vector<std::pair<int, int>> changed;  // places in the input matrix
  } rows[] = {
      {1, 1, {{1, 1}, {2, 2}, {3, 3}}},
      {1, 2, {{1, 1}, {2, 2}, {3, 3}}},
      {1, 3, {{1, 1}, {2, 2}, {3, 3}}},
      {1, 4, {{1, 2}, {1, 3}, {2, 3}}},
      {1, 5, {{1, 2}, {1, 3}, {2, 3}}},
      {1, 6, {{1, 2}, {1, 3}, {2, 3}}},
      {1, 7, {}},
      {0, 1, {{1, 1}}},
      {0, 2, {{2, 2}}},
      {0, 3, {{3, 3}}},
      {0, 4, {{1, 2}}},
      {0, 5, {{1, 3}}},
      {0, 6, {{2, 3}}},
      {0, 7, {}},
      {2, 1, {{1, 1}}},
      {-1, 5, {{1, 3}}},
  };
  // No entry of the filled matrix, nor YNG, equals 9 - j9, so a changed place cannot be mistaken
  // for an old one.
  const Complex v{9, -9};
  for (const Row& r : rows) {
    Case c;
    c.symmetry = r.sym;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) c.input(i, j) = {double(i), double(j)};
    c.YNG = {5, 5};
    const Case before = c;
    // A null result means the value was stored; otherwise set_item returns a reason.
    ASSERT_EQ(yabc2y012::set_item(c, r.item, v), nullptr);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        bool changed = false;
        for (auto [ri, rj] : r.changed) changed = changed || (ri == i && rj == j);
        const Complex want = changed ? v : before.input(i, j);
        // Tolerance 0 asks for exact equality, since storing must neither round the new value nor
        // touch its neighbours.
        EXPECT_TRUE(near(c.input(i, j), want, 0))
            << "symmetry " << r.sym << " item " << r.item << " [" << i << "][" << j << "]";
      }
    EXPECT_TRUE(near(c.YNG, r.item == 7 ? v : before.YNG, 0)) << "item " << r.item;
    EXPECT_TRUE(near(yabc2y012::item_value(c, r.item), v, 0));
  }
}

TEST(Yabc2y012Items, ValueThatLeavesTheNeutralWithoutSelfAdmittanceIsRefused) {
  struct Row {
    short sym;
    Complex star[3], YNG;
    int item;
    Complex typed;
    bool stored;
  } rows[] = {
      {1, {{1, 0}, {1, 0}, {1, 0}}, {0, 0}, 1, {0, 0}, false},  // all four zero
      {0, {{1, 0}, {0, 0}, {0, 0}}, {0, 0}, 1, {0, 0}, false},
      {0, {{0, 0}, {0, 0}, {0, 0}}, {2, 1}, 7, {0, 0}, false},
      {0, {{1, 0}, {0, 0}, {0, 0}}, {0, 0}, 7, {-1, 0}, false},  // a sum that cancels
      {0, {{1, 0}, {0, 0}, {0, 0}}, {0, 0}, 2, {0, 0}, true},
      {1, {{1, 0}, {1, 0}, {1, 0}}, {0, 0}, 4, {0, 0}, true},  // the delta has no say
      // The node's self-admittance YaN + Yab + Yac is traced as a 32-bit real.
      {0, {{3e38, 0}, {1, 0}, {0, 0}}, {0, 0}, 4, {3e38, 0}, false},
      {0, {{0, 3e38}, {1, 0}, {0, 0}}, {0, 0}, 7, {0, 3e38}, false},  // the neutral's sum
      {0, {{3e38, 0}, {1, 0}, {0, 0}}, {0, 0}, 4, {3e37, 0}, true},
  };
  // The 32-bit limit is about 3.4e38. Yab = 3e38 beside YaN = 3e38 would sum to 6e38 and is
  // refused, while 3e37 gives 3.3e38 and still fits.
  for (const Row& r : rows) {
    Case c;
    c.symmetry = r.sym;
    for (int i = 1; i <= 3; ++i) c.input(i, i) = r.star[i - 1];
    c.YNG = r.YNG;
    const Case before = c;
    EXPECT_EQ(yabc2y012::set_item(c, r.item, r.typed) == nullptr, r.stored) << "item " << r.item;
    if (!r.stored) {
      // A refusal must undo or avoid the sibling copies too: in the first row a typed zero would
      // otherwise have cleared all three star branches.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_TRUE(near(c.input(i, j), before.input(i, j), 0));
      EXPECT_TRUE(near(c.YNG, before.YNG, 0));
    }
    // Holds after a refusal as well as after a store, so calcybus can always divide by the
    // neutral's diagonal.
    EXPECT_FALSE(yabc2y012::neutral_diagonal(c).is_zero());
  }
}

TEST(Yabc2y012Session, ExampleScreenThenEditsSaveAndRestart) {
  harness::TempDir dir;
  // End of input at the first choice: the screen as first drawn.
  plat::CapturedRun first = harness::run_session(yabc2y012_main, "");
  // The example is already on disk although the input ended at the first choice: it is written at
  // the start, not by a save.
  EXPECT_EQ(harness::read_file("Yabcypn.sss"), dos(record(1, example_rows, " 1.0000   1.0000")));
  EXPECT_EQ(first.trace.rfind(
                "from file abc's 1   2.0000   2.0000   0.0000   0.0000   0.0000   0.0000 N    N    0    90\n"
                "Enter calcybus\n",
                0),
            0u);
  const plat::Screen& s = first.screen;
  EXPECT_EQ(s.row(2), "             Yabc to Y012 matrix conversion");
  EXPECT_EQ(s.row(4), "    Symmetry in abc components ? (1=YES, 0=NO) ..................: 1");
  EXPECT_EQ(s.row(6), "(#1 YaN)( 2.000,  2.000) (#2 YbN)( 2.000,  2.000) (#3 YcN)( 2.000,  2.000)");
  EXPECT_EQ(s.row(8), "                          (#7 YNG, Neutral-to-Ground) (  1.000,   1.000)");
  EXPECT_EQ(s.row(11), "Zero Sq   (  0.2857,  0.2857)     ( 0.0000,  0.0000)     ( 0.0000,  0.0000)");
  EXPECT_EQ(s.row(15), " Select input # to change (0=EXIT, -1= To change symmetry):");
  EXPECT_EQ(s.at(1, 2).fg, plat::YELLOW);
  EXPECT_EQ(s.at(80, 20).bg, plat::BLUE);

  // 9: error and nothing changes; -5: symmetry off; #4 then sets Yab alone; save.
  plat::CapturedRun edit = harness::run_session(yabc2y012_main, "9\nk-5\n0\n4\n1 0\n0\ny");
  EXPECT_EQ(edit.status, 0);
  EXPECT_NE(edit.console.find("Error: invalid input item. Hit any key to continue."), std::string::npos);
  EXPECT_NE(edit.console.find("Please enter 1 for symmetry, or 0 for non-symmetry."), std::string::npos);
  EXPECT_NE(edit.console.find(" Please enter real(space)imag data for input item #4, then return."),
            std::string::npos);
  EXPECT_NE(edit.console.find(" Would you like to save the current data? (Y/N):"), std::string::npos);
  EXPECT_EQ(edit.screen.text(), "");  // left cleared
  EXPECT_EQ(edit.screen.fg(), plat::WHITE);
  EXPECT_EQ(edit.screen.bg(), plat::BLACK);
  const std::string saved = harness::read_text("Yabcypn.sss");
  // Only the ab entry differs from the example. With symmetry switched off first, ac and bc keep
  // their zeros.
  const std::string edited = record(0,
                                    " 2.0000   2.0000   1.0000   0.0000   0.0000   0.0000\n"
                                    " 0.0000   0.0000   2.0000   2.0000   0.0000   0.0000\n"
                                    " 0.0000   0.0000   0.0000   0.0000   2.0000   2.0000\n",
                                    " 1.0000   1.0000");
  // Stops the test on a mismatch, because the substr on the next line would throw if the file were
  // shorter than the record.
  ASSERT_EQ(saved.substr(0, edited.size()), edited);
  const std::string result = saved.substr(edited.size());
  EXPECT_EQ(result.rfind(" Y012 matrix.\n Zero sequence to pos. to neg. components.\n (", 0), 0u);
  EXPECT_NE(result.find("\n Positive sequence components.\n ("), std::string::npos);
  EXPECT_NE(result.find("\n Negative sequence components.\n ("), std::string::npos);
  // A delta branch a-b alone has no zero-sequence path: row 1 stays that of the star.
  std::vector<std::vector<double>> y = result_rows(result);
  ASSERT_EQ(y.size(), 3u);
  // The exact value is 2/7 = 0.2857, about 0.0003 from the 0.286 used here, which the tolerance of
  // 0.0006 covers.
  EXPECT_NEAR(y[0][0], 0.286, 6e-4);
  EXPECT_NEAR(y[0][1], 0.286, 6e-4);
  for (int k = 2; k < 6; ++k) EXPECT_NEAR(y[0][k], 0.0, 6e-4);
  // A single branch adds Yab |1 - a^2|^2 / 3 = Yab to the positive sequence, because the squared
  // magnitude is 3. Hence 2 + 1 = 3 for the real part, and an unchanged 2 for the imaginary part.
  EXPECT_NEAR(y[1][2], 3.0, 6e-4);  // Y1 = Ys + Yab
  EXPECT_NEAR(y[1][3], 2.0, 6e-4);

  // Restart: the saved case is read back; answering N leaves the file as it was.
  const std::string bytes = harness::read_file("Yabcypn.sss");
  plat::CapturedRun again = harness::run_session(yabc2y012_main, "0\nn");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(
      again.trace.rfind(
          "from file abc's 0   2.0000   2.0000   1.0000   0.0000   0.0000   0.0000 N    N    0    90\n", 0),
      0u);
  EXPECT_EQ(harness::read_file("Yabcypn.sss"), bytes);
}

TEST(Yabc2y012Session, ChoicesOutsideTheItemsGoToSymmetryOrError) {
  // 8 belongs to the symmetry question just like the negative choices, and errors begin at 9. Text
  // that is no number is treated as an invalid item as well.
  struct Row {
    const char* choice;
    int row;
    const char* text;
  } rows[] = {
      {"-1", 17, "Please enter 1 for symmetry, or 0 for non-symmetry."},
      {"-5", 17, "Please enter 1 for symmetry, or 0 for non-symmetry."},
      {"8", 17, "Please enter 1 for symmetry, or 0 for non-symmetry."},
      {"9", 14, "Error: invalid input item. Hit any key to continue."},
      {"32767", 14, "Error: invalid input item. Hit any key to continue."},
      {"abc", 14, "Error: invalid input item. Hit any key to continue."},
      {"7", 17, " Please enter real(space)imag data for input item #7, then return."},
  };
  // One folder serves every row: no run gets as far as a save, so each later run reads the same
  // example that the first one wrote.
  harness::TempDir dir;
  for (const Row& r : rows) {
    // The run ends at the read that follows the prompt: the screen shows it.
    plat::CapturedRun run = harness::run_session(yabc2y012_main, std::string(r.choice) + "\n");
    EXPECT_EQ(run.screen.row(r.row), r.text) << "choice " << r.choice;
    EXPECT_EQ(run.screen.row(15), " Select input # to change (0=EXIT, -1= To change symmetry):") << r.choice;
  }
}

TEST(Yabc2y012Session, TypedValueThatIsolatesTheNeutralIsNotStored) {
  harness::TempDir dir;
  // This case is acceptable as it stands, with 1 + 1 + 1 + 0 = 3 at the neutral. Since symmetry is
  // on, typing zero for item 1 would clear all three star branches and bring the sum to 0.
  const std::string ungrounded = record(1,
                                        " 1.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
                                        " 0.0000   0.0000   1.0000   0.0000   0.0000   0.0000\n"
                                        " 0.0000   0.0000   0.0000   0.0000   1.0000   0.0000\n",
                                        " 0.0000   0.0000");
  harness::write_file("Yabcypn.sss", ungrounded);
  const std::string message =
      " Not stored: the neutral's YaN+YbN+YcN+YNG would be 0. Hit any key to continue.";
  plat::CapturedRun shown = harness::run_session(yabc2y012_main, "1\n0 0\n");
  EXPECT_EQ(shown.screen.row(17), message);
  plat::CapturedRun run = harness::run_session(yabc2y012_main, "1\n0 0\nk0\ny");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.trace.find("nan"), std::string::npos);
  // Only the leading record is compared, because the save appends the Y012 result behind it.
  EXPECT_EQ(harness::read_text("Yabcypn.sss").substr(0, ungrounded.size()), ungrounded);
}

TEST(Yabc2y012Session, FileThatDoesNotFitIsRefusedWithOneLine) {
  // A message names the file, the line's role, the field and then the reason. The cases cover a
  // sum of zero, a missing field, a word of five characters where four fit, text in place of a
  // number, and a flag too large for its type.
  expect_refused(
      yabc2y012_main, "Yabcypn.sss",
      {
          {record(1,
                  " 0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
                  " 0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
                  " 0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n",
                  " 0.0000   0.0000"),
           "Yabcypn.sss: neutral-to-ground line: YNG: YaN + YbN + YcN + YNG is 0, so the neutral cannot be "
           "eliminated\n"},
          {record(1, example_rows, " 1.0000   1.0000", "N  N  0"),
           "Yabcypn.sss: trailer: second number: missing (the file ends early)\n"},
          {record(1, example_rows, " 1.0000   1.0000", "NORTH  N  0  90"),
           "Yabcypn.sss: trailer: first word: \"NORTH\" longer than 4 characters\n"},
          {record(1, example_rows, " 1.0000   x"),
           "Yabcypn.sss: neutral-to-ground line: YNG imaginary part: not a number: \"x\"\n"},
          {"70000\n", "Yabcypn.sss: symmetry line: symmetry flag: out of range: 70000\n"},
      });
}

TEST(Yabc2y012Program, ExampleChangeSaveRestartAndPathOnlyFile) {
  harness::TempDir dir;
  harness::ProcessResult made = harness::run_program("yabc2y012", "4\n1 0\n0\ny", dir.path());
  EXPECT_EQ(made.status, 0);
  // Symmetry is on in the example, so typing item 4 alone must show the same value under items 5
  // and 6.
  EXPECT_NE(made.err.find("(#4 Yab)( 1.000,  0.000) (#5 Yac)( 1.000,  0.000) (#6 Ybc)( 1.000,  0.000)"),
            std::string::npos);
  const std::string saved = harness::read_text("Yabcypn.sss");
  EXPECT_EQ(saved.rfind(record(1,
                               " 2.0000   2.0000   1.0000   0.0000   1.0000   0.0000\n"
                               " 0.0000   0.0000   2.0000   2.0000   1.0000   0.0000\n"
                               " 0.0000   0.0000   0.0000   0.0000   2.0000   2.0000\n",
                               " 1.0000   1.0000"),
                        0),
            0u);
  std::vector<std::vector<double>> y = result_rows(saved);
  ASSERT_EQ(y.size(), 3u);
  // All three delta branches are 1 now, so the real part is 2 + 3 * 1 = 5. Index 4 of the last row
  // is the matching negative-sequence entry.
  EXPECT_NEAR(y[1][2], 5.0, 6e-4);  // Y1 = Ys + 3 Yd
  EXPECT_NEAR(y[2][4], 5.0, 6e-4);

  harness::ProcessResult again = harness::run_program("yabc2y012", "0\nn", dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(
      again.out.rfind(
          "from file abc's 1   2.0000   2.0000   1.0000   0.0000   1.0000   0.0000 N    N    0    90\n", 0),
      0u);
  // The screen shows 4.9999 and not 5.0000 because the operator a is rounded; a more exact a would
  // change this text.
  EXPECT_NE(again.err.find("Pos Seq   (  0.0000,  0.0000)     ( 4.9999,  2.0000)"), std::string::npos);

  // A copy found only along PATH is not the file the program opens.
  expect_path_only_copy_refused("yabc2y012", "Yabcypn.sss", dir.path());
}
