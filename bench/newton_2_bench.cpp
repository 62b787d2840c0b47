// The cost of one interpolation, and of quindle's whole seven-grid computation.
#include <benchmark/benchmark.h>

#include "core/newton_2.h"
#include "quindle/function.h"
#include "report/report.h"

float z[10][10];

namespace {

void fill(int n, float h) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) z[i][j] = f_(i * h, j * h);
}

void BM_newton_2(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float h = 5.0f / n;
  fill(n, h);
  float x = 1.3f, y = 2.7f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(core::newton_2(x, y, 0, 0, h, h, n, n));
  }
}
BENCHMARK(BM_newton_2)->Arg(4)->Arg(10);

// Sampling and interpolation of quindle for one point, without the output.
void BM_convergence(benchmark::State& state) {
  float _x = 1.3f, _y = 2.7f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(_x);
    for (float k = 3.0f; k <= 9.0f; k = k + 1.0f) {
      sample(k, f_);
      const float K = k + 1;
      benchmark::DoNotOptimize(core::newton_2(_x, _y, 0, 0, 5.0f / K, 5.0f / K, static_cast<int>(K), static_cast<int>(K)));
    }
  }
}
BENCHMARK(BM_convergence);

}  // namespace

BENCHMARK_MAIN();
