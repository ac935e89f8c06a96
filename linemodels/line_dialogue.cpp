// The part of the lineimp and lineadm dialogues that the two programs share: start-up
// on l_param.sss, the numbered items, the refusal of geometry the formulas cannot take,
// and the save question.
#include <algorithm>
#include <string>

#include "linemodels/line_case.h"
#include "loadflow/clearlineat.h"
#include "platform/console.h"

namespace linemodels {

// One keystroke is enough, with no return; every key but Y or y counts as no.
bool yes_key() {
  const int k = plat::getch();
  return k == 'Y' || k == 'y';
}

// The change arrives as a complete copy of the case, and lc is overwritten only after
// check_geometry accepts that copy, so a refusal leaves the case as it was. A positive row puts
// the message in place of the prompt there; row 0 starts it on a new line, for questions that run
// on down the screen.
bool offer(LineCase& lc, const LineCase& changed, Program p, int row) {
  if (std::optional<GeometryFault> fault = check_geometry(changed, p)) {
    if (row > 0)
      loadflow::clearlineat(1, row);
    else
      plat::cputs("\r\n");
    plat::cprintf(" Not stored: %s. Hit any key.", fault->reason.c_str());
    plat::getch();
    // the dialogue goes on from the start of the message's row
    if (row == 0) loadflow::clearlineat(1, plat::wherey());
    return false;
  }
  lc = changed;
  return true;
}

void enter_dble(LineCase& lc, Program p) {
  int v = 0;
  if (plat::scan("%d", v) != 1) return;
  LineCase changed = lc;
  // Clamped before the narrowing to short, because 65537 would otherwise wrap to 1 and pass for a
  // double-hung line; here it becomes 32767.
  changed.dble = static_cast<short>(std::clamp(v, -32768, 32767));
  offer(lc, changed, p);
}

void enter_nshields(LineCase& lc, Program p) {
  int v = 0;
  if (plat::scan("%d", v) != 1) return;
  LineCase changed = lc;
  // The range is tested on the int, before narrowing: 65538 cast first would turn into 2 and be
  // taken for two shields.
  changed.nshields = static_cast<short>(v >= 0 && v <= 3 ? v : -1);  // -1: refused with its reason
  offer(lc, changed, p);
}

// Leaves the case read, solved and the colours set for run_line_dialogue. The example writer fills
// d.lc before writing it, and read_line_case then parses whatever text load_case_file returned, so
// a new example and an existing file pass through the same reader.
void start_line_program(LineDialogue& d) {
  plat::CaseFileAccess access;
  access.name = case_file_name;
  access.write_example = [&d](plat::TextFile& f) {
    set_example(d.lc, d.program);
    write_line_case(
        f, d.lc,
        d.program == Program::Impedance ? RecordFormat::ImpedanceFirst : RecordFormat::AdmittanceFirst);
  };
  plat::LoadedCase loaded = plat::load_case_file(access);
  plat::FieldReader rd(std::move(loaded.text), case_file_name);
  read_line_case(rd, d.lc, d.program);
  if (d.program == Program::Admittance) {
    const LineCase& lc = d.lc;
    plat::tprintf("from file l_param.sss %d %5.2f  %5.2f  %5.2f  %5.2f  %20s    %s  %3d   %3d\n", lc.dble,
                  lc.shield(1).re, lc.shield(1).im, lc.phase(1).re, lc.phase(1).im, lc.title.c_str(),
                  lc.second_word.c_str(), lc.nshields, lc.last_number);
  }
  // The dialogue loop draws before it calculates, so the first screen needs its result from here.
  d.calculate();
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::YELLOW);
}

