// Merit-order loading of one power level at one hourly load.
#pragma once

#include "scheduling/ucommit_data.h"

namespace unitcommit {

struct LoadResult {
  plat::Table<float, MAXUNITS> P;  // output of each unit, MW (0 when off)
  float cost = 0.0f;               // production cost, $/h
  // Every running unit lies between its Plow and Phigh and the outputs add up to
  // the load: only then may the level serve the hour.
  bool ok = false;
};

// Level r (0..NSTATES) at load L (MW), the running units taken in the order of NCOST.
LoadResult loadstate(const UnitCommitCase& d, int r, float L);

}  // namespace unitcommit
