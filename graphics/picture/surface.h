// The graphics surface: 640 x 480 palette indices in memory. Drawing changes only such an
// array; a window, when there is one, presents it (see window.h).
#pragma once

#include <cstdint>

#include "box.h"

namespace graphics {

inline constexpr int width = 640;
inline constexpr int height = 480;

/// The whole surface, as a box of it.
inline constexpr box whole_picture{0, 0, width, height};

/// The picture, row by row from the top left: pixels[y][x] is a palette index 0..15.
struct surface {
  std::uint8_t pixels[height][width];
};

/// Sets one pixel when (x, y) lies on the surface; does nothing otherwise.
void plot(surface& s, long long x, long long y, std::uint8_t colour);

/// Every pixel becomes `colour`.
void fill(surface& s, std::uint8_t colour);

/// Truncates a real coordinate toward zero to a pixel coordinate. Defined for every value:
/// beyond the int range it saturates, and not-a-number gives INT_MIN, which is off the
/// surface like any other huge value.
int to_pixel(long double coordinate);

}  // namespace graphics
