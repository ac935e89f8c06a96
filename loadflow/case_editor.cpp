/*
 * Edits a power network case in place through a loop of menu choices, each of which ends in a
 * hand-over to the caller or in renumbered buses and a redrawn screen. Line edits go through
 * LineSlot copies, because the to-end entries of the line-end tables sit at an offset of Liin and
 * have to move when the line count does. A typed line is first stored and then checked, and is
 * rolled back if the buses no longer fit or line_refusal gives a reason. Accepted edits clear
 * c.solved, so that old results are not taken for those of the edited case.
 */
#include "loadflow/case_editor.h"

#include <algorithm>
#include <cstdlib>

#include "loadflow/case_file.h"
#include "loadflow/clearlineat.h"
#include "loadflow/findbusses.h"
#include "loadflow/percent_to_pu.h"
#include "platform/console.h"
#include "platform/text.h"

namespace loadflow {

namespace {

// The solutions hold injections in W and var.
constexpr const char* kInjectionBeyondW =
    "\r\n MW and MVAR must be at most 3.4e32: the injection stays as it was.";

// Everything the case keeps about one line, its two ends included.
struct LineSlot {
  CaseName Linename, frombus, tobus;
  float R100 = 0, X100 = 0, Y100 = 0, Rpu = 0, Xpu = 0, Ypu = 0;
  int LINTYPE = 1;
  float Vfrom = 0, Vto = 0;
  float PinMW = 0, QinMW = 0, PoutMW = 0, QoutMW = 0;
  // Values kept per line end: in the case's tables the from end is entry i and the to end is entry
  // Liin + i.
  float VPUF_from = 0, VPUF_to = 0, tcomp_from = 0, tcomp_to = 0;
  int marker_from = 0, marker_to = 0;
};

LineSlot take(const NetworkCase& c, int i) {
  const int t = c.Liin + i;
  return {c.Linename[i], c.frombus[i], c.tobus[i],   c.R100[i],    c.X100[i],  c.Y100[i],
          c.Rpu[i],      c.Xpu[i],     c.Ypu[i],     c.LINTYPE[i], c.Vfrom[i], c.Vto[i],
          c.PinMW[i],    c.QinMW[i],   c.PoutMW[i],  c.QoutMW[i],  c.VPUF[i],  c.VPUF[t],
          c.tcomp[i],    c.tcomp[t],   c.BINTYPE[i], c.BINTYPE[t]};
}

// Writes the to end by the Liin in force now, which must already be the new count when lines are
// being moved.
void put(NetworkCase& c, int i, const LineSlot& s) {
  const int t = c.Liin + i;
  c.Linename[i] = s.Linename;
  c.frombus[i] = s.frombus;
  c.tobus[i] = s.tobus;
  c.R100[i] = s.R100;
  c.X100[i] = s.X100;
  c.Y100[i] = s.Y100;
  c.Rpu[i] = s.Rpu;
  c.Xpu[i] = s.Xpu;
  c.Ypu[i] = s.Ypu;
  c.LINTYPE[i] = s.LINTYPE;
  c.Vfrom[i] = s.Vfrom;
  c.Vto[i] = s.Vto;
  c.PinMW[i] = s.PinMW;
  c.QinMW[i] = s.QinMW;
  c.PoutMW[i] = s.PoutMW;
  c.QoutMW[i] = s.QoutMW;
  c.VPUF[i] = s.VPUF_from;
  c.VPUF[t] = s.VPUF_to;
  c.tcomp[i] = s.tcomp_from;
  c.tcomp[t] = s.tcomp_to;
  c.BINTYPE[i] = s.marker_from;
  c.BINTYPE[t] = s.marker_to;
}

// Rewrites the lines 1..n of the case from slots, n becoming Liin: the to-end entries
// of the line-end tables move with Liin.
void store_lines(NetworkCase& c, const plat::Table<LineSlot, kMaxLines>& slots, int n) {
  c.VPUF.fill(0);
  c.tcomp.fill(0);
  c.BINTYPE.fill(0);
  // Set before the loop because put computes the to-end index from it.
  c.Liin = n;
  for (int i = 1; i <= n; ++i) put(c, i, slots[i]);
}

}  // namespace

CaseEditor::CaseEditor(NetworkCase& cs, const Numbering& how) : c(cs), numbering(how) {}

EditorExit CaseEditor::run() {
  draw_screen();
  return dispatch(read_choice());
}

// The tests run from the lowest choice up, so only numbers of 1 or more reach the line dialogues.
// A choice of 0 or of -2 and below leaves the loop at once, without renumbering.
EditorExit CaseEditor::dispatch(int chosen) {
  choice = chosen;
  for (;;) {
    if (choice <= -2) {
      clearlineat(1, row + c.Liin);
      injections();
      return EditorExit::Solve;
    }
    if (choice == 0) {
      clearlineat(1, row + 2);
      return EditorExit::Save;
    }
    if (choice == -1) {
      clearlineat(1, row + c.Liin);
      slack_and_bases();
    } else if (choice <= c.Liin) {
      clearlineat(1, row + 2);
      change_or_delete(choice);
    } else {
      clearlineat(1, row + 2);
      add_line();
    }
    // Runs after a refused or abandoned dialogue too; the redraw and the next choice then rest on
    // a numbering made from the case as it now stands.
    number_buses();
    draw_screen();
    choice = read_choice();
  }
}

// A typo at the menu chooses nothing: the case screen is drawn again with its prompt.
int CaseEditor::read_choice() {
  return plat::menu_choice([this] { draw_screen(); });
}

void CaseEditor::number_buses() {
  findbusses(c, numbering);
}

// ---- the case screen ----------------------------------------------------------------------

void CaseEditor::draw_screen() {
  plat::window(7, 7, 150, 40);  // refused by the 80x25 console: the whole screen is used
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::YELLOW);
  plat::clrscr();
  draw_header();
  // Restarted at each redraw, then raised by one per line and by 4 for the menu: with 3 lines it
  // ends at 12, the base from which dispatch clears prompt rows.
  row = 5;
  for (int i = 1; i <= c.Liin; ++i) {
    draw_line_row(i);
    ++row;
  }
  draw_menu();
  row += 4;
}

