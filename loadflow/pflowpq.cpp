// pflowpq: AC power flow by polar Newton-Raphson with load and slack buses only.
#include "loadflow/power_flow.h"

int pflowpq_main() {
  return pflow::power_flow_main(pflow::Variant::PQ);
}
