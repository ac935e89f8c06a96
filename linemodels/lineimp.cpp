// lineimp: the 0,1,2 series impedance of a single or double-hung 3-phase line with up
// to three shield wires, from the positions of its wires (l_param.sss).
#include <string>

#include "linemodels/calclinez.h"
#include "linemodels/line_case.h"
#include "loadflow/clearlineat.h"
#include "platform/console.h"

namespace lineimp {
namespace {

using linemodels::Program;

// draw fills 16 rows with the menu prompt on the last, so 17 is the first free row below it. A row
// added to the heading would have to move this number too.
constexpr int item_row = 17;

// Prints only the heading and the constants; the positions, the result of the last calclinez and
// the menu prompt come from draw_positions_and_result.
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
  linemodels::draw_positions_and_result(l, c.Result012, Program::Impedance);
}

// Shows three constants and keeps them unless the key is N or n; then all three are typed anew.
void keep_or_retype(LineCase& l, const std::string& shown, const char* question, const char* retype,
                    float LineCase::*m1, float LineCase::*m2, float LineCase::*m3) {
  // The member pointers let one routine serve both rs, xas, xps and rc, xa, xpa.
  plat::cputs(shown);
  plat::cputs(question);
  const int key = plat::getch();
  if (key != 'N' && key != 'n') return;
  plat::cputs(retype);
  float v1 = 0, v2 = 0, v3 = 0;
  // All three numbers are needed: after two numbers and a letter the old constants stay, since v1
  // to v3 are only locals.
  if (plat::scan("%f %f %f", v1, v2, v3) != 3) return;
  LineCase changed = l;
  changed.*m1 = v1;
  changed.*m2 = v2;
  changed.*m3 = v3;
  // The three constants go through offer in one copy, so they are stored together or refused
  // together.
  linemodels::offer(l, changed, Program::Impedance);
}

// Item 10: circuit, number of shields, then the shield and the conductor constants.
void configure(LineImp& c) {
  // l refers to the case itself, so each answer is stored as soon as it is accepted. A later
  // refusal does not undo an earlier answer, and the shield count is checked against the circuit
  // just chosen.
  LineCase& l = c.line;
  loadflow::clearlineat(1, item_row);
  plat::cputs("\r\n Please enter 1 for double-hung or 0 for single circuit:  ");
  linemodels::enter_dble(l, Program::Impedance);
  plat::cputs("\r\n Please enter the number of shield wires, 0, 1, 2,or 3:  ");
  linemodels::enter_nshields(l, Program::Impedance);
  keep_or_retype(l,
                 "\r\nShield properties are:  " +
                     plat::format("\r\n  rs= %7.4f xas = %7.4f xps = %7.4f", l.rs, l.xas, l.xps),
                 "\r\n Do you want to use this shield data? (Y/N): ",
                 "\r\nType 3 new data, separated by blanks: ", &LineCase::rs, &LineCase::xas, &LineCase::xps);
  keep_or_retype(l,
                 "\r\nConductor properties are:  " +
                     plat::format("\r\n  rc= %7.4f xa = %7.4f xpa = %7.4f", l.rc, l.xa, l.xpa),
                 "\r\n Do you want to use this line conductor data? (Y/N): ",
                 "\r\nType all new data, separated by blanks: ", &LineCase::rc, &LineCase::xa,
                 &LineCase::xpa);
}

// Called by save_and_leave after the case record; the mutual couplings follow the sequence matrix,
// one row of three real and imaginary pairs per sequence.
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
  // c must outlive the dialogue, because the callbacks below hold it by reference and work on the
  // same case.
  LineImp c;
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  // The operators, the title field and the example constants are set before start_line_program,
  // which already runs calclinez through d.calculate.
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
