#include "loadflow/dc_program.h"

#include "loadflow/clearlineat.h"
#include "platform/console.h"

namespace loadflow {

namespace {

// S: the system base in MW, which turns per-unit powers into MW.
float base_mw(const DcCase& c) { return c.Sbase / 1000000; }

bool yes(int key) { return key == 'Y' || key == 'y'; }

void list_injections(const DcCase& c) {
  for (int i = 1; i <= c.Ninj; ++i)
    plat::cprintf("\r\n%2d     %s %7.4f      %s\n", i, c.INJNAME[i].c_str(), c.PINJ[i],
                  i == c.Nslk ? "Slack Bus" : "   ");
}

void change_slack_designation(DcCase& c) {
  plat::cputs("\r\n Do you want to change the slack bus designation ?(Y/N):");
  if (!yes(plat::getch())) return;
  plat::cputs("\r\n Enter the new slack bus number : ");
  int m = 0;
  plat::scan("%d", m);
  if (!InjTable<float>::in_range(m) || m > c.Ninj) return;
  c.Nslk = m;
  c.Saveslk = c.INJNAME[m];
}

bool is_record(const DcCase& c, int m) { return m >= 1 && m <= c.Ninj; }

// dcarea: one record, MW and MVAR.
void change_record(DcCase& c) {
  plat::cputs("\r\n Please enter bus number (space) MW (space) MVAR then return.");
  int m = 0;
  float P = 0, Q = 0;
  int got = plat::scan("%d %f %f", m, P, Q);
  if (!is_record(c, m)) return;
  if (got >= 2) c.PINJ[m] = P;
  if (got >= 3) c.QINJ[m] = Q;
}

// dcflow: a count of records, MW only.
void change_records_mw(DcCase& c) {
  plat::cputs("\r\n Please type the number of busses to change, then return.");
  int count = 0;
  plat::scan("%d", count);
  for (int n = 0; n < count; ++n) {
    plat::cputs("\r\n Please enter bus number (space) MW then return.");
    int m = 0;
    float P = 0;
    int got = plat::scan("%d %f", m, P);
    if (is_record(c, m) && got >= 2) c.PINJ[m] = P;
  }
}

void delete_record(DcCase& c) {
  plat::cputs("\r\nPlease enter the bus to delete because it has no lines to it.");
  int m = 0;
  plat::scan("%d", m);
  if (!is_record(c, m)) return;
  for (int i = m + 1; i <= c.Ninj; ++i) {
    c.INJNAME[i - 1] = c.INJNAME[i];
    c.PINJ[i - 1] = c.PINJ[i];
    c.QINJ[i - 1] = c.QINJ[i];
  }
  c.Ninj = c.Ninj - 1;
}

void add_record(DcCase& c) {
  plat::cputs("\r\n Do you want to enter a new bus because of line changes?(Y/N): ");
  if (!yes(plat::getch())) return;
  if (c.Ninj >= kMaxInjections) return;  // the list is full
  const int k = c.Ninj + 1;
  Name10 name;
  plat::cputs("\r\nPlease enter the new bus name:");
  plat::scan("%s", name);
  plat::tprintf("Bus name = %10s\n", name.c_str());
  float P = 0, Q = 0;
  plat::cputs("\r\n Please enter real and imaginary parts in p.u. of the shunt impedance: \r\n");
  plat::scan("%f", P);
  plat::scan("%f", Q);
  c.Ninj = k;
  c.INJNAME[k] = name;
  c.PINJ[k] = P;
  c.QINJ[k] = Q;
}

}  // namespace

const char* dc_file_name(DcVariant v) { return v == DcVariant::Area ? "dc_area.sss" : "dc_flow.sss"; }

void dc_injection_dialogue(DcCase& c, DcVariant v) {
  plat::cprintf("\r\n The %2d busses with injections specified in MW are:\n", c.Ninj);
  list_injections(c);
  plat::cputs("\r\nEnter: (c=change) (d=delete bus) (a=add bus) (n=skip) this listing : ");
  switch (plat::getch()) {
    case 'c':
    case 'C':
      if (v == DcVariant::Area)
        change_record(c);
      else
        change_records_mw(c);
      change_slack_designation(c);
      break;
    case 'd':
    case 'D':
      delete_record(c);
      break;
    default:
      break;
  }
  list_injections(c);
  add_record(c);
}

bool dc_solve(DcCase& c, DcVariant v) {
  for (int k = 1; k <= c.Ninj; ++k) {
    c.PINJW[k] = c.PINJ[k] * 1000000;
    plat::tprintf("inj bus %2d     %s %9.2f   %9.2f   watts,vars\n", k, c.INJNAME[k].c_str(), c.PINJW[k],
                  c.QINJ[k] * 1000000);
  }
  AngleOutcome out = calcangle(c, v);
  if (out.solved) return true;
  plat::cprintf("\r\n DC power flow not solved: %s.\r\n Hit any key to return to the line list.", out.refusal.c_str());
  plat::getch();
  return false;
}

int dc_result_pages(DcCase& c) {
  const float S = base_mw(c);
  plat::window(7, 7, 150, 40);
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::LIGHTGREEN);
  plat::clrscr();
  plat::cprintf(
      "\r\n   Line power flow results        \r\n"
      "-----------------------------------------------------------------------------\r\n"
      "--- OUTPUT -- Line Flows in MW in and out using %10s as the slack bus. ",
      c.Saveslk.c_str());
  for (int i = 1; i <= c.NBUSES; ++i) {
    plat::cprintf("\r\n Bus=%s   V= %7.4f p.u.   angle = %7.5f deg.   inj =%7.1f MW\r\n", c.busname[i].c_str(),
                  c.VMAG[i], c.Angle[i] * 57.3f, dc_injection(c, c.PINJ, c.busname[i]));
    for (int j = 1; j <= c.NLINES; ++j) {
      if (c.MP1[j] == i) {
        c.Pin[j] = dc_line_flow(c, j);
        c.Pout[j] = -c.Pin[j];
        plat::cprintf("\r\n from %s     %7.4f      to %s   %7.4f     MW\r\n", c.busname[i].c_str(), c.Pin[j] * S,
                      c.busname[c.MQ1[j]].c_str(), c.Pout[j] * S);
      }
      if (c.MQ1[j] == i) {
        c.Pin[j] = dc_line_flow(c, j);
        c.Pout[j] = -c.Pin[j];
        plat::cprintf("\r\n from %s     %7.4f   to %s   %7.4f  MW\r\n", c.busname[i].c_str(), c.Pout[j] * S,
                      c.busname[c.MP1[j]].c_str(), c.Pin[j] * S);
      }
    }
    plat::cputs("-----------------------------------------------------------------------------\r\n");
    plat::cputs("\r\n Hit the enter key to see lines to the next bus:\r\n ");
    plat::getch();
  }
  plat::cputs("\r\n -----------------------------------------------------------------------------");
  plat::cprintf("\r\nSlack inj = %7.3f MW ", c.PSLACK * S);
  plat::cputs("\r\n Enter 0 to abort, 1 for a new case, 2 to save results in .sss: ");
  int choice = 0;
  plat::scan("%d", choice);
  return choice;
}

void dc_write_results(plat::TextFile& f, const DcCase& c) {
  const float S = base_mw(c);
  for (int i = 1; i <= c.NLINES; ++i)
    f.printf("%2d line %s from =%2d to %2d p.u. Pin,Qin = %7.4f %7.4f\n", i, c.frombus[i].c_str(), c.MP1[i],
             c.MQ1[i], c.Pin[i], 0.0);
  for (int i = 1; i <= c.NLINES; ++i)
    f.printf("%2d line %s from =%2d to %2d p.u. Pin,Qin = %7.4f %7.4f\n", i, c.tobus[i].c_str(), c.MQ1[i],
             c.MP1[i], c.Pout[i], 0.0);
  f.printf("Slack bus inj = %7.4f MW %7.4f MVAR, Network Losses = %7.4f %7.4f\n", c.PSLACK * S, 0.0, 0.0, 0.0);
  for (int i = 1; i <= c.NBUSES; ++i)
    f.printf(" Bus %s V= %7.4f p.u., angle = %7.5f deg.\n", c.busname[i].c_str(), c.VMAG[i], c.Angle[i] * 57.3f);
}

}  // namespace loadflow
