// yabc2y012: the sequence admittance matrix of a 3-phase star-delta connection with a
// grounded neutral, edited and recomputed on one screen.
#include "linemodels/calcy012.h"
#include "linemodels/calcybus.h"

namespace yabc2y012 {

namespace {

// The screen ends with its menu prompt on row 15. Questions go two rows below it, while the
// invalid-item message replaces the rule on row 14; the next draw restores that rule.
constexpr int prompt_row = 17;
constexpr int error_row = 14;
// The first number after the admittance items 1 to 7; read_choice also maps the -1 offered on the
// screen to it.
constexpr int symmetry_choice = 8;

// The order matters: calcybus leaves the phase matrix in c.Y, and calcy012 turns that same matrix
// into sequence values. Running calcy012 again without calcybus would transform an already
// transformed matrix.
void solve(Case& c) {
  calcybus(c);
  calcy012(c);
}

// The colours are set before clrscr so that the cleared screen takes them.
void draw(const Case& c) {
  const ComplexMatrix& in = c.input;
  const ComplexMatrix4& s = c.shown;
  plat::textcolor(plat::YELLOW);
  plat::textbackground(plat::BLUE);
  plat::clrscr();
  plat::cprintf(
      "\r\n             Yabc to Y012 matrix conversion\r\n"
      "--------------------------------------------------------------------------\r\n"
      "    Symmetry in abc components ? (1=YES, 0=NO) ..................: %d",
      c.symmetry);
  plat::cprintf("\r\na,b,c INPUTS:    (Real part, imag part)\r\n");
  plat::cprintf("(#1 YaN)(%6.3f, %6.3f) (#2 YbN)(%6.3f, %6.3f) (#3 YcN)(%6.3f, %6.3f)\r\n", in(1, 1).re,
                in(1, 1).im, in(2, 2).re, in(2, 2).im, in(3, 3).re, in(3, 3).im);
  plat::cprintf("(#4 Yab)(%6.3f, %6.3f) (#5 Yac)(%6.3f, %6.3f) (#6 Ybc)(%6.3f, %6.3f)\r\n", in(1, 2).re,
                in(1, 2).im, in(1, 3).re, in(1, 3).im, in(2, 3).re, in(2, 3).im);
  plat::cprintf(
      "                          (#7 YNG, Neutral-to-Ground) (%7.3f, %7.3f)\r\n Y012 CALCULATED VALUES:\r\n"
      "--------------------------------------------------------------------------\r\n"
      "Zero Sq   ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n"
      "Pos Seq   ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n"
      "Neg Seq   ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n"
      "--------------------------------------------------------------------------\r\n"
      " Select input # to change (0=EXIT, -1= To change symmetry): ",
      c.YNG.re, c.YNG.im, s(1, 1).re, s(1, 1).im, s(1, 2).re, s(1, 2).im, s(1, 3).re, s(1, 3).im, s(2, 1).re,
      s(2, 1).im, s(2, 2).re, s(2, 2).im, s(2, 3).re, s(2, 3).im, s(3, 1).re, s(3, 1).im, s(3, 2).re,
      s(3, 2).im, s(3, 3).re, s(3, 3).im);
}

// The record must come first, since read_case starts at the top of the file; the result after it
// is for the reader only.
void save(const Case& c) {
  plat::save_case_file(case_file, [&](plat::TextFile& f) {
    write_record(f, c);
    write_result(f, c);
  });
}

}  // namespace

}  // namespace yabc2y012

int yabc2y012_main() {
  using namespace yabc2y012;
  Case c;
  linemodels::start_program(c, case_file, example_case());
  plat::tprintf("from file abc's %d  %7.4f  %7.4f  %7.4f  %7.4f  %7.4f  %7.4f %s    %s    %d    %d\n",
                c.symmetry, c.input(1, 1).re, c.input(1, 1).im, c.input(1, 2).re, c.input(1, 2).im,
                c.input(1, 3).re, c.input(1, 3).im, c.trailer.word1.c_str(), c.trailer.word2.c_str(),
                c.trailer.n1, c.trailer.n2);
  // draw shows c.shown, so the case is solved once before the first screen.
  solve(c);

  for (;;) {
    draw(c);
    const int choice = linemodels::read_choice(symmetry_choice);
    if (choice == 0) {
      if (linemodels::wants_save(prompt_row)) save(c);
      plat::leave_console();
      return 0;
    }
    // Zero has left the loop and negatives have become 8, so choice is 1 to 7 here and the range
    // checks in item_value and set_item hold.
    if (choice < symmetry_choice) {
      Complex v = linemodels::ask_complex(choice, prompt_row, item_value(c, choice));
      if (const char* refused = set_item(c, choice, v)) linemodels::message_and_key(prompt_row, refused);
    } else if (choice == symmetry_choice) {
      // A flag changed to 1 does not level the admittances already stored; it takes effect when
      // set_item next stores one of items 1 to 6.
      linemodels::ask_symmetry(prompt_row, "Please enter 1 for symmetry, or 0 for non-symmetry.", c.symmetry);
    } else {
      linemodels::invalid_item(error_row);
    }
    solve(c);
  }
}
