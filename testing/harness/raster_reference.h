// Lines and circles worked out otherwise than the rasteriser does, for the tests and the
// fuzzer to judge it by, and for pictures drawn independently of the code that draws them.
// Each calls put(x, y) for the pixels of the whole figure that can land on the surface (and
// maybe a few that do not; a pixel may come twice); put clips.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "graphics/picture/surface.h"

namespace harness {

/// A line one pixel wide: for every coordinate along the longer axis, the exact coordinate
/// across it rounded to nearest, a half toward the end point that comes later along the longer
/// axis. Only the part over the surface's extent along the longer axis is walked.
template <class put_pixel>
void reference_line(long long x1, long long y1, long long x2, long long y2, put_pixel put) {
  __extension__ typedef __int128 wide;
  auto floor_div = [](wide a, wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };  // b > 0
  const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
  long long a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) std::swap(a1, a2), std::swap(b1, b2);
  const long long da = a2 - a1, db = b2 - b1;
  const long long extent = steep ? graphics::height : graphics::width;
  for (long long a = a1 > 0 ? a1 : 0; a <= (a2 < extent - 1 ? a2 : extent - 1); ++a) {
    long long b = b1;
    if (da > 0) {
      // b1 + (a - a1) db / da, rounded to nearest; a half goes toward b2.
      const wide twice = wide(2) * (a - a1) * db;
      b += static_cast<long long>(db >= 0 ? floor_div(twice + da, wide(2) * da)
                                          : -floor_div(-twice + da, wide(2) * da));
    }
    if (steep)
      put(b, a);
    else
      put(a, b);
  }
}

/// The midpoint algorithm as usually written, step by step: 0.7 r steps, so only for radii a
/// test can wait for.
template <class put_pixel>
void midpoint_circle(long long cx, long long cy, long long r, put_pixel put) {
  if (r < 0) return;
  for (long long x = 0, y = r, d = 1 - r; x <= y; ++x) {
    for (long long sx : {-1, 1})
      for (long long sy : {-1, 1}) {
        put(cx + sx * x, cy + sy * y);
        put(cx + sx * y, cy + sy * x);
      }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
  }
}

/// The same pixels for any radius, found column by column. In the step from x - 1 to x the
/// midpoint algorithm's d is x^2 + y^2 - y - r^2, and y stays while that is negative; so for
/// x >= 1 its y is the largest with x^2 + y^2 - y < r^2, and at x = 0 it is r. Each such y is
/// found by bisection in exact integers (no square root), only for the x that can land on the
/// surface; (x, y) is in the octant while x <= y.
template <class put_pixel>
void circle_by_columns(long long cx, long long cy, long long r, put_pixel put) {
  if (r < 0) return;
  __extension__ typedef __int128 wide;
  const wide r2 = wide(r) * r;
  auto column_y = [r, r2](long long x) {  // -1 when no y qualifies
    if (x == 0) return r;
    long long lo = -1, hi = r;
    while (lo < hi) {
      const long long mid = lo + (hi - lo + 1) / 2;
      if (wide(x) * x + wide(mid) * mid - mid < r2)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  };
  for (int image = 0; image < 8; ++image) {
    const bool x_across = image < 4;  // x along the screen's x axis, its y along the screen's y
    const long long sx = image & 1 ? -1 : 1, sy = image & 2 ? -1 : 1;
    const long long ca = x_across ? cx : cy, cb = x_across ? cy : cx;
    const long long extent = x_across ? graphics::width : graphics::height;
    for (long long a = 0; a < extent; ++a) {
      const long long x = sx * (a - ca);
      if (x < 0 || x > r) continue;
      const long long y = column_y(x);
      if (x > y) continue;
      const long long b = cb + sy * y;
      if (x_across)
        put(a, b);
      else
        put(b, a);
    }
  }
}

}  // namespace harness
