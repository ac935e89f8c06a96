// The console side of econ and econnewton: the result table, the Y/N case editor, the
// failure screen and the save.
#include <cmath>

#include "loadflow/clearlineat.h"
#include "platform/console.h"
#include "scheduling/dispatch_case.h"

namespace scheduling {

namespace {

bool yes(int key) {
  return key == 'Y' || key == 'y';
}
bool no(int key) {
  return key == 'N' || key == 'n';
}

// The screen of the table, the failure message and the unit editor. The window asked
// for is larger than the screen and is refused, so the whole screen is used.
void dispatch_screen() {
  plat::window(7, 7, 89, 40);
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::YELLOW);
  plat::clrscr();
  loadflow::clearlineat(1, 1);
}

// A number beyond the 32-bit range is not taken by the read, so the old value stays.
void read_value(float& value) {
  plat::scan("%f", value);
}

void ask_value(const char* change, const char* enter, float& value) {
  plat::cputs(change);
  if (!yes(plat::getch())) return;
  plat::cputs(enter);
  read_value(value);
}

void show_loss_coefficients(const DispatchCase& c) {
  for (int i = 1; i <= c.NUNITS; ++i) {
    for (int j = 1; j <= c.NUNITS; ++j)
      plat::cprintf("B%d,%d  = %10.9f ", i, j, static_cast<double>(c.Bmatrix[i][j]));
    plat::cputs("\r\n");
  }
}

// Until a row index outside 1..NUNITS (or a column above NUNITS) is entered. A column
// below 1 names no coefficient: that entry is skipped and the loop goes on.
void edit_loss_coefficients(DispatchCase& c) {
  for (;;) {
    show_loss_coefficients(c);
    plat::cputs("\r\nEnter  i j indices and the value. To exit, enter 0 0 anything.\r\n");
    int i = 0, j = 0;
    float value = 0;
    const int stored = plat::scan("%d %d %f", i, j, value);
    if (i <= 0 || i > c.NUNITS || j > c.NUNITS) return;
    if (j >= 1 && stored == 3) c.Bmatrix[i][j] = value;
  }
}

}  // namespace

void show_table(const DispatchCase& c, Form form) {
  dispatch_screen();
  plat::cprintf(
      "\r\n   Economic Dispatch of %8.3f MW of power with %2d Generating Units       "
      "\r\n\r\n-----------------------------------------------------------------------------\r\n",
      static_cast<double>(c.Powdis), c.NUNITS);
  if (form == Form::Bisection)
    plat::cputs("\r\n   Unit #       Ofset   Incr Cost   Quad    DplDpn     Disp Power      Cost \r\n");
  else
    plat::cputs("\r\n   Unit #      Ofset   Incr Cost  Quad      DplDpn     Disp Power      Cost \r\n");
  for (int i = 1; i <= c.NUNITS; ++i) {
    const double lo = c.Plow[i], hi = c.Phigh[i], of = c.Ofset[i], inc = c.Uincr[i], q = c.Quadt[i],
                 dl = c.Dpldpn[i], p = c.PN[i], cost = c.cost[i];
    if (form == Form::Bisection)
      plat::cprintf("%3.0f<#%2d<%3.0f  %8.3f  %8.3f  %8.5f   %8.6f   %8.3f    $ %8.2f\r\n", lo, i, hi, of,
                    inc, q, dl, p, cost);
    else
      plat::cprintf("%3.0f<#%2d<%3.0f %8.3f  %8.3f  %8.5f   %8.6f    %8.3f    $ %8.2f\r\n", lo, i, hi, of,
                    inc, q, dl, p, cost);
  }
  plat::cputs("\r\n ------------------------------------------------------------------------------");
  if (form == Form::Bisection)
    plat::cprintf("\r\nTotal Cost = $%10.2f    Lambda = %8.3f $/MWh \r\n", static_cast<double>(c.total_cost),
                  static_cast<double>(c.lamb));
  else
    plat::cprintf("\r\nTotal Cost = $%10.2f    Lambda = %8.3f $/MWh   PsubL= %7.5f MW\r\n",
                  static_cast<double>(c.total_cost), static_cast<double>(c.lamb),
                  static_cast<double>(c.PsubL));
}

void no_convergence() {
  plat::tputs("No convergence in economic dispatch\n");
  dispatch_screen();
  plat::cputs("\r\n NO CONVERGENCE IN ECONOMIC DISPATCH ITERATIONS.\r\n");
  plat::cputs("\r\n Enter anything on keyboard to return.\r\n");
  plat::getch();
  plat::exit_program(1);
}

void case_editor(DispatchCase& c) {
  plat::cputs("\r\n Do you want to change the total power dispatched? enter (Y/N) : ");
  if (yes(plat::getch())) {
    plat::cputs("\r\n Input new power to dispatch (MW): ");
    read_value(c.Powdis);
  }
  plat::cputs("\r\n Change data on a generating unit or loss coefficients? enter (Y/N) : ");
  if (!yes(plat::getch())) return;
  dispatch_screen();
  plat::cputs(" Please enter generator number, then a return. ");
  int k = 0;
  plat::scan("%d", k);
  if (k >= 1 && k <= c.NUNITS) {
    ask_value("\r\nChange the Ofset? Enter Y or N :\r\n", "\r\nEnter the value for Ofset:\r\n", c.Ofset[k]);
    ask_value("\r\nChange the Uincr? Enter Y or N :\r\n", "\r\nEnter the value for Uincr:\r\n", c.Uincr[k]);
    ask_value("\r\nChange the Quadt? Enter Y or N :\r\n", "\r\nEnter the value for Quadt:\r\n", c.Quadt[k]);
  }
  plat::cputs("Change or see the loss coefficients? Enter Y or N :\r\n");
  if (yes(plat::getch())) edit_loss_coefficients(c);
}

void save(const DispatchCase& c) {
  loadflow::clearlineat(1, c.NUNITS + 12);
  plat::save_case_file(CASE_FILE, [&](plat::TextFile& f) { write_case(f, c); });
  plat::leave_console();
}

// A dispatch that would show a number that is not finite has failed like one that does
// not converge.
bool dispatched(Solver solve, DispatchCase& c) {
  try {
    return solve(c);
  } catch (const plat::NonFiniteNumber&) {
    return false;
  }
}

int run_dispatch(Solver solve, Form form) {
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  DispatchCase c;
  const plat::LoadedCase loaded =
      plat::load_case_file({CASE_FILE, [](plat::TextFile& f) { write_gencase(f, base_case()); }});
  if (loaded.example_written) plat::tputs("Created econ.sss from base case.\n");
  read_case(loaded.text, c);
  if (!dispatched(solve, c)) no_convergence();
  for (;;) {
    show_table(c, form);
    plat::cputs("\r\nDo you want to run a new case ? Enter Y for yes, N for no.\r\n");
    const int key = plat::getch();
    if (yes(key)) {
      case_editor(c);
      if (!dispatched(solve, c)) no_convergence();
      continue;
    }
    if (no(key)) {
      plat::cputs("\r\nDo you want to save this case ? Enter Y for yes, N for no.\r\n");
      if (!no(plat::getch())) save(c);
    }
    return 0;
  }
}

}  // namespace scheduling
