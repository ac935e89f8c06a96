// The AC power-flow program in its two builds: pflow (rectangular Newton-Raphson with
// voltage-regulated buses) and pflowpq (polar, load and slack buses only). Both keep
// their case in p_flow.sss and show the solved flows bus by bus on the console and in
// the file power_fl.
#include "loadflow/power_flow.h"

#include <memory>

#include "loadflow/case_editor.h"
#include "loadflow/case_file.h"
#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "loadflow/network_program.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pflow {

using loadflow::EditorExit;
using loadflow::FlowOutcome;
using loadflow::NetworkCase;

namespace {

constexpr const char* kCaseFile = "p_flow.sss";

struct Session {
  NetworkCase c;
  Variant variant = Variant::Regulated;
  loadflow::CaseForm form;
  int endchoice = 0;
  bool markers() const { return variant == Variant::Regulated; }
  const loadflow::Numbering& numbering() const {
    return markers() ? loadflow::kPflowNumbering : loadflow::kPflowpqNumbering;
  }
};

// The bus named as the slack in the result headings.
const char* slack_name(const NetworkCase& c) {
  return loadflow::BusTable<loadflow::CaseName>::in_range(c.Nslk) && c.Nslk <= c.NBUSES
             ? c.busname[c.Nslk].c_str()
             : c.Saveslk.c_str();
}

void refuse(const std::string& reason) {
  plat::tprintf("%s\n", reason.c_str());
  plat::cprintf("\r\n %s\r\n Hit any key to return to the case.", reason.c_str());
  plat::getch();
}

// Injections of the numbered buses, W and var, from the records that bear their names
// (the later of two records with one name stands).
void bus_injections(NetworkCase& c) {
  for (int j = 1; j <= c.NBUSES; ++j) {
    // A bus that no record names injects nothing.
    c.PBUS[j] = 0;
    c.QBUS[j] = 0;
    for (int k = 1; k <= c.Ninj; ++k)
      if (plat::same_name(c.INJNAME[k], c.busname[j])) {
        c.PBUS[j] = c.PINJ[k] * 1e6f;
        c.QBUS[j] = c.QINJ[k] * 1e6f;
      }
    plat::tprintf("bus %2d     %s %9.2f   %9.2f   MW, MVars\n", j, c.busname[j].c_str(), c.PBUS[j] / 1e6f,
                  c.QBUS[j] / 1e6f);
  }
}

// The solution step; false when the case was refused and nothing was solved.
bool solve(Session& s, FlowOutcome& outcome) {
  NetworkCase& c = s.c;
  loadflow::findbusses(c, s.numbering());
  // The engine takes the injections in W and var.
  for (int k = 1; k <= c.Ninj; ++k)
    if (!plat::within_float_limit(c.PINJ[k] * 1e6) || !plat::within_float_limit(c.QINJ[k] * 1e6)) {
      refuse(plat::format("The injection at %s is beyond what a case holds in W; no power flow.",
                          c.INJNAME[k].c_str()));
      return false;
    }
  bus_injections(c);
  plat::tprintf("Vslack = %7.3f Nslk= %2d  NBUSES=  %2d NLINES=   %2d Pbase = %7.3f\n", c.Vslack, c.Nslk,
                c.NBUSES, c.NLINES, c.Sbase);
  plat::clrscr();
  plat::cprintf("\r\n Vslack = %7.3f p.u. Nslk= %2d  Name=%s\n", c.Vslack, c.Nslk, c.Saveslk.c_str());
  plat::cputs("\r\n Do you want to enter a different p.u. slack bus voltage?(Y/N): ");
  int key = plat::getch();
  if (key == 'Y' || key == 'y') {
    plat::cputs("\r\n Please enter the p.u. value: \r\n");
    float v = c.Vslack;
    plat::scan("%f", v);
    c.V_REF = c.Vslack = v;
  }
  for (int i = 1; i <= c.NLINES; ++i) {
    if (s.markers())
      plat::tprintf(" R.X,C = %7.3f %7.3f %7.3f tcomp = %7.5f %7.5f\n", c.Rpu[i], c.Xpu[i], c.Ypu[i],
                    c.tcomp[i], c.tcomp[c.NLINES + i]);
    else
      plat::tprintf(" R.X,C = %7.3f %7.3f %7.3f\n", c.Rpu[i], c.Xpu[i], c.Ypu[i]);
  }
  plat::tprintf(" V_REF = %7.3f Nslk = %2d\n", c.V_REF, c.Nslk);
  // A case that would divide by zero (a tap ratio or a slack voltage of 0) is not
  // solved and stays as it is.
  const auto fv = s.markers() ? loadflow::FlowVariant::Regulated : loadflow::FlowVariant::Polar;
  std::string reason = loadflow::calcflow_refusal(c, fv);
  if (!reason.empty()) {
    refuse(reason);
    return false;
  }
  outcome = loadflow::calcflow(c, fv);
  plat::tprintf(" V_REF = %7.3f Nslk = %2d\n", c.V_REF, c.Nslk);
  // Only a converged solution fills the tables; anything else leaves the case unsolved.
  c.solved = outcome == FlowOutcome::Converged;
  return true;
}

void bus_page(NetworkCase& c, loadflow::CaseEditor& ed, plat::TextFile& f, int i) {
  const char* bus = c.busname[i].c_str();
  plat::cprintf("\r\n Bus %10s V= %7.4f p.u., angle = %7.5f deg.\r\n", bus, c.VMAG[i], c.VANG[i]);
  f.printf(" Bus %10s V= %7.4f p.u., angle = %7.5f deg.\n", bus, c.VMAG[i], c.VANG[i]);
  const float S = c.BSMW;
  for (int j = 1; j <= c.NLINES; ++j) {
    if (c.MP1[j] == i) {
      ed.row += 2;
      const char* other = c.busname[c.MQ1[j]].c_str();
      plat::cprintf("\r\n from %s    ( %8.3f    %8.3f ) to %s ( %8.3f  %8.3f) MW,MVAR\r\n", bus, c.Pin[j] * S,
                    c.Qin[j] * S, other, c.Pout[j] * S, c.Qout[j] * S);
      f.printf(" from %s    ( %7.4f    %7.4f ) to %s ( %7.4f  %7.4f)   MW,MVAR\n", bus, c.Pin[j] * S,
               c.Qin[j] * S, other, c.Pout[j] * S, c.Qout[j] * S);
    }
    if (c.MQ1[j] == i) {
      ed.row += 2;
      const char* other = c.busname[c.MP1[j]].c_str();
      plat::cprintf("\r\n from %s    ( %8.3f    %8.3f ) to %s ( %8.3f  %8.3f) MW,MVAR\r\n", bus,
                    c.Pout[j] * S, c.Qout[j] * S, other, c.Pin[j] * S, c.Qin[j] * S);
      f.printf(" from %s    ( %7.4f    %7.4f ) to %s ( %7.4f  %7.4f)  MW,MVAR\n", bus, c.Pout[j] * S,
               c.Qout[j] * S, other, c.Pin[j] * S, c.Qin[j] * S);
    }
  }
  plat::cputs("-----------------------------------------------------------------------------\r\n");
  f.puts("-----------------------------------------------------------------------------\n");
  plat::cputs("\r\n Hit the enter key to see lines to the next bus:\r\n ");
  plat::getch();
}

void power_fl_failed() {
  plat::fatal_console("Unable to create the power flow file.\r\nHit any key to clear this message.");
}

// The result pages and the file power_fl. After an engine failure the first page says
// so instead of showing the tables of an earlier solution.
void result_pages(Session& s, loadflow::CaseEditor& ed, FlowOutcome outcome) {
  NetworkCase& c = s.c;
  loadflow::open_result_page();
  ed.row = 5;
  plat::TextFile f;
  if (!f.open("power_fl", plat::TextFile::Replace)) power_fl_failed();
  plat::cprintf(
      "\r\n   Line power flow results        \r\n "
      "-----------------------------------------------------------------------------\r\n--- OUTPUT -- Line "
      "Flows, MW, MVAR in and out using %10s as the slack bus. ",
      slack_name(c));
  f.puts("   Power Flow Results       \n");
  f.puts("-------------------------------------------------------------------------------\n");
  f.printf("--- OUTPUT -- Line Flows, MW, MVAR in and out using %10s as the slack bus.\n ", slack_name(c));
  f.puts("-------------------------------------------------------------------------------\n");
  if (outcome == FlowOutcome::Converged) {
    for (int i = 1; i <= c.NBUSES; ++i) bus_page(c, ed, f, i);
    const float S = c.BSMW;
    plat::cputs("\r\n -----------------------------------------------------------------------------");
    plat::cprintf("\r\nSlack inj = %7.3f MW %7.3f MVAR, Network Losses = %7.3f MW %7.3f MVAR", c.PSLACK * S,
                  c.QSLACK * S, c.PLOSS * S, c.QLOSS * S);
    f.printf("Slack inj = %7.3f MW %7.3f MVAR, Network Losses = %7.3f MW %7.3f MVAR\n", c.PSLACK * S,
             c.QSLACK * S, c.PLOSS * S, c.QLOSS * S);
  } else {
    const char* failure = outcome == FlowOutcome::SlackTooHigh
                              ? "ERROR--Selection of slack bus is too high number due to jumpers."
                              : " NO CONVERGENCE";
    plat::cprintf("\r\n%s\r\n", failure);
    f.printf("%s\n", failure);
  }
  if (!f.close()) power_fl_failed();
  ed.row += 3;
  s.endchoice = loadflow::end_choice();
}

void results_section(const NetworkCase& c, plat::TextFile& f) {
  const loadflow::ResultsSection results;
  for (int i = 1; i <= c.NLINES; ++i)
    results.line_end(f, i, c.frombus[i], c.MP1[i], c.MQ1[i], c.Pin[i], c.Qin[i]);
  for (int i = 1; i <= c.NLINES; ++i)
    results.line_end(f, i, c.tobus[i], c.MQ1[i], c.MP1[i], c.Pout[i], c.Qout[i]);
  const float S = c.BSMW;
  results.slack_and_losses(f, c.PSLACK * S, c.QSLACK * S, c.PLOSS * S, c.QLOSS * S);
  for (int i = 1; i <= c.NBUSES; ++i) results.bus_voltage(f, c.busname[i], c.VMAG[i], c.VANG[i]);
}

int save(Session& s) {
  plat::save_case_file(kCaseFile, [&](plat::TextFile& f) {
    loadflow::savecase(s.c, f, s.form);
    // The results section describes a solution; without one it is left out.
    if (s.c.solved) results_section(s.c, f);
  });
  plat::leave_console();
  return 0;
}

}  // namespace

int power_flow_main(Variant variant) {
  auto session = std::make_unique<Session>();
  Session& s = *session;
  s.variant = variant;
  s.form = loadflow::CaseForm{kCaseFile,
                              s.markers() ? loadflow::LineCode::Markers : loadflow::LineCode::LineNumber};
  NetworkCase& c = s.c;

  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  plat::LoadedCase loaded =
      plat::load_case_file({kCaseFile, [&](plat::TextFile& f) { loadflow::write_example_network(c, f); }});
  loadflow::readcase(c, loaded.text, s.form);

  loadflow::CaseEditor editor(c, s.numbering());
  FlowOutcome outcome = FlowOutcome::NoConvergence;
  return loadflow::run_network_program({
      .case_screen = loadflow::editor_case_screen(editor),
      .menu_choice = loadflow::editor_menu_choice(editor),
      .solve = [&] { return solve(s, outcome); },
      .result_pages =
          [&] {
            result_pages(s, editor, outcome);
            return s.endchoice;
          },
      .save = [&] { return save(s); },
  });
}

}  // namespace pflow
