// REI reduction of a solved network to its kept buses, and the loss coefficients.
#pragma once

#include <span>
#include <string>

#include "reduction/rei_case.h"

namespace reduction {

// Why the numbered case cannot be reduced at all, whatever its solution: more buses
// than the reduction holds, kept or eliminated buses beyond its partitions, or
// injection records that do not name the buses one by one in bus-number order (the
// reduction pairs them by position). Empty when it can be. Touches nothing.
std::string rei_limits(const ReiCase& c);

// The user's choice of kept buses: USERSAVE, NGEN, NELM and jumbus with the typed bus
// numbers last in the order typed and every other bus before them in ascending order.
void keep_buses(ReiCase& c, std::span<const int> typed);

// Reduces the solved case (VMAG, VANG, and PINJ/QINJ with the slack's solved power) to
// the kept buses: jumbus, NELM, NGEN, NEWORDER, Hterms, Y (the loss matrix times
// BSMW), Z3 and BLOSS, with every stage traced on standard output. Returns the reason
// when the reduction is refused (reduced is then false and no result is kept); empty on
// success.
std::string rei_losses(ReiCase& c);

}  // namespace reduction
