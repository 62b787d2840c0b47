/*
 * Stores palette indices in a surface, clipping single pixels, and narrows real coordinates to
 * int.
 */
#include "surface.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace graphics {

void plot(surface& s, long long x, long long y, std::uint8_t colour) {
  if (x >= 0 && x < width && y >= 0 && y < height) s.pixels[y][x] = colour;
}

void fill(surface& s, std::uint8_t colour) { std::memset(s.pixels, colour, sizeof s.pixels); }

int to_pixel(long double coordinate) {
  // NaN fails both comparisons below, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(coordinate)) return INT_MIN;
  if (coordinate >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (coordinate <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(coordinate);  // in range: truncation toward zero
}

}  // namespace graphics
