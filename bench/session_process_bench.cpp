// What a whole scripted session costs beyond starting a process: pflow started as its
// own process on the 14-bus mesh, its script on standard input (solve, every bus page,
// save), side by side with a bare C++ process started the same way. The counters give
// both median times in microseconds and their ratio.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_timing.h"
#include "loadflow/case_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/loadflow/fixtures/engine/cases.h"

namespace {

namespace fs = std::filesystem;

// The 14-bus mesh as a p_flow.sss: buses BUSn, lines LINEn, the regulated ends marked
// with their set voltages in kV, one injection record per bus in bus order.
void write_fourteen_bus_case(const std::string& path) {
  loadflow::NetworkCase c = engine_cases::fourteen_bus_network();
  const float kV = c.Vnominal;
  for (int i = 1; i <= c.Liin; ++i) {
    const int to_end = c.Liin + i;
    c.Linename[i] = plat::format("LINE%d", i);
    c.frombus[i] = plat::format("BUS%d", c.MP1[i]);
    c.tobus[i] = plat::format("BUS%d", c.MQ1[i]);
    c.BINTYPE[i] = c.tcomp[i] > 0 ? 98 : 0;
    c.BINTYPE[to_end] = c.tcomp[to_end] > 0 ? 99 : 0;
    c.Vfrom[i] = (c.tcomp[i] > 0 ? c.tcomp[i] : c.MP1[i] == c.Nslk ? c.V_REF : 1.0f) * kV;
    c.Vto[i] = (c.tcomp[to_end] > 0 ? c.tcomp[to_end] : 1.0f) * kV;
  }
  c.Ninj = c.NBUSES;
  for (int k = 1; k <= c.Ninj; ++k) {
    c.INJNAME[k] = plat::format("BUS%d", k);
    c.PINJ[k] = c.PBUS[k] / 1e6f;
    c.QINJ[k] = c.QBUS[k] / 1e6f;
  }
  plat::TextFile f;
  if (!f.open(path, plat::TextFile::Replace)) return;
  loadflow::savecase(c, f, loadflow::CaseForm{});
  f.close();
}

void BM_PflowSessionOverBareProcess(benchmark::State& state) {
  const std::string dir = bench::memory_folder("pflow-process-bench");
  if (dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string case_path = dir + "/fourteen.sss", script = dir + "/script";
  write_fourteen_bus_case(case_path);
  {
    plat::TextFile f;  // -2, no change, keep the slack voltage, 14 bus pages, save
    if (f.open(script, plat::TextFile::Replace)) f.puts("-2\nnn" + std::string(14, 'k') + "2\n");
    f.close();
  }
  bench::time_over_bare_process(state, std::string(SUITE_BIN_DIR) + "/pflow", dir, script, [&] {
    fs::copy_file(case_path, dir + "/p_flow.sss", fs::copy_options::overwrite_existing);
  });
  fs::remove_all(dir);
}
BENCHMARK(BM_PflowSessionOverBareProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
