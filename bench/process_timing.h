// Timing a program started as its own process, beside the bare C++ process that does
// nothing: the yardstick of the whole-session benchmarks.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A fresh folder in memory where the machine has it: the time a disk takes to flush
// the saved files is the disk's, not the session's. Empty when none could be made.
inline std::string memory_folder(const std::string& stem) {
  namespace fs = std::filesystem;
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string dir = (base / (stem + "-XXXXXX")).string();
  return mkdtemp(dir.data()) ? dir : "";
}

// Runs exe in dir with stdin from input and the output discarded; the wall time in us,
// or -1 when it did not end with status 0.
inline double run_process(const std::string& exe, const std::string& dir, const std::string& input) {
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

inline double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Each iteration starts exe in dir on its script (after `before`, which readies the
// folder), then the bare process on the same script. The counters session_us, bare_us
// and ratio come from the medians: a machine shared with other work adds the odd slow
// start to either side.
inline void time_over_bare_process(benchmark::State& state, const std::string& exe, const std::string& dir,
                                   const std::string& script, const std::function<void()>& before = {}) {
  std::vector<double> session_us, bare_us;
  for (auto _ : state) {
    if (before) before();
    const double s = run_process(exe, dir, script), b = run_process(SUITE_BARE_PROCESS, dir, script);
    if (s < 0 || b < 0) {
      state.SkipWithError("a process failed");
      break;
    }
    session_us.push_back(s);
    bare_us.push_back(b);
  }
  if (session_us.empty()) return;
  const double s = median(session_us), b = median(bare_us);
  state.counters["session_us"] = s;
  state.counters["bare_us"] = b;
  state.counters["ratio"] = s / b;
}

}  // namespace bench
