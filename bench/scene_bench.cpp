// What a key press costs in plomet: drawing the next layer on the surface, and presenting the
// surface in a real window. The window's benchmarks need a display (make bench runs them on a
// private Xvfb of 1600 x 1200, where the window is 1280 x 960); on SDL's dummy driver nothing
// is presented at all.
#include <benchmark/benchmark.h>

#include "graphics/console_link.h"
#include "graphics/graphics.h"
#include "graphics/window/window.h"
#include "plomet/graph.h"
#include "plomet/scene_fixture.h"

namespace {

// All seven steps of the scene, drawn on the surface; every key wait is answered at once.
void BM_scene(benchmark::State& state) {
  fill_scene(7.27f);
  answering_keys instant;
  console::set_key_source(&instant);
  for (auto _ : state) graph();
  console::set_key_source(nullptr);
}
BENCHMARK(BM_scene)->Unit(benchmark::kMicrosecond);

support::result<void> open() {
  const auto display = graphics::find_display();
  if (!display) return support::failed(display.reason());
  if (auto opened = graphics::open_display(display.value(), graphics::end_for_lost_display,
                                           graphics::shown_from_outside);
      !opened)
    return opened;
  return graphics::open_window(graphics::drawing_surface());
}

bool have_window(benchmark::State& state) {
  static const support::result<void> window = open();
  if (!window) {
    state.SkipWithError(("no window: " + window.reason()).c_str());
    return false;
  }
  if (graphics::headless()) {
    state.SkipWithError("no window: SDL_VIDEODRIVER names a driver without a display");
    return false;
  }
  return true;
}

// The first key wait: the hidden window appears with the report on it. Once per process.
void BM_first_show(benchmark::State& state) {
  if (!have_window(state)) return;
  for (auto _ : state) graphics::show();
}
BENCHMARK(BM_first_show)->Iterations(1)->Repetitions(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The whole picture presented again, as after an expose (a key wait presents only the tiles
// that changed).
void BM_present(benchmark::State& state) {
  if (!have_window(state)) return;
  for (auto _ : state) graphics::present();
}
BENCHMARK(BM_present)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
