// What a key press costs in plomet: drawing the next layer on the surface, and presenting the
// surface in the window (the latter only where a display is available).
#include <cmath>

#include <benchmark/benchmark.h>

#include "console/keyboard.h"
#include "graphics/window.h"
#include "plomet/globals.h"
#include "plomet/graph.h"

namespace {

// Answers every key wait at once, so that only the drawing is measured.
console::key_source instant{nullptr, [](void*) {}, [](void*) { return -1; }, [](void*) { return -1; },
                            [](void*) { return true; }, true};

void fill_grid() {
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      z[i][j] = static_cast<float>(std::pow(0.5 * i, 1.75) + std::pow(0.5 * j, 1.75));
  _x = 1.3f;
  _y = 2.7f;
  y = 7.27f;
}

// All seven steps of the scene, drawn on the surface.
void BM_scene(benchmark::State& state) {
  fill_grid();
  console::set_key_source(&instant);
  for (auto _ : state) graph();
  console::set_key_source(nullptr);
}
BENCHMARK(BM_scene)->Unit(benchmark::kMicrosecond);

bool have_window(benchmark::State& state) {
  static graphics::opened window = graphics::open_window();
  if (window.failure == graphics::open_failure::none) return true;
  state.SkipWithError(("no window: " + window.reason).c_str());
  return false;
}

// The first key wait: the hidden window appears with the report on it. Once per process.
void BM_first_show(benchmark::State& state) {
  if (!have_window(state)) return;
  for (auto _ : state) graphics::show();
}
BENCHMARK(BM_first_show)->Iterations(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Every later key wait: the surface converted through the palette and shown in the window.
void BM_present(benchmark::State& state) {
  if (!have_window(state)) return;
  for (auto _ : state) graphics::present();
}
BENCHMARK(BM_present)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
