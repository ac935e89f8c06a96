#include "loadflow/islands.h"

namespace loadflow {

int bus_without_path(const NetworkCase& c, int slack) {
  // Walk the lines outward from the slack until no line adds a bus; a bus never
  // reached has a voltage that no equation fixes.
  BusTable<bool> reached;
  reached[slack] = true;
  for (bool grew = true; grew;) {
    grew = false;
    for (int j = 1; j <= c.NLINES; ++j)
      if (reached[c.MP1[j]] != reached[c.MQ1[j]]) {
        reached[c.MP1[j]] = reached[c.MQ1[j]] = true;
        grew = true;
      }
  }
  for (int i = 1; i <= c.NBUSES; ++i)
    if (!reached[i]) return i;
  return 0;
}

}  // namespace loadflow
