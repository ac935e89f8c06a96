// What a whole scripted session costs beyond starting a process: pflow started as its
// own process on the 14-bus mesh, its script on standard input (solve, every bus page,
// save), side by side with a bare C++ process started the same way. The counters give
// both median times in microseconds and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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

// Runs exe in dir with stdin from input and the output discarded; the wall time in us.
double run_process(const std::string& exe, const std::string& dir, const std::string& input) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_PflowSessionOverBareProcess(benchmark::State& state) {
  // In memory where the machine has it: the time a disk takes to flush the saved files
  // is the disk's, not the session's.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string dir = (base / "pflow-process-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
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
  const std::string pflow = std::string(SUITE_BIN_DIR) + "/pflow", bare = SUITE_BARE_PROCESS;
  std::vector<double> session_us, bare_us;
  for (auto _ : state) {
    fs::copy_file(case_path, dir + "/p_flow.sss", fs::copy_options::overwrite_existing);
    const double s = run_process(pflow, dir, script), b = run_process(bare, dir, script);
    if (s < 0 || b < 0) {
      state.SkipWithError("a process failed");
      break;
    }
    session_us.push_back(s);
    bare_us.push_back(b);
  }
  // Medians: a machine shared with other work adds the odd slow start to either side.
  if (!session_us.empty()) {
    const double s = median(session_us), b = median(bare_us);
    state.counters["session_us"] = s;
    state.counters["bare_us"] = b;
    state.counters["ratio"] = s / b;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PflowSessionOverBareProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
