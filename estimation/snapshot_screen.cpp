/*
 * Draws the table of measured flows in one pass, counting screen rows so that the caller can place
 * its prompts below. MP1 and MQ1 index busname directly, so both must follow the same bus order.
 */
#include "estimation/snapshot_screen.h"

#include "platform/console.h"

namespace estimation {

int snapshot_table(int reference, const SnapshotLines& l) {
  plat::textcolor(plat::YELLOW);
  plat::textbackground(plat::BLUE);
  plat::clrscr();
  plat::cprintf(
      "\r\n                             Snapshot Data                            \r\n "
      "-----------------------------------------------------------------------------\r\n Reference Bus = %2d "
      "\r\n  Line        Pin     Qin     Pout   Qout (MW,MVAR)   frombus   to bus             \r\n",
      reference);
  // Goes up by one per line: 3 lines return 8.
  int row = 5;
  for (int i = 1; i <= l.count; ++i) {
    plat::cprintf("%2d %s    %5.2f   %5.2f   %5.2f  %5.2f             %s     %s\r\n", i,
                  l.Linename[i].c_str(), l.Pin[i] / 1e6, l.Qin[i] / 1e6, l.Pout[i] / 1e6, l.Qout[i] / 1e6,
                  l.busname[l.MP1[i]].c_str(), l.busname[l.MQ1[i]].c_str());
    ++row;
  }
  plat::cputs(kRule);
  return row;
}

}  // namespace estimation
