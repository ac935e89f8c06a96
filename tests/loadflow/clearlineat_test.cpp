/*
 * Checks on a captured screen that clearlineat empties the given row, while a row past the last
 * clears from the cursor on, leaving the text before it.
 */
#include "loadflow/clearlineat.h"

#include <gtest/gtest.h>

#include "platform/console.h"

TEST(Console, ClearLineAtClearsRowAndBeyondRow25ClearsAtCursor) {
  plat::CaptureScope cap;
  plat::clrscr();
  plat::cputs("line one\r\nline two\r\nline three");
  loadflow::clearlineat(1, 2);
  EXPECT_EQ(plat::screen().row(2), "");
  EXPECT_EQ(plat::wherey(), 2);
  plat::gotoxy(6, 3);
  loadflow::clearlineat(1, 30);  // no row 30: clears from the cursor, which stays
  EXPECT_EQ(plat::screen().row(3), "line");
  EXPECT_EQ(plat::wherex(), 6);
  EXPECT_EQ(plat::wherey(), 3);
}
