#include "loadflow/dc_program.h"

#include "loadflow/clearlineat.h"
#include "loadflow/degrees.h"
#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "loadflow/network_program.h"
#include "platform/console.h"

namespace loadflow {

namespace {

// S: the system base in MW, which turns per-unit powers into MW.
float base_mw(const DcCase& c) {
  return c.Sbase / 1000000;
}

// R = Y = 0; the end voltages as written are the kV shown divided by 138.
constexpr ExampleLine kAreaLines[] = {
    {"LINE12", "BUS1", "BUS2", 0, 2, 0, 0, 0, -29.5f, 9.5f, 140.0f / 138, 141.9f / 138},
    {"LINE23", "BUS2", "BUS3", 0, 2, 0, -10.6f, 15.1f, 10.9f, -15.5f, 140.0f / 138, 140.7f / 138},
    {"LINE34", "BUS3", "BUS4", 0, 1, 0, 0, 0, 0, 0, 140.7f / 138, 141.9f / 138},
    {"LINE45", "BUS4", "BUS5", 0, 1, 0, 0, 0, 0, 0, 141.9f / 138, 140.0f / 138},
    {"LINE51", "BUS5", "BUS1", 0, 4, 0, 0, 0, 0, 0, 140.7f / 138, 140.0f / 138},
    {"LINE56", "BUS5", "BUS6", 0, 5, 0, 0, 0, 0, 0, 140.7f / 138, 140.0f / 138},
    {"LINE16", "BUS1", "BUS6", 0, 2, 0, 0, 0, 0, 0, 140.7f / 138, 141.9f / 138},
};
constexpr ExampleInjection kAreaInjections[] = {{"BUS1", -240, 0}, {"BUS2", -20, 0},  {"BUS3", 40, 0},
                                                {"BUS4", -20, 0},  {"BUS5", -120, 0}, {"BUS6", 360, 0}};

constexpr ExampleLine kFlowLines[] = {
    {"LINE12", "BUS1", "BUS2", 0, 3, 0, 0, 0, -29.5f, 9.5f, 140.0f / 138, 141.9f / 138},
    {"LINE23", "BUS2", "BUS3", 0, 4, 0, -10.6f, 15.1f, 10.9f, -15.5f, 0, 140.7f / 138},
};
constexpr ExampleInjection kFlowInjections[] = {{"BUS1", -500, 0}, {"BUS2", 200, 0}, {"BUS3", 300, 0}};

// The DC solution has no reactive power and no losses.
void write_results(plat::TextFile& f, const DcCase& c) {
  const ResultsSection results{"line", "", 0};
  const float S = c.S_solved;
  for (int i = 1; i <= c.NLINES; ++i) results.line_end(f, i, c.frombus[i], c.MP1[i], c.MQ1[i], c.Pin[i], 0.0);
  for (int i = 1; i <= c.NLINES; ++i) results.line_end(f, i, c.tobus[i], c.MQ1[i], c.MP1[i], c.Pout[i], 0.0);
  results.slack_and_losses(f, c.PSLACK * S, 0.0, 0.0, 0.0);
  for (int i = 1; i <= c.NBUSES; ++i)
    results.bus_voltage(f, c.busname[i], c.VMAG[i], c.Angle[i] * kDegreesPerRadian);
}

void save_and_end(const DcCase& c, DcVariant v) {
  plat::save_case_file(dc_form(v).file, [&](plat::TextFile& f) { dc_savecase(c, f, v); });
  plat::leave_console();
}

}  // namespace

// The DC reader's traces: LINTYPE where the code stands, its own injection line; the
// line-end kV are kept as they are.
CaseForm dc_form(DcVariant v) {
  ReadSteps steps{
      .after_line = [](const std::string& file, NetworkCase&, int,
                       const LineRecord& r) { trace_line_record(file, r.LINTYPE, r); },
      .after_injections =
          [](const std::string& file, NetworkCase& c) {
            plat::tprintf("from %s %2d injections specified. Slack is bus= %s\n", file.c_str(), c.Ninj,
                          c.Saveslk.c_str());
          },
      .after_reading = {},
  };
  return CaseForm{v == DcVariant::Area ? "dc_area.sss" : "dc_flow.sss", LineCode::LineNumber,
                  std::move(steps), SavedSlack::AsHeld};
}

void dc_example(DcCase& c, DcVariant v) {
  if (v == DcVariant::Area)
    fill_example(c, kAreaLines, kAreaInjections, 6);
  else
    fill_example(c, kFlowLines, kFlowInjections, 1);
}

// ---- the editor ---------------------------------------------------------------------------

DcEditor::DcEditor(DcCase& c, DcVariant v) : CaseEditor(c, kDcNumbering), variant(v) {
  texts.transformer_y = TransformerY::Charging;  // the solution ignores the line type
  texts.add_note = "";
  texts.add_names = " Please enter line name, name of from bus, name of to bus, then a return.";
  texts.add_transformer = Question::Skipped;
  texts.add_line_ends = NewLineEnds::Unset;
  texts.add_new_bus = Question::Skipped;  // records are added in the injection dialogue
  texts.new_bus_question = "\r\n Do you want to enter a new bus because of line changes?(Y/N): ";
  texts.slack_trace = SlackTrace::None;
}

void DcEditor::draw_header() {
  plat::cprintf(
      "\r\n                        Power Flow Program                            \r\n "
      "-----------------------------------------------------------------------------\r\n"
      "     Convergence to .0001 for real, reactive mismatch,   Nslk= %d \r\n"
      " Line Name             R       X      Y/2  (100*p.u.)    frombus   to bus             \r\n",
      c.Nslk);
}

void DcEditor::draw_line_row(int i) {
  plat::cprintf(" %s    (#%2d)      %5.2f   %5.2f   %5.3f            %s     %s\r\n", c.Linename[i].c_str(), i,
                c.R100[i], c.X100[i], c.Y100[i] / 2, c.frombus[i].c_str(), c.tobus[i].c_str());
}

std::string DcEditor::add_prompt(int n) {
  return plat::format(" Please R X Y parameters new line #%2d in p.u., then a return.", n);
}

// The slack is a position in the DC programs' injection list.
bool DcEditor::is_slack_record(int i) {
  return i == c.Nslk;
}

void DcEditor::list_rows() {
  for (int i = 1; i <= c.Ninj; ++i)
    plat::cprintf("\r\n%2d     %s %7.4f      %s\n", i, c.INJNAME[i].c_str(), c.PINJ[i],
                  is_slack_record(i) ? "Slack Bus" : "   ");
}

// dcflow: a count of records, MW only (the MVAR stay).
void DcEditor::change_records_mw() {
  // A count beyond the records is refused on the prompt row and asked again, so that
  // the answers typed for the records never reach the questions after them.
  int count = 0;
  for (;;) {
    plat::cputs("\r\n Please type the number of busses to change, then return.");
    const int prompt_row = plat::wherey();
    count = 0;
    plat::scan("%d", count);
    if (count >= 0 && count <= c.Ninj) break;
    clearlineat(1, prompt_row);
    plat::cprintf(" %d is not a number of busses from 0 to %d.", count, c.Ninj);
  }
  for (int n = 0; n < count; ++n) {
    plat::cputs("\r\n Please enter bus number (space) MW then return.");
    int m = 0;
    float P = 0;
    int got = plat::scan("%d %f", m, P);
    if (m >= 1 && m <= c.Ninj && got == 2 && !fits_in_W(P))
      plat::cputs("\r\n MW must be at most 3.4e32: the injection stays as it was.");
    else if (m >= 1 && m <= c.Ninj && got == 2)
      c.PINJ[m] = P;
  }
}

// Nslk is the position of the slack's record: when a record before it is deleted, the
// slack's record moves up one place and Nslk goes with it (none bears the name when
// the slack's own record was deleted: Nslk then stays).
void DcEditor::follow_slack_record() {
  for (int k = 1; k <= c.Ninj; ++k)
    if (plat::same_name(c.INJNAME[k], c.Saveslk)) c.Nslk = k;
}

void DcEditor::one_pass_listing(int pass) {
  if (pass == 1) plat::cprintf("\r\n The %2d busses with injections specified in MW are:\n", c.Ninj);
  list_rows();
}

void DcEditor::change_step() {
  if (variant == DcVariant::Area)
    change_injection();
  else
    change_records_mw();
}

// ---- solution, results and save ------------------------------------------------------------------

bool dc_solve(DcCase& c, DcVariant v) {
  AngleOutcome out;
  if (std::string why = dc_injection_refusal(c); !why.empty()) {
    out = refuse_angles(why);
  } else {
    for (int k = 1; k <= c.Ninj; ++k) {
      c.PINJW[k] = c.PINJ[k] * 1000000;
      plat::tprintf("inj bus %2d     %s %9.2f   %9.2f   watts,vars\n", k, c.INJNAME[k].c_str(), c.PINJW[k],
                    c.QINJ[k] * 1000000);
    }
    out = calcangle(c, v);
  }
  if (out.solved) {
    c.solved = true;
    c.S_solved = base_mw(c);
    return true;
  }
  // The reason on a row of its own: with long names it would run past column 80.
  plat::cprintf("\r\n DC power flow not solved:\r\n %s.\r\n Hit any key to return to the line list.",
                out.refusal.c_str());
  plat::getch();
  return false;
}

int dc_result_pages(DcCase& c) {
  const float S = base_mw(c);
  open_result_page();
  plat::cprintf(
      "\r\n   Line power flow results        \r\n"
      "-----------------------------------------------------------------------------\r\n"
      "--- OUTPUT -- Line Flows in MW in and out using %10s as the slack bus. ",
      c.Saveslk.c_str());
  for (int i = 1; i <= c.NBUSES; ++i) {
    // The slack shows what it injects in the solution, the other buses what they specify.
    const float inj =
        plat::same_name(c.busname[i], c.Saveslk) ? c.PSLACK * S : dc_injection(c, c.PINJ, c.busname[i]);
    plat::cprintf("\r\n Bus=%s   V= %7.4f p.u.   angle = %7.5f deg.   inj =%7.1f MW\r\n",
                  c.busname[i].c_str(), c.VMAG[i], c.Angle[i] * kDegreesPerRadian, inj);
    for (int j = 1; j <= c.NLINES; ++j) {
      if (c.MP1[j] == i) {
        c.Pin[j] = dc_line_flow(c, j);
        c.Pout[j] = -c.Pin[j];
        plat::cprintf("\r\n from %s     %7.4f      to %s   %7.4f     MW\r\n", c.busname[i].c_str(),
                      c.Pin[j] * S, c.busname[c.MQ1[j]].c_str(), c.Pout[j] * S);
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
  return end_choice();
}

void dc_savecase(const DcCase& c, plat::TextFile& f, DcVariant v) {
  // The DC solution has no reactive flows: Qin and Qout are 0, so the solved record
  // carries 0 MVAR, and the bus voltages are 1 p.u., so the ends carry Vnominal.
  // A base typed after the solution must not rescale its MW: the per-unit flows go
  // into MW with the base they were solved on (the MW of a DC solution do not depend
  // on the base, so they are also those of a new solution).
  DcCase as_solved = c;
  if (c.solved) as_solved.BSMW = c.S_solved;
  savecase(as_solved, f, dc_form(v));
  if (c.solved) write_results(f, c);
}

// ---- the program --------------------------------------------------------------------------------

int dc_main(DcVariant v) {
  DcCase c;
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  const CaseForm form = dc_form(v);
  plat::CaseFileAccess access;
  access.name = form.file;
  access.write_example = [v](plat::TextFile& f) {
    DcCase example;
    dc_example(example, v);
    savecase(example, f, dc_form(v));
  };
  readcase(c, plat::load_case_file(access).text, form);

  DcEditor editor(c, v);
  return run_network_program({
      .case_screen = editor_case_screen(editor),
      .menu_choice = editor_menu_choice(editor),
      .solve =
          [&] {
            editor.number_buses();
            return dc_solve(c, v);
          },
      .result_pages = [&] { return dc_result_pages(c); },
      .save =
          [&] {
            save_and_end(c, v);
            return 0;
          },
  });
}

}  // namespace loadflow
