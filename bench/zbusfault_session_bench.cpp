// A whole zbusfault session in-process: the example written to an empty folder, read,
// numbered, Zbus built and shown column by column, the fault currents from a zero.sss
// and the save.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/console.h"

int zbusfault_main();

static void BM_ZbusfaultSession(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "zbus-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  // The example's own saved matrix serves as its zero-sequence file.
  plat::run_captured(zbusfault_main, "-2\nnnnabcn");
  fs::rename("zbus.sss", "zero.sss");
  const std::string script = "-2\nnnnabcyyabc";
  for (auto _ : state) {
    std::remove("zbus.sss");
    plat::CapturedRun r = plat::run_captured(zbusfault_main, script);
    if (r.status != 0) state.SkipWithError("session failed");
    benchmark::DoNotOptimize(r.screen);
  }
  fs::current_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(BM_ZbusfaultSession)->Unit(benchmark::kMicrosecond);
