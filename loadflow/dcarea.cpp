// DC power flow on dc_area.sss.
#include "loadflow/dc_program.h"

int dcarea_main() {
  return loadflow::dc_main(loadflow::DcVariant::Area);
}
