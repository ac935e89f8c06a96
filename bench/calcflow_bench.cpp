// The power-flow engine on the built-in example and on a 20-bus, 20-line feeder, with
// its traces captured (they would otherwise dominate the time) and output.sss written
// into a scratch folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "loadflow/calcflow.h"
#include "platform/console.h"
#include "tests/loadflow/fixtures/engine/cases.h"

namespace {

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/calcflow_bench_XXXXXX";
    if (mkdtemp(tmpl) && chdir(tmpl) == 0) path = tmpl;
  }
  ~ScratchDir() {
    if (path.empty()) return;
    std::remove((path + "/output.sss").c_str());
    if (chdir("/") == 0) rmdir(path.c_str());
  }
  std::string path;
};

void run(benchmark::State& state, loadflow::NetworkCase (*make)(), loadflow::FlowVariant v) {
  ScratchDir dir;
  const loadflow::NetworkCase base = make();
  for (auto _ : state) {
    loadflow::NetworkCase c = base;
    plat::CaptureScope cap;
    if (loadflow::calcflow(c, v) != loadflow::FlowOutcome::Converged) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(c.PLOSS);
  }
}

void BM_ExampleRegulated(benchmark::State& s) {
  run(s, engine_cases::example_network, loadflow::FlowVariant::Regulated);
}
void BM_ExamplePolar(benchmark::State& s) {
  run(s, engine_cases::example_network, loadflow::FlowVariant::Polar);
}
void BM_TwentyBusRegulated(benchmark::State& s) {
  run(s, engine_cases::twenty_bus_network, loadflow::FlowVariant::Regulated);
}
void BM_TwentyBusPolar(benchmark::State& s) {
  run(s, engine_cases::twenty_bus_network, loadflow::FlowVariant::Polar);
}

BENCHMARK(BM_ExampleRegulated);
BENCHMARK(BM_ExamplePolar);
BENCHMARK(BM_TwentyBusRegulated);
BENCHMARK(BM_TwentyBusPolar);

}  // namespace
