// pflow: AC power flow by Newton-Raphson with voltage-regulated buses.
#include "loadflow/power_flow.h"

int pflow_main() {
  return pflow::power_flow_main(pflow::Variant::Regulated);
}
