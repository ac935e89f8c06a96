#include "reduction/zbus_program.h"

#include <memory>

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

// Choice -2 after the element dialogue: false when something was refused.
bool zbus_and_pages(ZbusCase& c, const ZbusVariant& v) {
  // Elements added at this step may name buses of their own: number them too.
  findbusses(c);
  const ZbusOutcome o = calczbus(c, [&v](ZbusCase& z) { Setmutual(z, v.saves_couplings); });
  if (!o.ok) {
    plat::cprintf("\r\n Zbus not computed: %s.\r\n Hit any key to save the case without it.", o.why.c_str());
    plat::getch();
    return false;
  }
  return zbus_pages(c, v) != FaultStep::Refused;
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
  ed.number_buses();
  bool ok = true;
  if (ed.run() == loadflow::EditorExit::Solve) ok = zbus_and_pages(*c, v);

  plat::save_case_file(kCaseFile, [&](plat::TextFile& f) { save_zbus_case(f, *c, v); });
  plat::textcolor(plat::WHITE);
  plat::textbackground(plat::BLACK);
  plat::clrscr();
  return ok ? 0 : 1;
}

}  // namespace reduction
