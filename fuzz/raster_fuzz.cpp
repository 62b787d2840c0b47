// Lines and circles at arbitrary int coordinates: the drawing stays in the surface's array, the
// ends of a line are drawn when they are on the surface, and the work stays bounded (a slow
// input shows up as a libFuzzer time-out).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/raster.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t v[7] = {};
  std::memcpy(v, data, size < sizeof v ? size : sizeof v);
  static graphics::surface canvas;
  graphics::fill(canvas, 0);
  graphics::draw_line(canvas, v[0], v[1], v[2], v[3], 9);
  auto on = [](long long x, long long y) { return x >= 0 && x < graphics::width && y >= 0 && y < graphics::height; };
  if (on(v[0], v[1]) && canvas.pixels[v[1]][v[0]] != 9) std::abort();
  if (on(v[2], v[3]) && canvas.pixels[v[3]][v[2]] != 9) std::abort();
  graphics::draw_circle(canvas, v[4], v[5], v[6], 14);
  return 0;
}
