// Reading an SVG file the way other programs would, for tests of what plomet writes: parsed
// by Python's XML parser, and drawn by librsvg's rsvg-convert; and a rendering held against
// the raster it should cover.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "png_file.h"

namespace harness {

/// What the XML parser found: `error` is its complaint when the file is not well-formed XML.
/// Otherwise `root` is "TAG VERSION WIDTH HEIGHT VIEWBOX" of the root element (without its
/// namespace when that is SVG's), and `elements` lists every element inside it in document
/// order as "TAG COLOUR", the colour being its stroke, else its fill, else "-".
struct svg_outline {
  std::string error;
  std::string root;
  std::vector<std::string> elements;
};

svg_outline parse_svg(const std::string& path);

/// The SVG file drawn by rsvg-convert at `width` x `height` pixels.
rgb_picture render_svg(const std::string& path, int width, int height);

/// How a rendering covers a raster of the same size, black being the background of both:
/// `missing` counts the raster's lit pixels that have no pixel of their colour within one pixel
/// (across or diagonally) in the rendering, `added` the rendering's lit pixels whose colour the
/// raster does not have within one pixel; `first` describes the first of either.
struct coverage {
  int missing = 0;
  int added = 0;
  std::string first;
};

coverage compare_within_a_pixel(const rgb_picture& raster, const rgb_picture& rendering);

}  // namespace harness
