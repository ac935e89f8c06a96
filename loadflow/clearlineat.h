#pragma once

namespace loadflow {

// Clears row y from column x to its end and leaves the cursor at (x, y). A row the
// screen does not have leaves the cursor where it was, and the clearing starts there.
void clearlineat(int x, int y);

}  // namespace loadflow
