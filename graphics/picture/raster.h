// Rasterising on a surface: lines and circle outlines, clipped to it.
#pragma once

#include <cstdint>

#include "box.h"
#include "surface.h"

namespace graphics {

/// A line one pixel wide from (x1, y1) to (x2, y2), both end points included, every pixel
/// 8-connected to the next. Along the longer axis there is one pixel per step; the other
/// coordinate is the exact one rounded to nearest, halves toward the end point that comes
/// later along that axis, so line(a, b) and line(b, a) set the same pixels. The segment is
/// clipped before it is walked: any int coordinates cost at most one pass across the surface.
/// Returns the least box of the surface that holds the pixels it set (empty for none).
box draw_line(surface& s, int x1, int y1, int x2, int y2, std::uint8_t colour);

/// The outline of a circle of radius r around (x, y) (midpoint algorithm), clipped per pixel.
/// A negative radius draws nothing. Returns the least box of the surface that holds the pixels
/// it set (empty for none).
box draw_circle(surface& s, int x, int y, int r, std::uint8_t colour);

}  // namespace graphics
