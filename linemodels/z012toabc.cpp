// z012toabc: the phase impedance matrix of a sequence impedance matrix, edited and
// recomputed on one screen.
#include "linemodels/calczabc.h"

namespace z012toabc {

namespace {

constexpr int prompt_row = 14;  // prompts and the error message
// One above the last matrix item, #9, so the main loop can take a smaller nonzero choice as an
// item number.
constexpr int symmetry_choice = 10;

// Repaints the whole screen from the case and computes nothing: the lower block is c.shown as
// calczabc last left it, so an edit must be followed by calczabc before the next draw.
void draw(const Case& c) {
  const ComplexMatrix4& z = c.Z012;
  const ComplexMatrix4& s = c.shown;
  plat::textcolor(plat::YELLOW);
  plat::textbackground(plat::BLUE);
  plat::clrscr();
  plat::cprintf(
      "\r\n             Z012 to Zabc matrix conversion\r\n"
      " --------------------------------------------------------------------------\r\n"
      "  Is input matrix symmetrical ? (1=YES, 0=NO) ................: %d\r\n Z012 INPUTS:\r\n"
      "Zero Sq  (#1)( %7.4f, %7.4f) (#2)(%7.4f, %7.4f) (#3)(%7.4f, %7.4f)\r\n"
      "Pos Seq  (#4)( %7.4f, %7.4f) (#5)(%7.4f, %7.4f) (#6)(%7.4f, %7.4f)\r\n"
      "Neg Seq  (#7)( %7.4f, %7.4f) (#8)(%7.4f, %7.4f) (#9)(%7.4f, %7.4f)\r\n",
      c.symmetry, z(1, 1).re, z(1, 1).im, z(1, 2).re, z(1, 2).im, z(1, 3).re, z(1, 3).im, z(2, 1).re,
      z(2, 1).im, z(2, 2).re, z(2, 2).im, z(2, 3).re, z(2, 3).im, z(3, 1).re, z(3, 1).im, z(3, 2).re,
      z(3, 2).im, z(3, 3).re, z(3, 3).im);
  plat::cprintf(
      " a,b,c CALCULATED VALUES:\r\n"
      "Zaa,Zab,Zac  ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n"
      "Zba,Zbb,Zbc  ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n"
      "Zca,Zcb,Zcc  ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n"
      " --------------------------------------------------------------------------\r\n"
      " Select input # to change (0=EXIT, -1= To change symmetry): ",
      s(1, 1).re, s(1, 1).im, s(1, 2).re, s(1, 2).im, s(1, 3).re, s(1, 3).im, s(2, 1).re, s(2, 1).im,
      s(2, 2).re, s(2, 2).im, s(2, 3).re, s(2, 3).im, s(3, 1).re, s(3, 1).im, s(3, 2).re, s(3, 2).im,
      s(3, 3).re, s(3, 3).im);
}

}  // namespace

}  // namespace z012toabc

int z012toabc_main() {
  using namespace z012toabc;
  Case c;
  linemodels::start_program(c, case_file, example_case());
  // The loop draws before it calculates, so the first screen needs this extra run.
  calczabc(c);

  for (;;) {
    draw(c);
    const int choice = linemodels::read_choice(symmetry_choice);
    // Has to be tested before the item branch, because 0 is also below symmetry_choice.
    if (choice == 0) {
      // Edits live only in memory until this point; leaving without saving drops them.
      if (linemodels::wants_save(prompt_row))
        plat::save_case_file(case_file, [&](plat::TextFile& f) { write_record(f, c); });
      plat::leave_console();
      return 0;
    }
    if (choice < symmetry_choice) {
      const Complex current = c.Z012(linemodels::item_row(choice), linemodels::item_column(choice));
      // Goes through set_item instead of assigning to Z012, so that a symmetric case also gets its
      // mirror entry.
      set_item(c, choice, linemodels::ask_complex(choice, prompt_row, current));
    } else if (choice == symmetry_choice) {
      // Only the flag is passed, so entries already in Z012 stay as they are; mirroring happens
      // when #2, #3 or #6 is next entered.
      linemodels::ask_symmetry(prompt_row, " Please enter 1 for symmetry or 0 for no symmetry.", c.symmetry);
    } else {
      linemodels::invalid_item(prompt_row);
    }
    // Runs after an invalid choice too, which merely recalculates from unchanged inputs.
    calczabc(c);
  }
}
