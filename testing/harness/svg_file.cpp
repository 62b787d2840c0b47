/*
 * Has two outside programs read an SVG file, a Python script for its structure and rsvg-convert
 * for its pixels, and turns what they hand back into values a test can check. A program that fails
 * shows in the result's error field. The comparison takes two pictures in memory and looks both
 * ways, for lost and for extra pixels.
 */
#include "svg_file.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "png_file.h"
#include "process.h"

namespace harness {

svg_outline parse_svg(const std::string& path) {
  const outcome o = run(PYTHON3, "", {}, {SVG_OUTLINE, path});
  svg_outline outline;
  if (o.status != 0) {
    outline.error = o.err.empty() ? "the parser ended with status " + std::to_string(o.status) : o.err;
    return outline;
  }
  // The script prints the root element on the first line and each element inside it on a line of
  // its own.
  std::istringstream lines(o.out);
  std::getline(lines, outline.root);
  for (std::string line; std::getline(lines, line);) outline.elements.push_back(line);
  return outline;
}

rgb_picture render_svg(const std::string& path, int width, int height) {
  // The process id in the name keeps test programs that run side by side off each other's picture.
  const std::string png =
      (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-rendered.png")).string();
  const outcome o = run(RSVG_CONVERT, "", {},
                        {"--width", std::to_string(width), "--height", std::to_string(height), "--format", "png",
                         "--output", png, path});
  rgb_picture p;
  if (o.status != 0) {
    p.error = "rsvg-convert: " + o.err;
  } else {
    p = read_png_picture(png);
  }
  std::remove(png.c_str());
  return p;
}

namespace {

using colour = std::array<std::uint8_t, 3>;

bool lit(const colour& c) { return c != colour{0, 0, 0}; }

bool within_a_pixel(const rgb_picture& p, int x, int y, const colour& c) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && px < p.width && py >= 0 && py < p.height && p.at(px, py) == c) return true;
    }
  return false;
}

std::string describe(const char* what, int x, int y, const colour& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (%d, %d) of colour #%02X%02X%02X", what, x, y, c[0], c[1], c[2]);
  return text;
}

}  // namespace

coverage compare_within_a_pixel(const rgb_picture& raster, const rgb_picture& rendering) {
  coverage c;
  if (raster.width != rendering.width || raster.height != rendering.height) {
    // Counted as one missing pixel, so a test that looks only at the counts fails too; the loops
    // below need equal sizes.
    c.missing = 1;
    c.first = "the pictures differ in size";
    return c;
  }
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) {
      const colour& want = raster.at(x, y);
      if (lit(want) && !within_a_pixel(rendering, x, y, want)) {
        // Set only while both counts are zero, so it keeps the first difference in row order, of
        // whichever kind.
        if (c.missing++ == 0 && c.added == 0) c.first = describe("missing: the raster's pixel", x, y, want);
      }
      const colour& got = rendering.at(x, y);
      if (lit(got) && !within_a_pixel(raster, x, y, got)) {
        if (c.added++ == 0 && c.missing == 0) c.first = describe("added: the rendering's pixel", x, y, got);
      }
    }
  return c;
}

}  // namespace harness
