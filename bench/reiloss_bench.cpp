// The REI reduction of the solved example, and a whole reiloss session in-process (the
// example written to an empty folder, read, solved, reduced, shown and saved).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "loadflow/calcflow.h"
#include "loadflow/example_network.h"
#include "loadflow/findbusses.h"
#include "platform/console.h"
#include "reduction/rei_losses.h"

int reiloss_main();

namespace {

// A fresh temporary folder as the current directory while the object lives.
struct BenchDir {
  std::filesystem::path previous = std::filesystem::current_path();
  std::string dir = (std::filesystem::temp_directory_path() / "rei-bench-XXXXXX").string();
  bool ok = mkdtemp(dir.data()) != nullptr;
  BenchDir() {
    if (ok) std::filesystem::current_path(dir);
  }
  ~BenchDir() {
    std::filesystem::current_path(previous);
    if (ok) std::filesystem::remove_all(dir);
  }
};

}  // namespace

static void BM_ReiLosses(benchmark::State& state) {
  BenchDir dir;
  reduction::ReiCase solved;
  {
    plat::CaptureScope quiet;
    loadflow::ExampleNetwork(solved);
    for (int i = 1; i <= solved.Ninj; ++i) solved.status[i] = reduction::status_of(solved.PINJ[i]);
    loadflow::findbusses(solved, loadflow::kPflowpqNumbering);
    for (int i = 1; i <= solved.Ninj; ++i)
      solved.PBUS[i] = solved.PINJ[i] * 1e6f, solved.QBUS[i] = solved.QINJ[i] * 1e6f;
    if (loadflow::calcflow(solved, loadflow::FlowVariant::Reiloss) != loadflow::FlowOutcome::Converged) {
      state.SkipWithError("example not solved");
      return;
    }
    solved.PINJ[solved.Nslk] = solved.BSMW * solved.PSLACK;
    solved.QINJ[solved.Nslk] = solved.BSMW * solved.QSLACK;
  }
  for (auto _ : state) {
    reduction::ReiCase c = solved;
    plat::CaptureScope traces;  // the stages' traces, kept off the terminal
    if (!reduction::rei_losses(c).empty()) state.SkipWithError("refused");
    benchmark::DoNotOptimize(c.BLOSS);
  }
}
BENCHMARK(BM_ReiLosses)->Unit(benchmark::kMicrosecond);

static void BM_ReilossSession(benchmark::State& state) {
  BenchDir dir;
  const std::string script = "-2\nnnnkkkkkk2\n";
  for (auto _ : state) {
    std::remove("rei.sss");
    plat::CapturedRun r = plat::run_captured(reiloss_main, script);
    if (r.status != 0) state.SkipWithError("session failed");
    benchmark::DoNotOptimize(r.screen);
  }
}
BENCHMARK(BM_ReilossSession)->Unit(benchmark::kMicrosecond);
