#include "reduction/zbus_program.h"

#include <memory>

#include "loadflow/network_program.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reduction/calczbus.h"
#include "reduction/findbusses_zbus.h"
#include "reduction/setmutual.h"
#include "reduction/zbus_case_file.h"
#include "reduction/zbus_editor.h"
#include "reduction/zbus_pages.h"

namespace reduction {

namespace {

constexpr const char* kCaseFile = "zbus.sss";

// Choice -2 after the element dialogue: false when the matrix was refused.
bool zbus_step(ZbusCase& c, const ZbusVariant& v) {
  // Elements added at this step may name buses of their own: number them too.
  findbusses(c);
  const ZbusOutcome o = calczbus(c, [&v](ZbusCase& z) { Setmutual(z, v.saves_couplings); });
  if (!o.ok) {
    plat::cprintf("\r\n Zbus not computed: %s.\r\n Hit any key to save the case without it.", o.why.c_str());
    plat::getch();
  }
  return o.ok;
}

}  // namespace

int zbus_main(const ZbusVariant& v) {
  plat::textmode_c80();
  plat::normal_cursor();
  plat::clrscr();
  const plat::LoadedCase lc = plat::load_case_file({kCaseFile, write_zbus_example});
  auto c = std::make_unique<ZbusCase>();
  read_zbus_case(*c, lc.text);

  ZbusEditor ed(*c);
  bool ok = true;
  loadflow::ProgramSteps steps;
  steps.case_screen = loadflow::editor_case_screen(ed);
  steps.menu_choice = loadflow::editor_menu_choice(ed);
  // A refused matrix is saved as not computed: the case screen does not come back.
  steps.solve = [&] {
    ok = zbus_step(*c, v);
    return true;
  };
  // The pages end in the save: there is no end choice.
  steps.result_pages = [&] {
    if (ok) ok = zbus_pages(*c, v) != FaultStep::Refused;
    return 2;
  };
  steps.save = [&] {
    plat::save_case_file(kCaseFile, [&](plat::TextFile& f) { save_zbus_case(f, *c, v); });
    plat::leave_console();
    return ok ? 0 : 1;
  };
  return loadflow::run_network_program(steps);
}

}  // namespace reduction