void CaseEditor::draw_header() {
  plat::cprintf(
      "\r\n                        Power Flow Program                            \r\n "
      "-----------------------------------------------------------------------------\r\n Solution to "
      "converge to "
      ".0001 for real, reactive mismatch,   Nslk= %d \r\n Line Name             R       X      Y/2  "
      "(100*p.u.)    "
      "frombus   to bus             \r\n",
      c.Nslk);
}

void CaseEditor::draw_line_row(int i) {
  // A line's Y is stored whole but listed under the Y/2 heading, so 8 shows as 4.000. A
  // transformer's third value is its tap and is shown unhalved.
  float shown_y = c.LINTYPE[i] == 1 ? c.Y100[i] / 2 : c.Y100[i];
  plat::cprintf(" %s    (#%2d)      %5.3f   %5.3f   %5.3f            %s     %s\r\n", c.Linename[i].c_str(), i,
                c.R100[i], c.X100[i], shown_y, c.frombus[i].c_str(), c.tobus[i].c_str());
}

void CaseEditor::draw_menu() {
  plat::cputs("\r\n -----------------------------------------------------------------------------");
  plat::cputs("\r\n Enter: -2 for solution or to change a bus injection, -1 to change slack bus#,");
  plat::cprintf("\r\n         0 for EXIT,   <=%2d to chng/delete a line,    >%2d to add line : ", c.Liin,
                c.Liin);
}

// ---- lines --------------------------------------------------------------------------------

bool CaseEditor::yes() {
  key = static_cast<char>(plat::getch());
  return key == 'Y' || key == 'y';
}

// The solution tables are indexed by the line and bus numbers and scaled by the bases of
// the case they were solved for: once the case changes they describe another case, and
// a save must not write them into this one.
void CaseEditor::case_changed() {
  c.solved = false;
}

