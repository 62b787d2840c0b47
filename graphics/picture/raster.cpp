#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace graphics {
namespace {

__extension__ typedef __int128 wide;  // products of two 33-bit differences

// floor(a / b) and ceil(a / b) for b > 0.
wide floor_div(wide a, wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
wide ceil_div(wide a, wide b) { return -floor_div(-a, b); }

}  // namespace

box draw_line(surface& s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Walk along the major axis, from the smaller coordinate to the larger; (a, b) are the
  // (major, minor) coordinates and `limit_a`, `limit_b` the surface's extent along them.
  long long a1 = x1, b1 = y1, a2 = x2, b2 = y2;
  long long limit_a = width, limit_b = height;
  bool steep = (y2 > y1 ? 0LL + y2 - y1 : 0LL + y1 - y2) > (x2 > x1 ? 0LL + x2 - x1 : 0LL + x1 - x2);
  if (steep) {
    std::swap(a1, b1);
    std::swap(a2, b2);
    std::swap(limit_a, limit_b);
  }
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const long long da = a2 - a1;                  // >= 0, up to 2^32
  const long long db = b2 > b1 ? b2 - b1 : b1 - b2;  // <= da
  const long long sb = b2 >= b1 ? 1 : -1;

  // Pixel k (0 <= k <= da) is (a1 + k, b1 + sb * q(k)) with q(k) = floor((2 k db + da) / (2 da)):
  // the minor offset rounded to nearest, halves upward in k. Since the walk always starts at
  // the smaller major coordinate, both directions of a segment give the same pixels.
  // Only the steps k_lo..k_hi can land on the surface; they are found before the walk.
  wide k_lo = std::max<wide>(0, -a1);
  wide k_hi = std::min<wide>(da, limit_a - 1 - a1);
  if (da > 0 && db > 0) {
    // Minor offsets q that land on the surface: b1 + sb q in [0, limit_b - 1].
    wide q_lo = sb > 0 ? -b1 : b1 - (limit_b - 1);
    wide q_hi = sb > 0 ? limit_b - 1 - b1 : b1;
    // q(k) >= q_lo  <=>  2 k db + da >= 2 da q_lo;  q(k) <= q_hi  <=>  2 k db + da < 2 da (q_hi + 1).
    k_lo = std::max(k_lo, ceil_div(wide(2) * da * q_lo - da, wide(2) * db));
    k_hi = std::min(k_hi, floor_div(wide(2) * da * (q_hi + 1) - da - 1, wide(2) * db));
  } else if (b1 < 0 || b1 >= limit_b) {
    return {};  // parallel to the major axis and off the surface
  }
  if (k_lo > k_hi) return {};

  // The walk from k_lo with an integer error term: r = (2 k db + da) mod (2 da).
  const wide two_da = wide(2) * (da > 0 ? da : 1);
  wide numerator = wide(2) * k_lo * db + da;
  long long q = static_cast<long long>(numerator / two_da);
  long long r = static_cast<long long>(numerator % two_da);
  // Both coordinates change monotonically along the walk: its first and last pixels span
  // the box of all of them.
  const long long q_last = static_cast<long long>((wide(2) * k_hi * db + da) / two_da);
  const long long first_a = a1 + static_cast<long long>(k_lo), last_a = a1 + static_cast<long long>(k_hi);
  const long long first_b = b1 + sb * q, last_b = b1 + sb * q_last;
  const long long two_db = 2 * db, two_da_ll = static_cast<long long>(two_da);
  for (long long k = static_cast<long long>(k_lo); k <= static_cast<long long>(k_hi); ++k) {
    long long a = a1 + k, b = b1 + sb * q;
    if (steep)
      plot(s, b, a, colour);
    else
      plot(s, a, b, colour);
    r += two_db;
    if (r >= two_da_ll) {
      r -= two_da_ll;
      ++q;
    }
  }
  const int along = static_cast<int>(first_a), across = static_cast<int>(std::min(first_b, last_b));
  const int length = static_cast<int>(last_a - first_a + 1), breadth = static_cast<int>(std::llabs(last_b - first_b) + 1);
  return steep ? box{across, along, breadth, length} : box{along, across, length, breadth};
}

namespace {

// floor(sqrt(v)) for 0 <= v < 2^64, which holds every 4 (r^2 - x^2) of an int radius. Exact
// without a correction: v converts to the 64-bit significand of long double exactly, and the
// correctly rounded root of v stays below k + 1, where k = floor(sqrt(v)) < 2^32, because
// sqrt(v) <= sqrt((k + 1)^2 - 1) < k + 1 - 1/(2(k + 1)), which lies below the point halfway
// between k + 1 and the long double before it (half a spacing there is at most 2^-33 <=
// 1/(2(k + 1))). Truncating the rounded root then gives k.
long long isqrt(wide v) {
  static_assert(std::numeric_limits<long double>::digits == 64, "the root is exact for a 64-bit significand");
  return static_cast<long long>(std::sqrt(static_cast<long double>(v)));
}

}  // namespace

box draw_circle(surface& s, int x, int y, int r, std::uint8_t colour) {
  if (r < 0) return {};
  const long long cx = x, cy = y, R = r;
  if (cx + R < 0 || cx - R >= width || cy + R < 0 || cy - R >= height) return {};
  // The midpoint algorithm (d = 1 - r, x from 0 while x <= y) visits, in the octant x <= y,
  // exactly the points (x, Y(x)) with Y(x) = max { y : x^2 + y^2 - y < r^2 }, that is
  // Y(x) = floor((isqrt(4 (r^2 - x^2)) + 1) / 2). With that closed form each of the eight
  // mirror images is drawn only over the x for which it can land on the surface: at most a
  // screen's width or height of steps, whatever the radius.
  auto Y = [R](long long t) { return (isqrt(wide(4) * (wide(R) * R - wide(t) * t)) + 1) / 2; };
  long long lo = 0, hi = R;  // the last x of the octant: x <= Y(x), and Y(x) - x falls with x
  while (lo < hi) {
    long long mid = lo + (hi - lo + 1) / 2;
    if (mid <= Y(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  const long long last = lo;
  // The pixels set, as they are set: the box round those that land on the surface.
  long long left = width, top = height, right = -1, bottom = -1;
  auto set = [&](long long px, long long py) {
    if (px < 0 || px >= width || py < 0 || py >= height) return;
    plot(s, px, py, colour);
    left = std::min(left, px), right = std::max(right, px);
    top = std::min(top, py), bottom = std::max(bottom, py);
  };
  for (int image = 0; image < 8; ++image) {
    const bool x_across = image < 4;  // x runs along the screen's x axis, Y(x) along its y
    const long long sa = image & 1 ? -1 : 1, sb = image & 2 ? -1 : 1;
    const long long ca = x_across ? cx : cy, cb = x_across ? cy : cx;
    const long long extent = x_across ? width : height;
    // ca + sa t in [0, extent - 1]
    long long from = sa > 0 ? -ca : ca - (extent - 1), to = sa > 0 ? extent - 1 - ca : ca;
    from = std::max(from, 0LL);
    to = std::min(to, last);
    for (long long t = from; t <= to; ++t) {
      const long long a = ca + sa * t, b = cb + sb * Y(t);
      if (x_across)
        set(a, b);
      else
        set(b, a);
    }
  }
  if (right < 0) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left + 1),
          static_cast<int>(bottom - top + 1)};
}

}  // namespace graphics
