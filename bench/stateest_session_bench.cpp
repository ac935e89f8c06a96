// A whole scripted stateest session started as its own process on the snapshot that
// pflow saves of its example (read, estimated, the report paged line by line and the
// estimate saved), side by side with a bare C++ process started the same way. The
// counters give both median times in microseconds and their ratio.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/process_timing.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

bool write(const std::string& path, const std::string& text) {
  plat::TextFile f;
  if (!f.open(path, plat::TextFile::Replace)) return false;
  f.puts(text);
  return f.close();
}

void BM_StateestSessionOverBareProcess(benchmark::State& state) {
  const std::string dir = bench::memory_folder("stateest-process-bench");
  if (dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string pflow_script = dir + "/pflow-script", script = dir + "/script";
  // pflow writes its example, solves it and saves it: the snapshot. Then -1, a key, a
  // key per report line (spare ones are blank lines) and 2, the save.
  if (!write(pflow_script, "-2\nnnkkkkkk2\n") || !write(script, "-1\nk" + std::string(120, '\n') + "2\n") ||
      bench::run_process(std::string(SUITE_BIN_DIR) + "/pflow", dir, pflow_script) < 0) {
    state.SkipWithError("no snapshot");
    return;
  }
  bench::time_over_bare_process(state, std::string(SUITE_BIN_DIR) + "/stateest", dir, script);
  fs::remove_all(dir);
}
BENCHMARK(BM_StateestSessionOverBareProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
