// Cost of the in-place inversions per multiply-add step (n^3 of them per inversion).
#include <benchmark/benchmark.h>

#include "loadflow/inverse.h"
#include "reduction/cinverse.h"

namespace {

// Each diagonal entry outweighs the rest of its row, so the matrix has an inverse at every n: for
// n = 10 the diagonal is 20 and the nine other entries are at most 1/3 each, under 3 together.
loadflow::RealMatrix diagonally_dominant(int n) {
  loadflow::RealMatrix m;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = i == j ? 2.0f * n : 1.0f / float(i + j);
  return m;
}

void BM_inverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const loadflow::RealMatrix original = diagonally_dominant(n);
  for (auto _ : state) {
    // The inversion overwrites its argument, so each pass needs a fresh copy; the copying is part
    // of the measured time.
    loadflow::RealMatrix m = original;
    benchmark::DoNotOptimize(loadflow::inverse(m, n));
    benchmark::ClobberMemory();
  }
  // Rate and invert together give seconds per step: at n = 10 each pass counts 1000 steps.
  state.counters["per_multiply_add"] = benchmark::Counter(
      double(state.iterations()) * n * n * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_inverse)->Arg(10)->Arg(68);

void BM_cinverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  reduction::ComplexMatrix original;
  // Dominant here too: at n = 9 the diagonal is 18 + j1, the other entries at most about 1.03 in
  // magnitude.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      original(i, j) = i == j ? plat::Complex{2.0 * n, 1.0} : plat::Complex{0.5, -0.1 * j};
  for (auto _ : state) {
    reduction::ComplexMatrix m = original;
    benchmark::DoNotOptimize(reduction::cinverse(m, n));
    benchmark::ClobberMemory();
  }
  state.counters["per_multiply_add"] = benchmark::Counter(
      double(state.iterations()) * n * n * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_cinverse)->Arg(9);

}  // namespace
