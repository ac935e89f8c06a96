// The part of the lineimp and lineadm dialogues that the two programs share: start-up
// on l_param.sss, the numbered items, the refusal of geometry the formulas cannot take,
// and the save question.
#include <algorithm>
#include <string>

#include "linemodels/line_case.h"
#include "loadflow/clearlineat.h"
#include "platform/console.h"

namespace linemodels {

bool yes_key() {
  const int k = plat::getch();
  return k == 'Y' || k == 'y';
}

bool offer(LineCase& lc, const LineCase& changed, Program p, int row) {
  if (std::optional<GeometryFault> fault = check_geometry(changed, p)) {
    if (row > 0)
      loadflow::clearlineat(1, row);
    else
      plat::cputs("\r\n");
    plat::cprintf(" Not stored: %s. Hit any key.", fault->reason.c_str());
    plat::getch();
    return false;
  }
  lc = changed;
  return true;
}

void enter_dble(LineCase& lc, Program p) {
  int v = 0;
  if (plat::scan("%d", v) != 1) return;
  LineCase changed = lc;
  changed.dble = static_cast<short>(std::clamp(v, -32768, 32767));
  offer(lc, changed, p);
}

void enter_nshields(LineCase& lc, Program p) {
  int v = 0;
  if (plat::scan("%d", v) != 1) return;
  LineCase changed = lc;
  changed.nshields = static_cast<short>(v >= 0 && v <= 3 ? v : -1);  // -1: refused with its reason
  offer(lc, changed, p);
}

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
  d.calculate();
  plat::textbackground(plat::BLUE);
  plat::textcolor(plat::YELLOW);
}

namespace {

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
      if (changed.dble == 1) changed.phase(ph, 2) = {-x, y};
    }
  }
  offer(d.lc, changed, d.program, d.item_row);
}

void save_and_leave(LineDialogue& d) {
  loadflow::clearlineat(1, d.item_row);
  plat::cputs(" Would you like to save the current data? (Y/N):");
  if (yes_key()) {
    plat::cputs("\r\n Input a title for your case, <20 characters, no spaces:\r\n");
    std::string title;
    plat::scan("%20s", title);
    d.lc.set_title(title);
    plat::save_case_file(case_file_name, [&d](plat::TextFile& f) {
      write_line_case(f, d.lc, RecordFormat::Save);
      d.write_results(f);
    });
  }
  plat::textbackground(plat::BLACK);
  plat::textcolor(plat::WHITE);
  plat::clrscr();
}

}  // namespace

int run_line_dialogue(LineDialogue& d) {
  for (;;) {
    plat::clrscr();
    d.draw();
    int choice = 11;  // what is not a number is an invalid item
    plat::scan("%d", choice);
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
