/*
 * Runs an interactive session that solves a network's power flow, reduces the solved network to
 * its kept buses and shows and saves the outcome. One ReiCase, owned by the main routine, is
 * shared by reference between reader, editor, solver, pages and save. Buses are numbered first,
 * then the kept buses are chosen by number, then the flow is solved and reduced, so that order
 * matters. The flags solved and reduced decide how much the pages and the saved file contain, and
 * a refused reduction travels as a text from the solve step to the pages.
 */
#include "reduction/rei_program.h"

#include <algorithm>
#include <vector>

#include "loadflow/calcflow.h"
#include "loadflow/case_records.h"
#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "loadflow/network_program.h"
#include "loadflow/vclass.h"
#include "platform/console.h"
#include "platform/text.h"
#include "reduction/rei_losses.h"

namespace reduction {

namespace {

const char* const kFile = "rei.sss";

// Bus numbering without its per-bus traces; the slack by name, which the first listing
// of the injections gives.
constexpr loadflow::Numbering kReiNumbering{loadflow::LineCode::LineNumber, loadflow::SlackBy::Name,
                                            loadflow::NumberingTrace::Closing};

// The reader's steps: LINTYPE where the line code stands; status and NGEN from the
// injections, the slack's name left empty until the dialogue lists them; the base in
// MW and the voltage classes.
loadflow::ReadSteps rei_reading(ReiCase& rc) {
  // The hooks receive the plain NetworkCase, which has no status or NGEN, so the second one
  // captures rc by reference; rc must outlive the returned steps.
  return {
      .after_line = [](const std::string& file, loadflow::NetworkCase&, int,
                       const loadflow::LineRecord& r) { loadflow::trace_line_record(file, r.LINTYPE, r); },
      .after_injections =
          [&rc](const std::string& file, loadflow::NetworkCase& c) {
            // Counted from zero, so reading a case again does not add to an earlier count.
            rc.NGEN = 0;
            for (int i = 1; i <= c.Ninj; ++i) {
              rc.status[i] = status_of(c.PINJ[i]);
              if (rc.status[i] == Kept) ++rc.NGEN;
            }
            c.Saveslk = "";
            plat::tprintf("from %s %2d injections specified  NGEN = %d\n", file.c_str(), c.Ninj, rc.NGEN);
          },
      .after_reading =
          [](const std::string& file, loadflow::NetworkCase& c) {
            plat::tprintf("scv factor = %10.4f\n", c.BSMW);
            loadflow::apply_vclass(c, file);
          }};
}

// One line on the console and the same on standard output.
void say(const std::string& line) {
  plat::cprintf("\r\n %s", line.c_str());
  plat::tprintf("%s\n", line.c_str());
}

// The case is written while the console is still in use; leaving it comes last.
void save_and_end(const ReiCase& c) {
  plat::save_case_file(kFile, [&](plat::TextFile& f) { rei_savecase(c, f); });
  plat::leave_console();
}

// A bus number typed for the choice of kept buses: in 1..NBUSES and not typed before.
bool acceptable_bus(const ReiCase& c, int bus, const std::vector<int>& typed) {
  // Bus numbers start at 1: with NBUSES = 5, both 0 and 6 are turned down.
  if (bus < 1 || bus > c.NBUSES) {
    plat::cprintf("\r\n Bus %d is not in 1..%d: not kept.", bus, c.NBUSES);
    return false;
  }
  // A repeat would fill two of the requested places with one bus, so it is turned down and does
  // not count towards the number asked for.
  if (std::find(typed.begin(), typed.end(), bus) != typed.end()) {
    plat::cprintf("\r\n Bus %d is kept already.", bus);
    return false;
  }
  return true;
}

// The power flow takes the injections in W and var, in single precision.
std::string injection_beyond_W(const ReiCase& c) {
  // The literal 1e6 is a double, so a product too large for a float is still finite when it is
  // tested. A float product would already have become infinite.
  for (int i = 1; i <= c.Ninj; ++i)
    if (!plat::within_float_limit(c.PINJ[i] * 1e6) || !plat::within_float_limit(c.QINJ[i] * 1e6))
      return plat::format("injection %d, %s, is beyond what the power flow holds in W.", i,
                          c.INJNAME[i].c_str());
  return {};
}

}  // namespace

// Saving uses this form as it stands; reading adds its steps to a copy. Sharing it keeps the file
// name and the place of the line code the same both ways.
loadflow::CaseForm rei_form() {
  return loadflow::CaseForm{kFile, loadflow::LineCode::LineNumber, {}};
}

void read_rei_case(ReiCase& c, const std::string& text) {
  loadflow::CaseForm form = rei_form();
  // The steps write status and NGEN into the same object that readcase fills through its
  // NetworkCase base.
  form.steps = rei_reading(c);
  loadflow::readcase(c, text, form);
}

// ---- the editor ---------------------------------------------------------------------------

ReiEditor::ReiEditor(ReiCase& c) : CaseEditor(c, kReiNumbering), rc(c) {
  texts.add_note = "";
  texts.add_names = " Please enter line name, name of from bus, name of to bus, then a return.";
  texts.add_line_ends = loadflow::NewLineEnds::Unset;
  texts.add_new_bus = loadflow::Question::Skipped;  // asked in the injection dialogue
  texts.capacity_refusal = loadflow::CapacityRefusal::Refused;
  texts.new_bus_question = "\r\n Do you want to enter a new bus because of line changes?(Y/N): ";
  texts.slack_trace = loadflow::SlackTrace::None;
}

// Uses the same numbering rules as the solve step, so the numbers seen while editing follow the
// scheme by which the kept buses are later typed.
void ReiEditor::number_buses() {
  plat::tprintf(" ENTER PROG\n");
  loadflow::findbusses(c, kReiNumbering);
}

void ReiEditor::draw_header() {
  plat::cprintf(
      "\r\n              Network to be Reduced after Power Flow Computation             \r\n "
      "-----------------------------------------------------------------------------\r\n"
      " Solution to converge to .0001 for real, reactive mismatch,   Nslk= %d \r\n"
      " Line Name             R       X      Y/2  (100*p.u.)    frombus   to bus             \r\n",
      c.Nslk);
}

std::string ReiEditor::add_prompt(int n) {
  return plat::format(" Please R X Y parameters new line #%2d in p.u., then a return.", n);
}

// Nslk is compared with the position of an injection record, not with a name.
bool ReiEditor::is_slack_record(int i) {
  return i == c.Nslk;
}

void ReiEditor::list_injection_rows(loadflow::SlackTrace slack_trace) {
  CaseEditor::list_injection_rows(slack_trace);
  // Read after the base class has listed the rows. An Nslk of 0 or beyond Ninj names no record,
  // and Saveslk then stays as it was.
  if (take_slack_ && c.Nslk >= 1 && c.Nslk <= c.Ninj) c.Saveslk = c.INJNAME[c.Nslk];
  // Cleared even when no name was taken, so one request covers one listing and later listings
  // leave Saveslk alone.
  take_slack_ = false;
}

void ReiEditor::slack_and_bases() {
  // Must be set before the base dialogue runs, because the listing that consumes it may happen
  // inside that call.
  take_slack_ = true;
  CaseEditor::slack_and_bases();
  // From VA to MVA after the dialogue may have changed Sbase: 100000000 gives BSMW = 100. Every
  // later conversion between per unit and MW relies on it.
  c.BSMW = c.Sbase / 1e6f;
}

// One pass; status follows every record the pass changes, adds or deletes.
void ReiEditor::injections() {
  one_pass_injections();
}

// The new record takes the last position, which a deletion in the same pass may have
// just vacated: its status is its own.
void ReiEditor::new_bus() {
  // The base dialogue reports no result here, so a grown record count is the sign that a bus was
  // really added.
  const int n = c.Ninj;
  CaseEditor::new_bus();
  if (c.Ninj > n) {
    rc.status[c.Ninj] = status_of(c.PINJ[c.Ninj]);
    case_changed();  // the records no longer pair with the solved buses
  }
}

void ReiEditor::one_pass_listing(int pass) {
  // Assigned rather than only set, so a later listing of the same dialogue also cancels a request
  // left pending.
  take_slack_ = pass == 1;
  if (pass == 1) {
    // The copies are taken before anything is listed or edited. The change and delete steps
    // compare against them, so refreshing them in mid-pass would hide what has changed.
    status_before_ = rc.status;
    names_before_ = c.INJNAME;
    P_before_ = c.PINJ;
    Q_before_ = c.QINJ;
  }
  CaseEditor::one_pass_listing(pass);
}

void ReiEditor::change_step() {
  // The base step edits the record without reporting which one, so the loop finds it by comparing
  // powers. Status depends on PINJ alone; a change of QINJ therefore needs no update.
  change_injection();
  for (int i = 1; i <= c.Ninj; ++i)
    if (c.PINJ[i] != P_before_[i]) rc.status[i] = status_of(c.PINJ[i]);
}

// The records after the deleted one moved down one position: their status with them.
void ReiEditor::after_delete() {
  int m = 1;  // the deleted position: the first whose record changed
  while (m <= c.Ninj && c.INJNAME[m] == names_before_[m] && c.PINJ[m] == P_before_[m] &&
         c.QINJ[m] == Q_before_[m])
    ++m;
  // With A, B, C, D before and B deleted, the scan stops at m = 2; positions 2 and 3 take the old
  // statuses 3 and 4. If the last record went, m ends at Ninj + 1 and nothing is copied.
  for (int i = m; i <= c.Ninj; ++i) rc.status[i] = status_before_[i + 1];
}

// ---- kept buses, solution, results and save -------------------------------------------------

void choose_kept_buses(ReiCase& c) {
  // Cleared first, so answering no or giving an unusable count falls back to the choice by
  // injection.
  c.USERSAVE = false;
  plat::cputs("\r\n The loss coefficient program saves generator busses, Pin > 0. ");
  plat::cputs("\r\n Do you want to specify the busses to save?(Y/N): ");
  const int key = plat::getch();
  if (key != 'Y' && key != 'y') return;
  plat::cputs("\r\nPlease enter the number of busses you want to save: ");
  int n = 0;
  plat::scan("%d", n);
  // At least one bus must be left to eliminate: of 5 buses, 1 to 4 can be kept. The starting value
  // 0 is itself refused.
  if (n < 1 || n >= c.NBUSES) {
    plat::cprintf("\r\n %d buses cannot be kept of %d: kept by injection.", n, c.NBUSES);
    return;
  }
  plat::tprintf("Saved %2d buses\n", n);
  std::vector<int> typed;
  // Runs until n different buses are accepted; a refused number is simply asked for again. Since n
  // is below NBUSES, there are always enough unused numbers to finish.
  while (static_cast<int>(typed.size()) < n) {
    plat::cputs("\r\n Enter a bus number from the above list: \r\n");
    int bus = 0;
    plat::scan("%d", bus);
    if (acceptable_bus(c, bus, typed)) typed.push_back(bus);
  }
  keep_buses(c, typed);
  plat::tprintf("User specified the busses to save.\n");
  for (int i = 1; i <= c.NBUSES; ++i) plat::tprintf(" i = %2d jumbus = %2d\n", i, c.jumbus[i]);
}

bool rei_solve(ReiCase& c, std::string& refusal) {
  // Cleared before any early return, so coefficients of a previous run cannot be shown as
  // belonging to this one.
  c.reduced = false;
  refusal.clear();
  for (int i = 1; i <= c.Ninj; ++i) {
    // From MW to W and from Mvar to var: 50 MW becomes 50000000 W. The range is checked just after
    // the loop, before the power flow uses these values.
    c.PBUS[i] = c.PINJ[i] * 1e6f;
    c.QBUS[i] = c.QINJ[i] * 1e6f;
    plat::tprintf("bus %2d     %s %9.2f   %9.2f   MW, MVars\n", i, c.INJNAME[i].c_str(), c.PINJ[i],
                  c.QINJ[i]);
  }
  // The first reason found is kept and the remaining checks are skipped. All of them come before
  // the power flow, so a case that could never be reduced is not solved in vain.
  std::string why = injection_beyond_W(c);
  if (why.empty()) why = rei_limits(c);
  if (why.empty()) why = loadflow::calcflow_refusal(c, loadflow::FlowVariant::Reiloss);
  if (!why.empty()) {
    say("Not solved: " + why);
    plat::cputs("\r\n Hit any key to return to the line list.");
    plat::getch();
    return false;
  }
  for (int l = 1; l <= c.NLINES; ++l)
    plat::tprintf(" R.X,C = %7.3f %7.3f %7.3f\n", c.Rpu[l], c.Xpu[l], c.Ypu[l]);
  plat::tprintf(" V_REF = %7.3f Vslack = %7.3f\n", c.V_REF, c.Vslack);
  const loadflow::FlowOutcome outcome = loadflow::calcflow(c, loadflow::FlowVariant::Reiloss);
  // Both failures return false before solved is set or the slack record is overwritten, so the
  // entered injections stay as they were.
  if (outcome != loadflow::FlowOutcome::Converged) {
    say(outcome == loadflow::FlowOutcome::SlackTooHigh
            ? "The slack bus number lies beyond the buses the jumpers leave: nothing to reduce."
            : "The power flow did not converge: nothing to reduce.");
    plat::cputs("\r\n Hit any key to return to the line list.");
    plat::getch();
    return false;
  }
  // Set before the reduction, because the power flow solution stands even if the reduction is then
  // refused.
  c.solved = true;
  // Replaces the slack's entered power by the solved one, from per unit to MW: 0.5 on a base of
  // 100 gives 50. It must precede rei_losses, which reads PINJ and QINJ. Nslk serves as record and
  // bus number alike because rei_limits has required the two to agree.
  c.PINJ[c.Nslk] = c.BSMW * c.PSLACK;
  c.QINJ[c.Nslk] = c.BSMW * c.QSLACK;
  refusal = rei_losses(c);
  if (!refusal.empty()) plat::tprintf("Reduction refused: %s\n", refusal.c_str());
  // A refused reduction still counts as success here: the line flows are worth showing, and the
  // pages print the reason in place of the matrix.
  return true;
}

int rei_result_pages(ReiCase& c, const std::string& refusal) {
  // Flows and losses are held in per unit; multiplying by S turns them into MW and Mvar for
  // display.
  const float S = c.BSMW;
  loadflow::open_result_page();
  plat::cprintf(
      "\r\n   Line power flow results        \r\n"
      " -----------------------------------------------------------------------------\r\n"
      "--- OUTPUT -- Line Flows, MW, MVAR in and out using %10s as the slack bus. ",
      c.busname[c.Nslk].c_str());
  for (int i = 1; i <= c.NBUSES; ++i) {
    plat::cprintf("\r\n Bus %10s V= %7.4f p.u., angle = %7.5f deg.\r\n", c.busname[i].c_str(), c.VMAG[i],
                  c.VANG[i]);
    for (int l = 1; l <= c.NLINES; ++l) {
      // A line is shown under both of its end buses. At its from bus the Pin, Qin pair comes
      // first; at its to bus, tested below, the Pout, Qout pair does, so the first pair belongs to
      // the bus being listed.
      if (c.MP1[l] == i)
        plat::cprintf("\r\n from %s    ( %7.4f    %7.4f ) to %s ( %7.4f  %7.4f)   MW,MVAR\r\n",
                      c.busname[i].c_str(), S * c.Pin[l], S * c.Qin[l], c.busname[c.MQ1[l]].c_str(),
                      S * c.Pout[l], S * c.Qout[l]);
      if (c.MQ1[l] == i)
        plat::cprintf("\r\n from %s    ( %7.4f    %7.4f ) to %s ( %7.4f  %7.4f)  MW,MVAR\r\n",
                      c.busname[i].c_str(), S * c.Pout[l], S * c.Qout[l], c.busname[c.MP1[l]].c_str(),
                      S * c.Pin[l], S * c.Qin[l]);
    }
    plat::cputs("-----------------------------------------------------------------------------\r\n");
    plat::cputs("\r\n Hit the enter key to see lines to the next bus:\r\n ");
    plat::getch();
  }
  plat::cputs("\r\n -----------------------------------------------------------------------------");
  plat::cprintf("\r\nSlack inj = %7.3f MW %7.3f MVAR, Network Losses = %7.3f MW %7.3f MVAR\r\n", S * c.PSLACK,
                S * c.QSLACK, S * c.PLOSS, S * c.QLOSS);
  if (c.reduced) {
    plat::cputs(" Loss Coefficient Matrix  1/MW\r\n");
    // NEWORDER holds the eliminated buses first and the kept ones after them. With NELM = 3 and
    // NGEN = 2 the headings are entries 4 and 5, in the order of the rows and columns of B.
    for (int i = 1; i <= c.NGEN; ++i) plat::cprintf("%8s  ", c.NEWORDER[c.NELM + i].c_str());
    plat::cputs("\r\n");
    for (int i = 1; i <= c.NGEN; ++i) {
      for (int j = 1; j <= c.NGEN; ++j) plat::cprintf("  %12.10f", c.B(i, j));
      plat::cputs("\r\n");
    }
    plat::cprintf("\r\n Network Transmission Losses from B-coefficients = %8.5f MW", c.BLOSS);
  } else {
    plat::cprintf(" No loss coefficients: %s", refusal.c_str());
  }
  return loadflow::end_choice("\r\n Enter 0 to abort, 1 for a new case, 2 to save results in rei.sss: ");
}

void rei_savecase(const ReiCase& c, plat::TextFile& f) {
  // The line-end voltages the records carry: the solved buses', or those read.
  for (int l = 1; l <= c.Liin; ++l)
    plat::tprintf("Line = %3d Vfr=%7.3f Vto=%7.3f\n", l,
                  c.solved ? c.VMAG[c.MP1[l]] * c.Vnominal : c.Vfrom[l],
                  c.solved ? c.VMAG[c.MQ1[l]] * c.Vnominal : c.Vto[l]);
  // The case itself comes first and in the form the reader expects; results are appended behind
  // it.
  loadflow::savecase(c, f, rei_form());
  // Without a solution the file ends after the case, so no stale flows are written.
  if (!c.solved) return;
  const loadflow::ResultsSection results{"line", " M", 10};
  for (int l = 1; l <= c.Liin; ++l)
    results.line_end(f, l, c.frombus[l], c.MP1[l], c.MQ1[l], c.Pin[l], c.Qin[l]);
  for (int l = 1; l <= c.Liin; ++l)
    results.line_end(f, l, c.tobus[l], c.MQ1[l], c.MP1[l], c.Pout[l], c.Qout[l]);
  const float S = c.BSMW;
  results.slack_and_losses(f, S * c.PSLACK, S * c.QSLACK, S * c.PLOSS, S * c.QLOSS);
  for (int i = 1; i <= c.NBUSES; ++i) results.bus_voltage(f, c.busname[i], c.VMAG[i], c.VANG[i]);
  // The flows and voltages above are kept even when the reduction was refused; what follows needs
  // its matrices.
  if (!c.reduced) return;
  f.printf("Loss Coefficient Matrix   1/MW\n");
  for (int i = 1; i <= c.NGEN; ++i) f.printf("%10s", c.NEWORDER[c.NELM + i].c_str());
  f.printf("\n");
  for (int i = 1; i <= c.NGEN; ++i) {
    for (int j = 1; j <= c.NGEN; ++j) f.printf("  %12.10f", c.B(i, j));
    f.printf("\n");
  }
  f.printf("Total network transmission losses =%8.5f MW\n", c.BLOSS);
  f.printf("REI reduced network for generator input impedance, Z3\n");
  for (int i = 1; i <= c.NGEN; ++i) f.printf("  %10s          ", c.NEWORDER[c.NELM + i].c_str());
  f.printf("\n");
  for (int i = 1; i <= c.NGEN; ++i) {
    for (int j = 1; j <= c.NGEN; ++j) f.printf("    ( %8.5f , %8.5f)", c.Z3(i, j).re, c.Z3(i, j).im);
    f.printf("\n");
  }
}

// ---- the program --------------------------------------------------------------------------------

int rei_main() {
  ReiCase c;
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  plat::CaseFileAccess access;
  access.name = kFile;
  // The example goes through the same form as a saved case, so read_rei_case can read it like any
  // other.
  access.write_example = [](plat::TextFile& f) {
    loadflow::NetworkCase example;
    loadflow::ExampleNetwork(example);
    loadflow::savecase(example, f, rei_form());
  };
  read_rei_case(c, plat::load_case_file(access).text);

  ReiEditor editor(c);
  std::string refusal;
  // The callbacks capture c, editor and refusal by reference; these locals live until the program
  // loop returns.
  return loadflow::run_network_program({
      .case_screen = loadflow::editor_case_screen(editor),
      .menu_choice = loadflow::editor_menu_choice(editor),
      .solve =
          [&] {
            // Numbered afresh on each solve, since editing may have changed the lines. The kept
            // buses are typed by these numbers, so the choice has to come after this call.
            loadflow::findbusses(c, kReiNumbering);
            choose_kept_buses(c);
            return rei_solve(c, refusal);
          },
      .result_pages = [&] { return rei_result_pages(c, refusal); },
      .save =
          [&] {
            // A reduction is meaningless without the solution it came from, so the two flags are
            // brought into line before saving.
            if (!c.solved) c.reduced = false;
            save_and_end(c);
            return 0;
          },
  });
}

}  // namespace reduction