bool CaseEditor::buses_fit() const {
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function.
  return loadflow::buses_fit(c);
}

void CaseEditor::refuse_beyond(const char* what, int limit) {
  if (texts.capacity_refusal == CapacityRefusal::Silent) return;
  plat::cprintf("\r\n The case holds at most %d %s. Hit any key to return to the case.", limit, what);
  plat::getch();
}

// Unlike refuse_beyond, this speaks whatever texts.capacity_refusal says, and waits for a key
// because the redraw that follows wipes the message.
void CaseEditor::refuse_line(const std::string& why) {
  plat::cprintf("\r\n %s Hit any key to return to the case.", why.c_str());
  plat::getch();
}

void CaseEditor::refuse_position(int typed) {
  if (texts.capacity_refusal == CapacityRefusal::Silent) return;
  plat::cprintf("\r\n Record %d is not in 1..%d: nothing changed.", typed, c.Ninj);
}

CaseName CaseEditor::fit_name(const std::string& typed, int length) const {
  return CaseName(std::string_view(typed).substr(0, static_cast<std::size_t>(length)));
}

void CaseEditor::read_line_names(int n) {
  // The current names are the starting values, so a name that is not typed has the old one to fall
  // back on.
  std::string name = c.Linename[n].str(), from = c.frombus[n].str(), to = c.tobus[n].str();
  plat::scan("%s %s %s", name, from, to);
  c.Linename[n] = fit_name(name, c.cap.name_length);
  c.frombus[n] = fit_name(from, c.cap.name_length);
  c.tobus[n] = fit_name(to, c.cap.name_length);
}

// Any key other than c or d leaves the line as it is. The menu number n serves only the change;
// delete_line asks for a number of its own.
void CaseEditor::change_or_delete(int n) {
  plat::cputs("\r\n Do you want to change or delete line? enter c or d : ");
  key = static_cast<char>(plat::getch());
  if (key == 'c' || key == 'C')
    change_line(n);
  else if (key == 'd' || key == 'D')
    delete_line();
}

std::string CaseEditor::change_prompt(int n) {
  return plat::format("\r\n For line #%2d enter R,X,Y in 100*p.u. or R,X,alpha for transf: ", n);
}

void CaseEditor::change_line(int n) {
  // The edit is made directly in the case, where buses_fit and line_refusal look for it, so this
  // copy is the only way back. Liin does not change in between, which lets put restore both ends
  // to their own entries.
  const LineSlot before = take(c, n);
  plat::cputs(change_prompt(n));
  float R = c.R100[n], X = c.X100[n], Y = c.Y100[n];
  plat::scan("%f %f %f", R, X, Y);
  set_line_percent(c, n, R, X, Y, 1);
  // The entry is checked as a plain line first; only a yes to the later question makes it type 2.
  c.LINTYPE[n] = 1;
  plat::cputs(texts.change_names);
  read_line_names(n);
  if (!buses_fit()) {  // the names would need a bus beyond the case's capacity
    put(c, n, before);
    refuse_beyond("buses", c.cap.buses);
    return;
  }
  if (const std::string why = line_refusal(n); !why.empty()) {
    put(c, n, before);
    refuse_line(why);
    return;
  }
  case_changed();
  plat::cputs(texts.transformer);
  if (!yes()) return;
  become_transformer(n);
  // What the line is as a transformer (its tap) may be refused too.
  if (const std::string why = line_refusal(n); !why.empty()) {
    // Undoes the whole edit, the names and values already accepted as a line included. The
    // solution stays marked stale.
    put(c, n, before);
    refuse_line(why);
  }
}

