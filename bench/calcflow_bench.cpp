// The power-flow engine on the built-in example, the 14-bus mesh and a 20-bus, 20-line
// feeder, with its traces captured (they would otherwise dominate the time) and
// output.sss written into a scratch folder; and on the 14-bus mesh alone, its traces
// and output.sss sent nowhere, for the engine's own cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "loadflow/calcflow.h"
#include "loadflow/calcflow_internal.h"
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

// No trace line is formatted and no output.sss is written.
void engine_only(benchmark::State& state, loadflow::NetworkCase (*make)(), loadflow::FlowVariant v) {
  const loadflow::NetworkCase base = make();
  plat::CaptureScope nowhere("", plat::CaptureScope::Traces::Dropped);
  for (auto _ : state) {
    loadflow::NetworkCase c = base;
    if (loadflow::run_engine(c, v, nullptr) != loadflow::FlowOutcome::Converged)
      state.SkipWithError("no convergence");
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

void BM_FourteenBusRegulated(benchmark::State& s) {
  run(s, engine_cases::fourteen_bus_network, loadflow::FlowVariant::Regulated);
}
void BM_FourteenBusRegulatedEngineOnly(benchmark::State& s) {
  engine_only(s, engine_cases::fourteen_bus_network, loadflow::FlowVariant::Regulated);
}
void BM_FourteenBusPolarEngineOnly(benchmark::State& s) {
  engine_only(s, engine_cases::fourteen_bus_network, loadflow::FlowVariant::Polar);
}

BENCHMARK(BM_ExampleRegulated);
BENCHMARK(BM_ExamplePolar);
BENCHMARK(BM_TwentyBusRegulated);
BENCHMARK(BM_TwentyBusPolar);
BENCHMARK(BM_FourteenBusRegulated);
BENCHMARK(BM_FourteenBusRegulatedEngineOnly);
BENCHMARK(BM_FourteenBusPolarEngineOnly);

}  // namespace
