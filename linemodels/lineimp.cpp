// lineimp: the 0,1,2 series impedance of a single or double-hung 3-phase line with up
// to three shield wires, from the positions of its wires (l_param.sss).
#include "linemodels/calclinez.h"
#include "linemodels/line_case.h"
#include "loadflow/clearlineat.h"
#include "platform/console.h"

namespace lineimp {
namespace {

using linemodels::Program;

constexpr int item_row = 17;

void draw(const LineImp& c) {
  const LineCase& l = c.line;
  plat::cprintf(
      "\r\n       3-phase Transmission Line Parameter Calculations\r\n "
      "-----------------------------------------------------------------------------\r\n    Double-Hung "
      "Circuit "
      "ABC, and a'b'c' ? (1=YES, 0=NO) ..................: %d\r\n",
      l.dble);
  plat::cprintf(
      " Cond R,xa,xpa %7.4f %7.4f %7.4f Shld R,xas,xps =%7.4f %7.4f %7.4f \r\n---INPUT -----         x-y "
      "position of conductors  (feet)     --------------- \r\n",
      l.rc, l.xa, l.xpa, l.rs, l.xas, l.xps);
  const Complex s1 = l.shield(1), s2 = l.shield(2), s3 = l.shield(3);
  switch (l.nshields) {
    case 3:
      plat::cprintf("Shields (#1)( %5.2f, %5.2f) (#2)(%5.2f, %5.2f) (#3)(%5.2f, %5.2f) \r\n", s1.re, s1.im,
                    s2.re, s2.im, s3.re, s3.im);
      break;
    case 2:
      plat::cprintf("Shields (#1)( %5.2f, %5.2f) (#2)(%5.2f, %5.2f)                    \r\n", s1.re, s1.im,
                    s2.re, s2.im);
      break;
    case 1:
      plat::cprintf("Shields (#1)( %5.2f, %5.2f) \r\n", s1.re, s1.im);
      break;
    case 0:
      plat::cputs("Shields (none) \r\n");
      break;
  }
  const auto& R = c.Result012;
  const Complex a = l.phase(1, 1), b = l.phase(2, 1), cc = l.phase(3, 1);
  const Complex ap = l.phase(1, 2), bp = l.phase(2, 2), cp = l.phase(3, 2);
  if (l.dble == 1) {
    plat::cprintf(
        " A and a'            (#4)( %5.2f, %5.2f) (#5)(%5.2f, %5.2f) \r\n B and b'            (#6)( %5.2f, "
        "%5.2f) "
        "(#7)(%5.2f, %5.2f) \r\n C and c'            (#8)( %5.2f, %5.2f) (#9)(%5.2f, %5.2f) \r\n--- OUTPUT "
        "-- "
        "matrix of non-transposed 0,1,2 complex  Ohms/mile ------------- \r\nZero      ( %7.4f, %7.4f)     "
        "(%7.4f, "
        "%7.4f)     (%7.4f, %7.4f)\r\nPos Seq   ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\nNeg "
        "Seq "
        "  ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n "
        "-----------------------------------------------------------------------------\r\nInput: -1 for "
        "configuration data, 0 to exit, 1,2,3...for x-y #dimensions: ",
        a.re, a.im, ap.re, ap.im, b.re, b.im, bp.re, bp.im, cc.re, cc.im, cp.re, cp.im, R.re[1][1],
        R.im[1][1], R.re[1][2], R.im[1][2], R.re[1][3], R.im[1][3], R.re[2][1], R.im[2][1], R.re[2][2],
        R.im[2][2], R.re[2][3], R.im[2][3], R.re[3][1], R.im[3][1], R.re[3][2], R.im[3][2], R.re[3][3],
        R.im[3][3]);
  } else if (l.dble == 0) {
    plat::cprintf(
        " A                   (#4)( %5.2f, %5.2f)  \r\n B                   (#6)( %5.2f, %5.2f)  \r\n C      "
        "     "
        "        (#8)( %5.2f, %5.2f)  \r\n--- OUTPUT -- matrix of non-transposed 0,1,2 complex  Ohms/mile "
        "------------- \r\nZero      ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\nPos Seq   ( "
        "%7.4f, "
        "%7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\nNeg Seq   ( %7.4f, %7.4f)     (%7.4f, %7.4f)     "
        "(%7.4f, "
        "%7.4f)\r\n -----------------------------------------------------------------------------\r\nInput: "
        "-1 "
        "for config. data, 0 to exit, 1,2,3...for x-y dimen. or cond. type: ",
        a.re, a.im, b.re, b.im, cc.re, cc.im, R.re[1][1], R.im[1][1], R.re[1][2], R.im[1][2], R.re[1][3],
        R.im[1][3], R.re[2][1], R.im[2][1], R.re[2][2], R.im[2][2], R.re[2][3], R.im[2][3], R.re[3][1],
        R.im[3][1], R.re[3][2], R.im[3][2], R.re[3][3], R.im[3][3]);
  }
}

// Item 10: circuit, number of shields, then the shield and the conductor constants.
void configure(LineImp& c) {
  LineCase& l = c.line;
  loadflow::clearlineat(1, item_row);
  plat::cputs("\r\n Please enter 1 for double-hung or 0 for single circuit:  ");
  linemodels::enter_dble(l, Program::Impedance);
  plat::cputs("\r\n Please enter the number of shield wires, 0, 1, 2,or 3:  ");
  linemodels::enter_nshields(l, Program::Impedance);
  plat::cputs("\r\nShield properties are:  ");
  plat::cprintf("\r\n  rs= %7.4f xas = %7.4f xps = %7.4f", l.rs, l.xas, l.xps);
  plat::cputs("\r\n Do you want to use this shield data? (Y/N): ");
  int key = plat::getch();
  if (key == 'N' || key == 'n') {
    plat::cputs("\r\nType 3 new data, separated by blanks: ");
    float r = 0, x = 0, xp = 0;
    if (plat::scan("%f %f %f", r, x, xp) == 3) {
      LineCase changed = l;
      changed.rs = r;
      changed.xas = x;
      changed.xps = xp;
      linemodels::offer(l, changed, Program::Impedance);
    }
  }
  plat::cputs("\r\nConductor properties are:  ");
  plat::cprintf("\r\n  rc= %7.4f xa = %7.4f xpa = %7.4f", l.rc, l.xa, l.xpa);
  plat::cputs("\r\n Do you want to use this line conductor data? (Y/N): ");
  key = plat::getch();
  if (key == 'N' || key == 'n') {
    plat::cputs("\r\nType all new data, separated by blanks: ");
    float r = 0, x = 0, xp = 0;
    if (plat::scan("%f %f %f", r, x, xp) == 3) {
      LineCase changed = l;
      changed.rc = r;
      changed.xa = x;
      changed.xpa = xp;
      linemodels::offer(l, changed, Program::Impedance);
    }
  }
}

void write_results(plat::TextFile& f, const LineImp& c) {
  linemodels::write_result012(f, c.line, c.Result012, Program::Impedance);
  f.printf("Mutual Couplings 0, 1, 2\n");
  const ComplexMatrix4& M = c.Zmutual;
  for (int i = 1; i <= 3; ++i)
    f.printf("%7.4f  %7.4f  %7.4f  %7.4f  %7.4f  %7.4f\n", M(i, 1).re, M(i, 1).im, M(i, 2).re, M(i, 2).im,
             M(i, 3).re, M(i, 3).im);
}

}  // namespace
}  // namespace lineimp

int lineimp_main() {
  using namespace lineimp;
  LineImp c;
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  c.ops = linemodels::build_sequence_operators();
  c.line.title_field = 29;
  linemodels::set_example_constants(c.line);
  linemodels::LineDialogue d{Program::Impedance,
                             c.line,
                             item_row,
                             [&c] { calclinez(c); },
                             [&c] { draw(c); },
                             [&c] { configure(c); },
                             [&c](plat::TextFile& f) { write_results(f, c); }};
  linemodels::start_line_program(d);
  return linemodels::run_line_dialogue(d);
}
