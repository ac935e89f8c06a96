/*
 * Moves the cursor, blanks the row onward and moves back.
 */
#include "loadflow/clearlineat.h"

#include "platform/console.h"

namespace loadflow {

void clearlineat(int x, int y) {
  plat::gotoxy(x, y);
  plat::clreol();
  plat::gotoxy(x, y);
}

}  // namespace loadflow
