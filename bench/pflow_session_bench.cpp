// A whole pflow session in-process: the example written to an empty folder, read,
// numbered, solved, shown page by page and saved.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/console.h"

int pflow_main();

static void BM_PflowSession(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "pflow-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  const std::string script = "-2\nnnkkkkkk2\n";
  for (auto _ : state) {
    std::remove("p_flow.sss");
    plat::CapturedRun r = plat::run_captured(pflow_main, script);
    if (r.status != 0) state.SkipWithError("session failed");
    benchmark::DoNotOptimize(r.screen);
  }
  fs::current_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(BM_PflowSession)->Unit(benchmark::kMicrosecond);
