// Lines and circles at arbitrary int coordinates, judged pixel by pixel against references
// computed another way:
// - a line: for every major coordinate on the surface, the exact minor coordinate rounded to
//   nearest, halves toward the end point that comes later along the major axis; and the same
//   line drawn the other way round;
// - a circle of radius up to 2^16: the midpoint algorithm run step by step; a circle of any
//   radius: its mirror images, drawn about the mirrored centres, are the mirrored picture.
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

#include "graphics/raster.h"
#include "graphics/surface.h"

namespace {

using graphics::height;
using graphics::surface;
using graphics::width;

__extension__ typedef __int128 wide;

// floor(a / b) for b > 0.
wide floor_div(wide a, wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void reference_line(surface& s, long long x1, long long y1, long long x2, long long y2, std::uint8_t colour) {
  const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
  long long a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) std::swap(a1, a2), std::swap(b1, b2);
  const long long da = a2 - a1, db = b2 - b1;
  const long long extent = steep ? height : width;
  for (long long a = std::max(a1, 0LL); a <= std::min(a2, extent - 1); ++a) {
    long long b = b1;
    if (da > 0) {
      // b1 + (a - a1) db / da, rounded to nearest; a half goes toward b2.
      const wide twice = wide(2) * (a - a1) * db;
      b += static_cast<long long>(db >= 0 ? floor_div(twice + da, wide(2) * da)
                                          : -floor_div(-twice + da, wide(2) * da));
    }
    graphics::plot(s, steep ? b : a, steep ? a : b, colour);
  }
}

void reference_circle(surface& s, long long cx, long long cy, long long r, std::uint8_t colour) {
  if (r < 0) return;
  for (long long x = 0, y = r, d = 1 - r; x <= y; ++x) {
    for (long long sx : {-1, 1})
      for (long long sy : {-1, 1}) {
        graphics::plot(s, cx + sx * x, cy + sy * y, colour);
        graphics::plot(s, cx + sx * y, cy + sy * x, colour);
      }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
  }
}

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
  reference_line(*expected, v[0], v[1], v[2], v[3], 9);
  if (!same(*drawn, *expected)) std::abort();
  graphics::fill(*expected, 0);
  graphics::draw_line(*expected, v[2], v[3], v[0], v[1], 9);
  if (!same(*drawn, *expected)) std::abort();

  const long long cx = v[4], cy = v[5], r = v[6];
  graphics::fill(*drawn, 0);
  graphics::draw_circle(*drawn, v[4], v[5], v[6], 14);
  if (r <= (1 << 16)) {
    graphics::fill(*expected, 0);
    reference_circle(*expected, cx, cy, r, 14);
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