// Ends on the menu prompt without a line break, so the answer that run_line_dialogue reads is
// typed right after it.
void draw_positions_and_result(const LineCase& l, const Sequence012& R, Program p) {
  const bool imp = p == Program::Impedance;
  const Complex s1 = l.shield(1), s2 = l.shield(2), s3 = l.shield(3);
  // There is no default: a count outside 0 to 3 prints no shield line, and the rows below move up
  // by one.
  switch (l.nshields) {
    case 3:
      plat::cprintf("Shields (#1)( %5.2f, %5.2f) (#2)(%5.2f, %5.2f) (#3)(%5.2f, %5.2f) \r\n", s1.re, s1.im,
                    s2.re, s2.im, s3.re, s3.im);
      break;
    case 2:
      if (imp)
        plat::cprintf("Shields (#1)( %5.2f, %5.2f) (#2)(%5.2f, %5.2f)                    \r\n", s1.re, s1.im,
                      s2.re, s2.im);
      else
        plat::cprintf("Shields (#1)( %5.2f, %5.2f) (#2)(%5.2f, %5.2f)  \r\n", s1.re, s1.im, s2.re, s2.im);
      break;
    case 1:
      if (imp)
        plat::cprintf("Shields (#1)( %5.2f, %5.2f) \r\n", s1.re, s1.im);
      else
        plat::cprintf("Shields (#1)( %5.2f, %5.2f)  \r\n", s1.re, s1.im);
      break;
    case 0:
      plat::cputs("Shields (none) \r\n");
      break;
  }
  // The second index of phase is the circuit: 1 for a, b, c and 2 for their partners a', b', c'.
  const Complex a = l.phase(1, 1), b = l.phase(2, 1), c = l.phase(3, 1);
  const Complex ap = l.phase(1, 2), bp = l.phase(2, 2), cp = l.phase(3, 2);
  if (l.dble == 1) {
    plat::cprintf(
        " A and a'            (#4)( %5.2f, %5.2f) (#5)(%5.2f, %5.2f) \r\n B and b'            (#6)( %5.2f, "
        "%5.2f) "
        "(#7)(%5.2f, %5.2f) \r\n C and c'            (#8)( %5.2f, %5.2f) (#9)(%5.2f, %5.2f) \r\n",
        a.re, a.im, ap.re, ap.im, b.re, b.im, bp.re, bp.im, c.re, c.im, cp.re, cp.im);
  } else if (l.dble == 0) {
    // A single circuit keeps the numbers #4, #6 and #8, so an item number means the same conductor
    // in both layouts.
    if (imp)
      plat::cprintf(" A                   (#4)( %5.2f, %5.2f)  \r\n", a.re, a.im);
    else
      plat::cprintf(" A                   (#4)( %5.2f, %5.2f) \r\n", a.re, a.im);
    plat::cprintf(
        " B                   (#6)( %5.2f, %5.2f)  \r\n C                   (#8)( %5.2f, %5.2f)  \r\n", b.re,
        b.im, c.re, c.im);
  } else {
    return;  // neither table, no output and no prompt
  }
  plat::cputs(imp ? "--- OUTPUT -- matrix of non-transposed 0,1,2 complex  Ohms/mile ------------- \r\n"
                  : "--- OUTPUT --- 60 Hz, non-transposed line 0,1,2 complex, microSiemens/mile -- \r\n");
  // Rows and columns 1, 2, 3 are the zero, positive and negative sequence, in that order.
  plat::cprintf(
      "Zero      ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\nPos Seq   ( %7.4f, %7.4f)     "
      "(%7.4f, "
      "%7.4f)     (%7.4f, %7.4f)\r\nNeg Seq   ( %7.4f, %7.4f)     (%7.4f, %7.4f)     (%7.4f, %7.4f)\r\n "
      "-----------------------------------------------------------------------------\r\n",
      R.re[1][1], R.im[1][1], R.re[1][2], R.im[1][2], R.re[1][3], R.im[1][3], R.re[2][1], R.im[2][1],
      R.re[2][2], R.im[2][2], R.re[2][3], R.im[2][3], R.re[3][1], R.im[3][1], R.re[3][2], R.im[3][2],
      R.re[3][3], R.im[3][3]);
  if (!imp)
    plat::cputs("Enter: -1 to change line/shield parameters, 0=EXIT, #>0  for x-y position : ");
  else if (l.dble == 1)
    plat::cputs("Input: -1 for configuration data, 0 to exit, 1,2,3...for x-y #dimensions: ");
  else
    plat::cputs("Input: -1 for config. data, 0 to exit, 1,2,3...for x-y dimen. or cond. type: ");
}

