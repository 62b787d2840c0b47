// What composing plomet's picture into a display system's pixels costs, without a display: the
// whole finished scene, and each layer by the tiles it changed, at the window's two usual sizes
// (640 x 480 and 1280 x 960); into a target whose rows compose writes itself (as a Wayland
// buffer or the X11 shared image) and into one that takes the pixels a band at a time (put).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "console/keyboard.h"
#include "graphics/graphics.h"
#include "graphics/picture/surface.h"
#include "graphics/window/changes.h"
#include "graphics/window/compose.h"
#include "plomet/graph.h"
#include "plomet/scene_fixture.h"

namespace {

using graphics::box;

// A display system's pixels in memory, written in place or through put.
struct buffer {
  buffer(int w, int h, bool in_place)
      : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)),
        rows(pixels.data(), static_cast<std::size_t>(w), in_place) {}
  std::vector<std::uint32_t> pixels;
  graphics::rows_in_memory rows;
};

// The picture at each of the scene's seven key waits, and the boxes of the tiles that changed
// since the wait before, as the window finds them (the whole picture at the first).
struct scene {
  std::vector<graphics::surface> pictures;
  std::vector<std::vector<box>> changed;
};

const scene& the_scene() {
  static const scene s = [] {
    scene made;
    fill_scene(7.27f);
    answering_keys capture([&made] { made.pictures.push_back(graphics::drawing_surface()); });
    console::set_key_source(&capture);
    graph();
    console::set_key_source(nullptr);
    graphics::picture_changes changes;
    for (const graphics::surface& picture : made.pictures) {
      changes.may_have_changed(graphics::whole_picture);
      made.changed.push_back(changes.take(picture));
    }
    return made;
  }();
  return s;
}

// Args: the scale (1: 640 x 480, 2: 1280 x 960), and whether compose writes the rows itself.
void BM_compose_whole(benchmark::State& state) {
  const int w = graphics::width * static_cast<int>(state.range(0)), h = graphics::height * static_cast<int>(state.range(0));
  const graphics::surface& picture = the_scene().pictures.back();
  buffer target(w, h, state.range(1) != 0);
  graphics::composer pictures;
  for (auto _ : state) pictures.compose(picture, graphics::whole_picture, w, h, {0, 0, w, h}, target.rows);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * w * h);
}
BENCHMARK(BM_compose_whole)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"scale", "direct"})->Unit(benchmark::kMicrosecond);

// The six layers in turn, each by the tiles it changed: the time is per layer.
void BM_compose_layers(benchmark::State& state) {
  const int w = graphics::width * static_cast<int>(state.range(0)), h = graphics::height * static_cast<int>(state.range(0));
  const scene& s = the_scene();
  buffer target(w, h, state.range(1) != 0);
  graphics::composer pictures;
  std::size_t layer = 1;
  for (auto _ : state) {
    for (const box& part : s.changed[layer]) pictures.compose(s.pictures[layer], part, w, h, {0, 0, w, h}, target.rows);
    layer = layer + 1 < s.pictures.size() ? layer + 1 : 1;
  }
}
BENCHMARK(BM_compose_layers)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"scale", "direct"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
