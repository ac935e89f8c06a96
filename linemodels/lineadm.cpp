// lineadm: the 0,1,2 shunt admittance and positive-sequence capacitance of a single or
// double-hung 3-phase line with up to three shield wires, from the positions of its
// wires (l_param.sss).
#include "linemodels/calcliney.h"
#include "linemodels/line_case.h"
#include "loadflow/clearlineat.h"
#include "platform/console.h"

namespace lineadm {
namespace {

using linemodels::Program;

constexpr int item_row = 15;

void draw(LineAdm& c) {
  const LineCase& l = c.line;
  if (l.dble == 0) c.hung = "single";
  if (l.dble == 1) c.hung = "double";
  plat::cprintf(
      "\r\n     3-phase Transmission Line Y-Parameter Calculations hung=%s \r\n "
      "-----------------------------------------------------------------------------\r\n Cond R,xa,xpa %7.4f "
      "%7.4f "
      "%7.4f Shld R,xas,xps =%7.4f %7.4f %7.4f \r\n---INPUT -----         x-y position of conductors  (feet) "
      "    "
      "--------------- \r\n",
      c.hung.c_str(), l.rc, l.xa, l.xpa, l.rs, l.xas, l.xps);
  linemodels::draw_positions_and_result(l, c.Result012, Program::Admittance);
}

// One constant typed after its prompt; kept when it is not a number or is refused.
void enter_constant(LineCase& l, const char* prompt, float LineCase::*member) {
  plat::cputs(prompt);
  float v = 0;
  if (plat::scan("%f", v) != 1) return;
  LineCase changed = l;
  changed.*member = v;
  linemodels::offer(l, changed, Program::Admittance);
}

// Item 10: circuit, then on request the conductor constants, and the shield constants
// together with the number of shields.
void configure(LineAdm& c) {
  LineCase& l = c.line;
  loadflow::clearlineat(1, item_row);
  plat::cputs(" Please enter 1 for double-hung or 0 for single circuit:  ");
  linemodels::enter_dble(l, Program::Admittance);
  plat::cputs(" Would you like to change the conductor properties? (Y/N):");
  if (linemodels::yes_key()) {
    enter_constant(l, "\r\n Enter conductor resistance Ohms/mile: ", &LineCase::rc);
    enter_constant(l, "\r\n Enter conductor reactance to 1 foot Ohms/mile: ", &LineCase::xa);
    enter_constant(l, "\r\n Enter conductor capacitive reactance to 1 foot, MegOhm-mile: ", &LineCase::xpa);
  }
  plat::cputs("\r\n Would you like to change the shield properties? (Y/N):");
  if (linemodels::yes_key()) {
    enter_constant(l, "\r\n Enter shield resistance Ohms/mile: ", &LineCase::rs);
    enter_constant(l, "\r\n Enter shield reactance to 1 foot Ohms/mile: ", &LineCase::xas);
    enter_constant(l, "\r\n Enter shield capacitive reactance to 1 foot, MegOhm-mile: ", &LineCase::xps);
    plat::cputs(" Please enter the number of shield wires, 0, 1, 2, or 3:  ");
    linemodels::enter_nshields(l, Program::Admittance);
  }
}

}  // namespace
}  // namespace lineadm

int lineadm_main() {
  using namespace lineadm;
  LineAdm c;
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  c.ops = linemodels::build_sequence_operators();
  c.line.title_field = 19;
  linemodels::LineDialogue d{
      Program::Admittance,
      c.line,
      item_row,
      [&c] { calcliney(c); },
      [&c] { draw(c); },
      [&c] { configure(c); },
      [&c](plat::TextFile& f) { linemodels::write_result012(f, c.line, c.Result012, Program::Admittance); }};
  linemodels::start_line_program(d);
  return linemodels::run_line_dialogue(d);
}