namespace {

// The item must be 1 to 9, which run_line_dialogue ensures before calling enter_position. The
// blank entries keep each index equal to its item number; those for 1 to 3 in conductors are never
// reached.
const char* item_prompt(Program p, int item) {
  static const char* const shields_imp[4] = {
      "", " Please enter XspaceY coordinates of shield #1 in feet, then a return.",
      " Please enter XspaceY coordinates of shield #2 in feet, then a return.",
      " Please enter XspaceY coordinates of shield #3 in feet, then a return."};
  static const char* const shields_adm[4] = {
      "", " Please enter x-y coordinates of shield #1 in feet, then a return.",
      " Please enter x-y coordinates of shield #2 in feet, then a return.",
      " Please enter x-y coordinates of shield #3 in feet, then a return."};
  static const char* const conductors[10] = {
      "",
      "",
      "",
      "",
      " Enter XspaceY coordinates (feet) of  conductor a , then a return.",
      " Enter XspaceY coordinates (feet) of  conductor a', then a return.",
      " Enter XspaceY coordinates (feet) of  conductor b , then a return.",
      " Enter XspaceY coordinates (feet) of  conductor b' , then a return.",
      " Enter XspaceY coordinates (feet) of  conductor c , then a return.",
      " Enter XspaceY coordinates (feet) of  conductor c' , then a return."};
  if (item <= 3) return p == Program::Impedance ? shields_imp[item] : shields_adm[item];
  return conductors[item];
}

// Items 1..9: a shield or a conductor moved to (x, y) feet. Entering a conductor of abc
// on a double-hung line puts its partner at the mirror image (-x, y).
void enter_position(LineDialogue& d, int item) {
  loadflow::clearlineat(1, d.item_row);
  plat::cputs(item_prompt(d.program, item));
  float x = 0, y = 0;
  // Item 1 takes both numbers in one scan, the others one number per scan, where && skips y once x
  // has failed. A half-read pair stays in the locals and is dropped.
  const bool read =
      item == 1 ? plat::scan("%f %f", x, y) == 2 : plat::scan("%f", x) == 1 && plat::scan("%f", y) == 1;
  if (!read) return;  // not a number: nothing changes
  LineCase changed = d.lc;
  if (item <= 3) {
    changed.shield(item) = {x, y};
  } else {
    const int ph = (item - 2) / 2;  // 4, 5 -> a; 6, 7 -> b; 8, 9 -> c
    if (item % 2 == 1) {
      changed.phase(ph, 2) = {x, y};
    } else {
      changed.phase(ph, 1) = {x, y};
      // Only the even items mirror: a typed at (-10, 40) puts a' at (10, 40), while item 5 moves
      // a' alone. An unsymmetrical pair therefore has to be entered with a first and a' second.
      if (changed.dble == 1) changed.phase(ph, 2) = {-x, y};
    }
  }
  offer(d.lc, changed, d.program, d.item_row);
}

// The results written are those of the last calculate(), which ran after the last edit, so they
// belong to the data saved with them.
void save_and_leave(LineDialogue& d) {
  loadflow::clearlineat(1, d.item_row);
  plat::cputs(" Would you like to save the current data? (Y/N):");
  if (yes_key()) {
    plat::cputs("\r\n Input a title for your case, <20 characters, no spaces:\r\n");
    std::string title;
    // %20s ends at the first blank or after 20 characters, hence the request for no spaces.
    plat::scan("%20s", title);
    d.lc.set_title(title);
    // The case record comes before the results because start_line_program reads the case from the
    // top of the file.
    plat::save_case_file(case_file_name, [&d](plat::TextFile& f) {
      write_line_case(f, d.lc, RecordFormat::Save);
      d.write_results(f);
    });
  }
  plat::leave_console();
}

}  // namespace

// Each pass redraws the whole screen, which wipes the prompts and messages of the previous item,
// then handles one choice. Every pass that does not exit ends in calculate(), even after a
// refusal, so the next draw shows a result that matches the case.
int run_line_dialogue(LineDialogue& d) {
  for (;;) {
    plat::clrscr();
    d.draw();
    int choice = 11;  // what is not a number is an invalid item
    plat::scan("%d", choice);
    // The prompt offers -1 for the configuration data; any negative number is treated as item 10.
    if (choice < 0) choice = 10;
    if (choice == 0) {
      save_and_leave(d);
      return 0;
    }
    if (choice <= 9) {
      enter_position(d, choice);
    } else if (choice == 10) {
      d.configure();
    } else {
      loadflow::clearlineat(1, d.item_row);
      plat::cputs("Error: invalid input item. Hit any key to continue.");
      plat::getch();
    }
    d.calculate();
  }
}

}  // namespace linemodels
