// The picture as vector graphics: an SVG 1.1 document of 640 x 480 made from what was drawn
// (drawing.h), for a picture that stays sharp at any size.
//
// The document has a black background, then one element per line or circle in the order
// drawn, in the palette's colours, on the pixel grid of the surface: pixel (x, y) is the
// square from (x, y) to (x + 1, y + 1), and a line or a circle is a stroke through the
// centres of its pixels, one pixel thick (a line: across its longer axis), so that the
// document drawn at 640 x 480 without smoothing covers the pixels the raster sets (raster.h),
// give or take a neighbour where the raster chooses between two. A single pixel (a line from a
// point to itself, a circle of radius 0) is a 1 x 1 square; what draws nothing on the surface
// (a line or a circle wholly off it, a negative radius) has no element.
#pragma once

#include <string>

#include "drawing.h"
#include "support/output_file.h"
#include "support/result.h"

namespace graphics {

/// The SVG document of `d`.
std::string svg_document(const drawing& d);

/// Writes the SVG document of `d` to `file`, replacing a regular file only with a complete one
/// (support/output_file.h).
support::result<void> write_svg(const drawing& d, support::output_file& file);

}  // namespace graphics
