// The cost of one interpolation at K = 4 and K = 10, and of quindle's seven grids with their
// sampling, for each build of newton_2 and for the formula written out term by term, the
// yardstick. Run with --benchmark_enable_random_interleaving and repetitions, so that every
// version meets the same state of the machine, and compare the medians as ratios.
#include <array>
#include <random>

#include <benchmark/benchmark.h>

#include "core/builds.h"
#include "core/newton_2.h"
#include "core/term_by_term.h"
#include "quindle/function.h"
#include "report/report.h"

float z[core::grid_size][core::grid_size];

namespace {

using interpolation = float (*)(float, float, float, float, float, float, int, int);

// The points visited in turn, in and around the sampled square, so that no two calls in a row
// see the same point and the branch history does not repeat.
const auto points = [] {
  std::array<std::array<float, 2>, 64> p{};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-1.0f, 6.0f);
  for (auto& point : p) point = {coordinate(random), coordinate(random)};
  return p;
}();

void BM_newton_2(benchmark::State& state, interpolation newton_2) {
  if (newton_2 == core::newton_2_avx2 && !core::avx2_available()) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  const int K = static_cast<int>(state.range(0));
  sample(static_cast<float>(K - 1), power);
  const float h = 5.0f / K;
  unsigned t = 0;
  for (auto _ : state) {
    const auto& point = points[t++ % points.size()];
    benchmark::DoNotOptimize(newton_2(point[0], point[1], 0, 0, h, h, K, K));
  }
}

// quindle's sampling as its loops state it: the test function at every node.
void sample_every_node(float k) {
  const float h_ = static_cast<float>(5.0f / (static_cast<ext>(k) + 1));
  for (float i = 0.0f; i <= k; i = i + 1.0f)
    for (float j = 0.0f; j <= k; j = j + 1.0f) z[static_cast<int>(i)][static_cast<int>(j)] = f_(i * h_, j * h_);
}

// Sampling and interpolation of quindle's seven grids for one point, without the output: with
// the program's sampling and a build of newton_2, or with the yardstick's sampling and formula.
void BM_convergence(benchmark::State& state, interpolation newton_2) {
  if (newton_2 == core::newton_2_avx2 && !core::avx2_available()) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  const bool yardstick = newton_2 == core::term_by_term;
  unsigned t = 0;
  for (auto _ : state) {
    const auto& point = points[t++ % points.size()];
    for (float k = 3.0f; k <= 9.0f; k = k + 1.0f) {
      if (yardstick)
        sample_every_node(k);
      else
        sample(k, power);
      const float K = k + 1;
      const int nodes = static_cast<int>(K);
      benchmark::DoNotOptimize(newton_2(point[0], point[1], 0, 0, 5.0f / K, 5.0f / K, nodes, nodes));
    }
  }
}

BENCHMARK_CAPTURE(BM_newton_2, chosen, core::newton_2)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_newton_2, sse2, core::newton_2_sse2)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_newton_2, avx2, core::newton_2_avx2)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_newton_2, yardstick, core::term_by_term)->Arg(4)->Arg(10);
BENCHMARK_CAPTURE(BM_convergence, chosen, core::newton_2);
BENCHMARK_CAPTURE(BM_convergence, sse2, core::newton_2_sse2);
BENCHMARK_CAPTURE(BM_convergence, avx2, core::newton_2_avx2);
BENCHMARK_CAPTURE(BM_convergence, yardstick, core::term_by_term);

}  // namespace

BENCHMARK_MAIN();
