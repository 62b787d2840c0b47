// The cost of one interpolation at every K from 4 to 10, and of quindle's seven grids with their
// sampling, for each build of newton_2 and for the formula written out term by term, the
// yardstick; quindle's sampling alone; and three floors at K = 10: the table's stores, its
// stores with its subtractions, and the sum. Run with --benchmark_enable_random_interleaving and repetitions, so that every
// version meets the same state of the machine, and compare the medians as ratios.
#include <array>
#include <random>
#include <utility>

#include <benchmark/benchmark.h>

#include "core/builds.h"
#include "core/newton_2.h"
#include "core/term_by_term.h"
#include "quindle/function.h"
#include "report/sampling.h"

float z[core::grid_size][core::grid_size];

namespace {

using core::grid_size;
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

// False, and the benchmark skipped, where it needs AVX2 and the processor has none.
bool runs_here(benchmark::State& state, bool needs_avx2) {
  if (!needs_avx2 || core::avx2_available()) return true;
  state.SkipWithError("this processor has no AVX2");
  return false;
}

void BM_newton_2(benchmark::State& state, interpolation newton_2) {
  if (!runs_here(state, newton_2 == core::newton_2_avx2)) return;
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
  if (!runs_here(state, newton_2 == core::newton_2_avx2)) return;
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

// quindle's sampling of its seven grids alone, the part of BM_convergence that is not newton_2.
void BM_sampling(benchmark::State& state) {
  for (auto _ : state)
    for (float k = 3.0f; k <= 9.0f; k = k + 1.0f) {
      sample(k, power);
      benchmark::ClobberMemory();
    }
}

// The floor of the complete table at K = 10 is the time of its stores. Its 3,025 floats go out
// as 385 vectors of 8 (AVX2) or 770 of 4 (SSE2): 55 rows of a row of pairs, 7 or 14 vectors
// each. BM_floor_stores stores just those vectors, in the order the passes store them (strip by
// strip, each store a row of 224 bytes past the last, so on a new 64-byte line) and in line
// order (each store next to the last, two or four to a line). On the processor this was
// measured on (a Zen 3 under KVM) both orders take the same time, one vector a cycle whatever
// its width, so that the floor is the count of the vectors; a processor that retires two
// stores a cycle in line order only would show it here as a ratio of about 1/2 between the
// orders.
//
// BM_floor_table adds the subtractions and loads to those stores: its differences along x are
// 45 per group of V columns of the grid (two groups for V = 8, three for V = 4, the last group
// the last V columns), the table's subtractions made in registers, and as many of them stored
// as block 0 has vectors, 10 rows of ceil(55 / V) (the turning of vectors on their side that
// puts them there is left out; of the rest only the last is stored, which depends on all of
// them). Then each strip of V pairs: its 10 rows of block 0 loaded, and the 45 rows of the
// blocks above made in registers, each the next row minus this one, and stored. It comes to
// the time of the stores alone: the subtractions fit beside them.
constexpr int kNodes = grid_size, kPairs = kNodes * (kNodes + 1) / 2, kRow = (kPairs + 7) / 8 * 8;

template <int V>
struct lanes {
  typedef float vec __attribute__((vector_size(V * sizeof(float))));
};

template <int V>
[[gnu::always_inline]] inline void floor_of_table(float* table) {
  using vec = typename lanes<V>::vec;
  constexpr int strips = (kPairs + V - 1) / V, groups = kNodes / V + (kNodes % V != 0);
  int stored = 0;
#pragma GCC unroll 3
  for (int g = 0; g < groups; ++g) {
    // Order a along x in place of order a - 1 (the table takes the same subtractions node by
    // node; the floor counts them, whatever their order).
    const int c = g * V + V <= kNodes ? g * V : kNodes - V;
    vec pair[kNodes];
#pragma GCC unroll 10
    for (int i = 0; i < kNodes; ++i, ++stored) {
      __builtin_memcpy(&pair[i], &z[i][c], sizeof(vec));
      if (stored < kNodes * strips)
        __builtin_memcpy(table + stored % kNodes * kRow + stored / kNodes * V, &pair[i], sizeof(vec));
    }
#pragma GCC unroll 10
    for (int a = 1; a < kNodes; ++a)
#pragma GCC unroll 10
      for (int i = 0; i < kNodes - a; ++i, ++stored) {
        pair[i] = pair[i + 1] - pair[i];
        if (stored < kNodes * strips)
          __builtin_memcpy(table + stored % kNodes * kRow + stored / kNodes * V, &pair[i], sizeof(vec));
      }
    if (stored > kNodes * strips) __builtin_memcpy(table + kPairs * kRow, &pair[0], sizeof(vec));
  }
  asm volatile("" ::: "memory");  // the strips read block 0 from memory, as in the table
#pragma GCC unroll 1
  for (int s = 0; s < strips; ++s) {
    float* strip = table + s * V;
    vec v[kNodes];
#pragma GCC unroll 10
    for (int j = 0; j < kNodes; ++j) __builtin_memcpy(&v[j], strip + j * kRow, sizeof(vec));
    int out = kNodes;
#pragma GCC unroll 10
    for (int b = 1; b < kNodes; ++b)
#pragma GCC unroll 10
      for (int j = 0; j < kNodes - b; ++j, ++out) {
        v[j] = v[j + 1] - v[j];
        __builtin_memcpy(strip + out * kRow, &v[j], sizeof(vec));
      }
  }
}

__attribute__((target("avx2"))) void floor_of_table_avx2(float* table) { floor_of_table<8>(table); }
void floor_of_table_sse2(float* table) { floor_of_table<4>(table); }

// The table's vectors stored and nothing else: row r of the strip of pairs from V * t at
// table + r * kRow + V * t, strip after strip or row after row.
template <int V, bool line_order, int... n>
[[gnu::always_inline]] inline void floor_of_stores(float* table, std::integer_sequence<int, n...>) {
  using vec = typename lanes<V>::vec;
  constexpr int strips = (kPairs + V - 1) / V;
  vec v{};
  asm("" : "+x"(v));
  constexpr auto at = [](int k) { return line_order ? k / strips * kRow + k % strips * V : k % kPairs * kRow + k / kPairs * V; };
  (__builtin_memcpy(table + at(n), &v, sizeof v), ...);
}
template <int V, bool line_order>
void floor_of_stores(float* table) {
  floor_of_stores<V, line_order>(table, std::make_integer_sequence<int, kPairs * ((kPairs + V - 1) / V)>());
}
__attribute__((target("avx2"))) void floor_of_stores_avx2(float* table) { floor_of_stores<8, false>(table); }
__attribute__((target("avx2"))) void floor_of_stores_avx2_lines(float* table) { floor_of_stores<8, true>(table); }
void floor_of_stores_sse2(float* table) { floor_of_stores<4, false>(table); }
void floor_of_stores_sse2_lines(float* table) { floor_of_stores<4, true>(table); }

// The floor of the sum at K = 10: the 54 products F(P, Q, i, j) made one factor at a time and
// rounded to a float at every step, each factor formed in `real` (a double, as the build does
// for most points, or the extended format), and the 54 terms of the 9 orders of the sum, on
// the 55 differences at node (0, 0) held in a small array of their own.
template <class real>
float floor_of_sum(const float (&entry)[kNodes][kNodes], float P, float Q) {
  float product[kNodes] = {1.0f}, s = entry[0][0];
#pragma GCC unroll 10
  for (int i = 1; i < kNodes; ++i) {
    product[i] = static_cast<float>(product[i - 1] * (static_cast<real>(P) - (i - 1)));
#pragma GCC unroll 10
    for (int j = i - 1; j >= 0; --j) product[j] = static_cast<float>(product[j] * (static_cast<real>(Q) - (i - 1 - j)));
    float s_ = 0;
#pragma GCC unroll 10
    for (int j = 0; j <= i; ++j) s_ = entry[j][i - j] * (product[j] * static_cast<float>(core::Cnk(i, j))) + s_;
    s = s_ * static_cast<float>(1.0L / core::fakt(i)) + s;
  }
  return s;
}

alignas(64) float table[kRow * (kPairs + 1)];

void BM_floor_table(benchmark::State& state, void (*floor)(float*), bool needs_avx2) {
  if (!runs_here(state, needs_avx2)) return;
  sample(9.0f, power);
  for (auto _ : state) {
    floor(table);
    benchmark::ClobberMemory();
  }
}

void BM_floor_stores(benchmark::State& state, void (*floor)(float*), bool needs_avx2) {
  BM_floor_table(state, floor, needs_avx2);
}

template <class real>
void BM_floor_sum(benchmark::State& state) {
  float entry[kNodes][kNodes];
  for (int a = 0; a < kNodes; ++a)
    for (int b = 0; b < kNodes; ++b) entry[a][b] = 1.0f / (1 + a + b);
  unsigned t = 0;
  for (auto _ : state) {
    const auto& point = points[t++ % points.size()];
    benchmark::DoNotOptimize(floor_of_sum<real>(entry, point[0] * 2, point[1] * 2));
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int K = 4; K <= grid_size; ++K) b->Arg(K);
}

BENCHMARK_CAPTURE(BM_newton_2, chosen, core::newton_2)->Apply(sizes);
BENCHMARK_CAPTURE(BM_newton_2, sse2, core::newton_2_sse2)->Apply(sizes);
BENCHMARK_CAPTURE(BM_newton_2, avx2, core::newton_2_avx2)->Apply(sizes);
BENCHMARK_CAPTURE(BM_newton_2, yardstick, core::term_by_term)->Arg(4)->Arg(grid_size);
BENCHMARK_CAPTURE(BM_convergence, chosen, core::newton_2);
BENCHMARK_CAPTURE(BM_convergence, sse2, core::newton_2_sse2);
BENCHMARK_CAPTURE(BM_convergence, avx2, core::newton_2_avx2);
BENCHMARK_CAPTURE(BM_convergence, yardstick, core::term_by_term);
BENCHMARK(BM_sampling);
BENCHMARK_CAPTURE(BM_floor_table, sse2, floor_of_table_sse2, false);
BENCHMARK_CAPTURE(BM_floor_table, avx2, floor_of_table_avx2, true);
BENCHMARK_CAPTURE(BM_floor_stores, sse2_strips, floor_of_stores_sse2, false);
BENCHMARK_CAPTURE(BM_floor_stores, sse2_lines, floor_of_stores_sse2_lines, false);
BENCHMARK_CAPTURE(BM_floor_stores, avx2_strips, floor_of_stores_avx2, true);
BENCHMARK_CAPTURE(BM_floor_stores, avx2_lines, floor_of_stores_avx2_lines, true);
BENCHMARK_TEMPLATE(BM_floor_sum, double);
BENCHMARK_TEMPLATE(BM_floor_sum, ext);

}  // namespace

BENCHMARK_MAIN();
