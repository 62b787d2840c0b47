// Lines and circles at arbitrary int coordinates, judged pixel by pixel against references
// computed another way:
// - a line: for every major coordinate on the surface, the exact minor coordinate rounded to
//   nearest, halves toward the end point that comes later along the major axis
//   (testing/harness/raster_reference.h); and the same line drawn the other way round;
// - a circle of any radius: the midpoint algorithm's pixels found column by column in exact
//   integers, without a square root; up to radius 2^16 also the algorithm run step by step
//   (testing/harness/raster_reference.h); and its mirror images, drawn about the mirrored
//   centres, are the mirrored picture.
// The whole surface is compared, so a write that runs past the end of a row into the next one
// is seen; each surface is a heap block of its own size, so a write past the last row is seen
// by AddressSanitizer. The work stays bounded: a slow input is a libFuzzer time-out.
//
// Input: a byte of flags (bit 0: coordinates near the surface), then seven int32: x1, y1, x2,
// y2 of the line, x, y and radius of the circle.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "graphics/picture/raster.h"
#include "graphics/picture/surface.h"
#include "testing/harness/raster_reference.h"

namespace {

using graphics::height;
using graphics::surface;
using graphics::width;

bool same(const surface& a, const surface& b) { return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0; }

// b is a mirrored left to right, or top to bottom.
bool mirrored(const surface& a, const surface& b, bool across) {
  std::uint8_t row[width];
  for (int y = 0; y < height; ++y) {
    if (across)
      std::reverse_copy(b.pixels[y], b.pixels[y] + width, row);
    else
      std::memcpy(row, b.pixels[height - 1 - y], width);
    if (std::memcmp(a.pixels[y], row, width) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::int32_t v[7] = {};
  std::memcpy(v, data + 1, std::min(size - 1, sizeof v));
  if (data[0] & 1)
    for (int i = 0; i < 6; ++i) v[i] = v[i] % 2048 - 512;
  static const auto drawn = std::make_unique<surface>(), expected = std::make_unique<surface>();

  graphics::fill(*drawn, 0);
  graphics::fill(*expected, 0);
  graphics::draw_line(*drawn, v[0], v[1], v[2], v[3], 9);
  harness::reference_line(v[0], v[1], v[2], v[3], [](long long px, long long py) {
    graphics::plot(*expected, px, py, 9);
  });
  if (!same(*drawn, *expected)) std::abort();
  graphics::fill(*expected, 0);
  graphics::draw_line(*expected, v[2], v[3], v[0], v[1], 9);
  if (!same(*drawn, *expected)) std::abort();

  const long long cx = v[4], cy = v[5], r = v[6];
  graphics::fill(*drawn, 0);
  graphics::draw_circle(*drawn, v[4], v[5], v[6], 14);
  auto put = [](long long px, long long py) { graphics::plot(*expected, px, py, 14); };
  graphics::fill(*expected, 0);
  harness::circle_by_columns(cx, cy, r, put);
  if (!same(*drawn, *expected)) std::abort();
  if (r <= (1 << 16)) {
    graphics::fill(*expected, 0);
    harness::midpoint_circle(cx, cy, r, put);
    if (!same(*drawn, *expected)) std::abort();
  }
  // The mirrored centre: width - 1 - x (or height - 1 - y), when that is an int too.
  if (width - 1 - cx >= INT32_MIN && width - 1 - cx <= INT32_MAX) {
    graphics::fill(*expected, 0);
    graphics::draw_circle(*expected, static_cast<int>(width - 1 - cx), v[5], v[6], 14);
    if (!mirrored(*drawn, *expected, true)) std::abort();
  }
  if (height - 1 - cy >= INT32_MIN && height - 1 - cy <= INT32_MAX) {
    graphics::fill(*expected, 0);
    graphics::draw_circle(*expected, v[4], static_cast<int>(height - 1 - cy), v[6], 14);
    if (!mirrored(*drawn, *expected, false)) std::abort();
  }
  return 0;
}
