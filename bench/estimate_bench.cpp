// One run of the state estimator (measurement table, gain matrix, passes, bad-data
// report) on the noise-free snapshot of the solved example and on the largest snapshot
// the tables hold (21 buses, 52 lines, 375 measurements), traces captured and the
// report files written into a scratch folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "estimation/estimate.h"
#include "tests/estimation/snapshot_fixture.h"

namespace {

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/estimate_bench_XXXXXX";
    if (mkdtemp(tmpl) && chdir(tmpl) == 0) path = tmpl;
  }
  ~ScratchDir() {
    if (path.empty()) return;
    for (const char* f : {"busname.dat", "pwr_sys.est", "yyy", "output.sss"})
      std::remove((path + "/" + f).c_str());
    if (chdir("/") == 0) rmdir(path.c_str());
  }
  std::string path;
};

void run(benchmark::State& state, const estimation::Snapshot& snap) {
  auto e = std::make_unique<estimation::Estimator>();
  for (auto _ : state) {
    plat::CaptureScope cap;
    estimation::estimate(snap, *e);
    if (e->outcome != estimation::EstimateOutcome::Converged) state.SkipWithError("no estimate");
    benchmark::DoNotOptimize(e->XSTATE[1]);
  }
  state.counters["measurements"] = e->tab.NM;
  state.counters["passes"] = e->iterations;
}

void BM_EstimateExample(benchmark::State& state) {
  ScratchDir dir;
  run(state, fixture::snapshot_of(fixture::solved_example()));
}

void BM_EstimateLargest(benchmark::State& state) {
  ScratchDir dir;
  estimation::StateVector truth;
  run(state, fixture::largest_snapshot(truth));
}

BENCHMARK(BM_EstimateExample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EstimateLargest)->Unit(benchmark::kMicrosecond);

}  // namespace