std::string CaseEditor::line_refusal(int n) const {
  // R and X are saved with "%6.3f": values that both print as 0 are read back as a jumper.
  const float R = c.R100[n], X = c.X100[n];
  // Only a pair that would both print as zero is refused: R = 0.0004 with X = 0 is, R = 0.0004
  // with X = 5 is not. An exact 0 0 passes, since that is how a jumper is entered.
  if (line_field_written_as_zero(R) && line_field_written_as_zero(X) && !(R == 0.0f && X == 0.0f))
    return "R, X below .0005 save as a jumper: type 0 0.";
  if (c.LINTYPE[n] == 2 && line_field_written_as_zero(c.Y100[n]))
    return "A tap of 0 gives the transformer no admittance: it is not stored.";
  return {};
}

void CaseEditor::become_transformer(int n) {
  c.LINTYPE[n] = 2;
  // Replaces the Ypu that set_line_percent computed for a type 1 line. With Charging that earlier
  // value is kept and only the type changes.
  if (texts.transformer_y == TransformerY::TapRatio) c.Ypu[n] = shunt_term(c.Y100[n], 2);
}

void CaseEditor::remove_line(int m) {
  plat::Table<LineSlot, kMaxLines> slots;
  for (int i = 1; i <= c.Liin; ++i) slots[i] = take(c, i);
  // A number above Liin drops the last line.
  for (int i = std::min(m, c.Liin) + 1; i <= c.Liin; ++i) slots[i - 1] = slots[i];
  store_lines(c, slots, c.Liin - 1);
}

// The caller must have checked that there is room for one more line. The new one starts with zero
// impedances, type 1 and a voltage of 1.0 at both ends.
void CaseEditor::append_line() {
  plat::Table<LineSlot, kMaxLines> slots;
  for (int i = 1; i <= c.Liin; ++i) slots[i] = take(c, i);
  LineSlot fresh;
  fresh.VPUF_from = fresh.VPUF_to = 1.0f;
  slots[c.Liin + 1] = fresh;
  store_lines(c, slots, c.Liin + 1);
}

void CaseEditor::delete_line() {
  plat::cputs(texts.delete_prompt);
  int m = 0;
  plat::scan("%d", m);
  // The starting 0 falls under this test, so it deletes nothing, and an empty case is never passed
  // to remove_line.
  if (m < 1 || c.Liin < 1) return;
  case_changed();
  remove_line(m);
}

std::string CaseEditor::add_prompt(int n) {
  return plat::format(" Please enter R X Y parameters of new line #%2d in 100p.u., then a return.\r\n", n);
}

// The line is appended before anything is typed, so that the helpers and checks can work on it by
// number. As it is the last one, remove_line(n) brings back the former lines exactly. The
// transformer question comes before the names here, so one call of line_refusal covers the tap as
// well.
void CaseEditor::add_line() {
  if (c.Liin >= c.cap.lines) {  // the case holds no more lines
    refuse_beyond("lines", c.cap.lines);
    return;
  }
  append_line();
  const int n = c.Liin;
  if (!texts.add_note.empty()) plat::cputs(texts.add_note);
  plat::cputs(add_prompt(n));
  float R = 0, X = 0, Y = 0;
  plat::scan("%f %f %f", R, X, Y);
  set_line_percent(c, n, R, X, Y, 1);
  c.LINTYPE[n] = 1;
  if (texts.add_line_ends == NewLineEnds::Vnominal) c.Vfrom[n] = c.Vto[n] = c.Vnominal;
  if (texts.add_transformer == Question::Asked) {
    plat::cputs(texts.transformer);
    if (yes()) become_transformer(n);
  }
  plat::cputs(texts.add_names);
  read_line_names(n);
  if (!buses_fit()) {  // the names would need a bus beyond the case's capacity
    remove_line(n);
    refuse_beyond("buses", c.cap.buses);
    return;
  }
  if (const std::string why = line_refusal(n); !why.empty()) {
    remove_line(n);
    refuse_line(why);
    return;
  }
  case_changed();
  if (texts.add_new_bus == Question::Asked) new_bus();
}

