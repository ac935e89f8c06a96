// The one main routine of zbusfault and zbusmutual.
#pragma once

#include "reduction/zbus_variant.h"

namespace reduction {

// zbus.sss (the example first when it is missing), the case editor, then on choice -2
// the bus-to-ground elements, the couplings, Zbus, its pages and (zbusfault) the fault
// currents; the case is saved at the end. Returns the exit status: 1 when Zbus or the
// fault currents were refused, the case being saved all the same.
int zbus_main(const ZbusVariant& v);

}  // namespace reduction
