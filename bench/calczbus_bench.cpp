// The bus impedance matrix of a 9-bus network (the largest the programs hold): the
// admittance matrix built from 12 lines, a transformer and 9 elements to ground, then
// inverted with cinverse. The traces are captured, as they are part of the routine.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/console.h"
#include "reduction/calczbus.h"
#include "reduction/findbusses_zbus.h"

namespace {

reduction::ZbusCase nine_buses() {
  reduction::ZbusCase c;
  auto line = [&c](int f, int t, float R, float X, float Y, int type) {
    const int i = ++c.Liin;
    c.Linename[i] = plat::format("L%d", i);
    c.frombus[i] = plat::format("B%d", f);
    c.tobus[i] = plat::format("B%d", t);
    c.R100[i] = R, c.X100[i] = X, c.Y100[i] = Y, c.LINTYPE[i] = type;
  };
  for (int b = 1; b < 9; ++b) line(b, b + 1, 0.5f * b, 4.0f + b, 2.0f, 1);
  line(1, 5, 1.0f, 9.0f, 3.0f, 1);
  line(2, 7, 0.8f, 7.5f, 1.0f, 1);
  line(3, 9, 1.2f, 11.0f, 0.5f, 1);
  line(4, 8, 0.0f, 6.0f, 1.05f, 2);
  for (int b = 1; b <= 9; ++b)
    c.shunt[++c.Nshunt] = {loadflow::CaseName(plat::format("B%d", b)), 1.0f, 10.0f + b};
  c.Vnominal = 138.0f;
  c.Sbase = 1e8f;
  return c;
}

void BM_Calczbus9(benchmark::State& state) {
  reduction::ZbusCase c = nine_buses();
  plat::CaptureScope cap;
  reduction::findbusses(c);
  for (auto _ : state) {
    reduction::ZbusOutcome o = reduction::calczbus(c);
    if (!o.ok) state.SkipWithError("matrix refused");
    benchmark::DoNotOptimize(c.Zbus);
  }
}
BENCHMARK(BM_Calczbus9)->Unit(benchmark::kMicrosecond);

}  // namespace
