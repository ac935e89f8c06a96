// DC power flow on dc_flow.sss.
#include "loadflow/dc_program.h"

int dcflow_main() {
  return loadflow::dc_main(loadflow::DcVariant::Flow);
}