void CaseEditor::new_bus() {
  plat::cputs(texts.new_bus_question);
  if (!yes()) return;
  if (c.Ninj >= c.cap.injections) {
    refuse_beyond("injection records", c.cap.injections);
    return;
  }
  // The count grows only after the capacity test, and the record exists from here on: values
  // refused below leave it in the list with a zero injection.
  const int k = ++c.Ninj;
  plat::cputs("\r\nPlease enter the new bus name:");
  std::string name;
  plat::scan("%s", name);
  c.INJNAME[k] = fit_name(name, c.cap.injection_name_length);
  plat::tprintf("Bus name = %10s\n", c.INJNAME[k].c_str());
  plat::cputs("\r\n Please enter real and imaginary parts in p.u. of the shunt impedance: \r\n");
  float P = 0, Q = 0;
  plat::scan("%f", P);
  plat::scan("%f", Q);
  // An injection in MW is multiplied by 1e6 to get W, and 3.4e32 times 1e6 is 3.4e38, about the
  // largest value a float holds. If either part is too large, both are set to zero.
  if (!fits_in_W(P) || !fits_in_W(Q)) {
    plat::cputs("\r\n MW and MVAR must be at most 3.4e32: the new bus injects nothing.");
    P = Q = 0;
  }
  c.PINJ[k] = P;
  c.QINJ[k] = Q;
}

// ---- injections, slack and bases ----------------------------------------------------------------

bool CaseEditor::is_slack_record(int i) {
  // Goes by name and not by Nslk, so the tag stays with its bus when a deletion shifts the
  // positions. Records that share the name are all tagged.
  return c.INJNAME[i] == c.Saveslk;
}

void CaseEditor::list_injection_rows(SlackTrace trace) {
  for (int i = 1; i <= c.Ninj; ++i) {
    bool slack = is_slack_record(i);
    plat::cprintf("\r\n%2d     %s %7.4f %7.4f       %s\n", i, c.INJNAME[i].c_str(), c.PINJ[i], c.QINJ[i],
                  slack ? "Slack Bus" : "   ");
    if (slack && trace == SlackTrace::Shown) plat::tprintf("S = %10s\n", c.Saveslk.c_str());
  }
}

void CaseEditor::list_injections(SlackTrace trace) {
  plat::cprintf("\r\n The %2d busses with injections specified (MW, MVAR) are:\n", c.Ninj);
  list_injection_rows(trace);
}

bool CaseEditor::read_injection_position(int& m) {
  int typed = 0;
  plat::scan("%d", typed);
  // The typed number is held apart from m until it passes, so a refused one leaves the caller's
  // value alone.
  if (typed < 1 || typed > c.Ninj) {
    refuse_position(typed);
    return false;
  }
  m = typed;
  return true;
}

// Expects m within 1..Ninj. Number and name are set together, as the header shows the one and the
// injection list tags by the other.
void CaseEditor::set_slack(int m) {
  case_changed();
  c.Nslk = m;
  c.Saveslk = c.INJNAME[m];
}

// The two questions are independent: a slack chosen in the first stays in force even if the new
// bases are then refused.
void CaseEditor::slack_and_bases() {
  list_injections(texts.slack_trace);
  plat::cputs("\r\n Do you want to change the slack bus?(Y/N):");
  if (yes()) {
    plat::cputs("\r\n Input the slack bus number: ");
    int m = 0;
    if (read_injection_position(m)) set_slack(m);
  }
  plat::cprintf("\r\n Sbase =%10.0f MW, Vconv = %7.0fkV\n", c.Sbase / 1e6f, c.Vnominal);
  plat::cputs("\r\n Do you want to change either Sbase or Vnominal?(Y/N):");
  if (yes()) {
    plat::cputs("\r\n Input new Sbase (MW) and Vnominal (kV):");
    float mw = c.Sbase / 1e6f, kv = c.Vnominal;
    plat::scan("%f", mw);
    plat::scan("%f", kv);
    // The product is formed in double, so a base too large for a float can still be recognised
    // before it is narrowed. Nothing is stored until the bases and every line's end voltages have
    // passed.
    std::string why = typed_bases_refusal(mw * 1e6, kv);
    // The line ends in kV become p.u. on it (the slack's voltage among them).
    for (int i = 1; i <= c.Liin && why.empty(); ++i)
      if (!plat::within_float_limit(c.Vfrom[i] / double(kv)) ||
          !plat::within_float_limit(c.Vto[i] / double(kv)))
        why = plat::format("Line %d's end voltages are beyond single precision in p.u. of it.", i);
    if (!why.empty()) {
      refuse_line(why + " The bases stay as they were.");
      return;
    }
    // Sbase is held in W, so a typed 100 becomes 1e8, and BSMW is derived from it again to keep
    // the two in step.
    c.Sbase = mw * 1e6f;
    c.Vnominal = kv;
    c.BSMW = c.Sbase / 1e6f;
    bases_changed();
  }
}

