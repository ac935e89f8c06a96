#include "loadflow/vclass.h"

#include "platform/console.h"

namespace loadflow {

float VCLASS(NetworkCase& c, float kV) {
  if (kV <= 100.0f)
    c.vclass_base = 13.8f;
  else if (kV >= 120.0f && kV <= 150.0f)
    c.vclass_base = 138.0f;
  else if (kV > 150.0f && kV <= 250.0f)
    c.vclass_base = 230.0f;
  else if (kV > 250.0f && kV <= 400.0f)
    c.vclass_base = 345.0f;
  else if (kV > 400.0f && kV <= 600.0f)
    c.vclass_base = 565.0f;
  // A first line end in no class has no base to carry: take the system's nominal
  // voltage rather than divide by zero.
  float base = c.vclass_base != 0.0f ? c.vclass_base : c.Vnominal;
  return base != 0.0f ? kV / base : 0.0f;
}

void apply_vclass(NetworkCase& c, const std::string& file) {
  for (int i = 1; i <= c.Liin; ++i) {
    c.VPUF[i] = VCLASS(c, c.Vfrom[i]);
    c.VPUF[c.Liin + i] = VCLASS(c, c.Vto[i]);
    plat::tprintf("from %s p.u. voltages = %7.4f %7.4f\n", file.c_str(), c.VPUF[i], c.VPUF[c.Liin + i]);
  }
}

}  // namespace loadflow