void CaseEditor::change_injection() {
  plat::cputs("\r\n Please enter bus number (space) MW (space) MVAR then return.");
  int m = 0;
  float P = 0, Q = 0;
  // The count of values read decides what is stored: "3 50" gives 2, so record 3 gets 50 MW and
  // keeps its MVAR.
  int got = plat::scan("%d %f %f", m, P, Q);
  if (m >= 1 && m <= c.Ninj && (!fits_in_W(P) || !fits_in_W(Q))) {
    plat::cputs(kInjectionBeyondW);
  } else if (m >= 1 && m <= c.Ninj) {  // a value that did not parse keeps the record's own
    case_changed();
    if (got >= 2) c.PINJ[m] = P;
    if (got >= 3) c.QINJ[m] = Q;
  } else {
    refuse_position(m);
  }
}

void CaseEditor::change_slack_designation() {
  plat::cputs("\r\n Do you want to change the slack bus designation ?(Y/N):");
  if (yes()) {
    plat::cputs("\r\n Enter the new slack bus number : ");
    int s = 0;
    if (read_injection_position(s)) set_slack(s);
  }
}

void CaseEditor::delete_injection() {
  plat::cputs("\r\nPlease enter the bus to delete because it has no lines to it.");
  int m = 0;
  if (read_injection_position(m)) {
    case_changed();
    // Moves the later records down one place, lowest first so that none is overwritten before it
    // is copied. Deleting record 2 of 5 moves 3, 4 and 5 to 2, 3 and 4; the old fifth entry then
    // lies beyond Ninj.
    for (int i = m + 1; i <= c.Ninj; ++i) {
      c.INJNAME[i - 1] = c.INJNAME[i];
      c.PINJ[i - 1] = c.PINJ[i];
      c.QINJ[i - 1] = c.QINJ[i];
    }
    --c.Ninj;
  }
}

// Only c comes back to the listing, so several records can be changed in a row; a deletion ends
// the loop, and the list is shown once more with its new positions.
void CaseEditor::injections() {
  for (;;) {
    list_injections(SlackTrace::None);
    plat::cputs("\r\nEnter: (c=change) (d=delete bus) (a=add bus) (n=skip) this listing : ");
    key = static_cast<char>(plat::getch());
    if (key == 'c' || key == 'C') {
      change_injection();
      change_slack_designation();
      continue;
    }
    if (key == 'd' || key == 'D') delete_injection();
    break;
  }
  list_injections(SlackTrace::None);
}

void CaseEditor::one_pass_listing(int pass) {
  if (pass == 1)
    list_injections(SlackTrace::None);
  else
    list_injection_rows(SlackTrace::None);
}

void CaseEditor::one_pass_injections() {
  one_pass_listing(1);
  plat::cputs("\r\nEnter: (c=change) (d=delete bus) (a=add bus) (n=skip) this listing : ");
  key = static_cast<char>(plat::getch());
  if (key == 'c' || key == 'C') {
    change_step();
    change_slack_designation();
  } else if (key == 'd' || key == 'D') {
    delete_injection();
    after_delete();
  }
  one_pass_listing(2);
  // Asked whichever key was pressed, and after the second listing, so the user sees the records as
  // they stand before adding one.
  new_bus();
}

}  // namespace loadflow
