#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "palette.h"
#include "surface.h"

namespace graphics {
namespace {

// The centre of the pixel at `p` along one axis, in as few digits as it takes.
std::string centre(long double p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4Lf", p + 0.5L);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string colour_of(std::uint8_t index) {
  const rgb c = palette_rgb(index);
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

// A pixel as a square of its own: a stroke of length zero is not drawn by every renderer.
std::string pixel_element(long long x, long long y, std::uint8_t colour) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"1\" height=\"1\" fill=\"" +
         colour_of(colour) + "\"/>\n";
}

bool on_surface(long long x, long long y) { return x >= 0 && x < width && y >= 0 && y < height; }

struct segment {
  long double x1, y1, x2, y2;
};

// The part of the segment within a pixel of the surface, on the same straight line (clipped
// as Liang and Barsky do); nothing when no part is. Every point whose stroke reaches into the
// surface is kept, and coordinates stay small: renderers that work in fixed point (cairo's
// reaches about 2^23) would bend a line from a coordinate near 2^31.
std::optional<segment> near_surface(const line_shape& l) {
  const long double x = l.x1, y = l.y1, dx = 0.0L + l.x2 - l.x1, dy = 0.0L + l.y2 - l.y1;
  const long double p[4] = {-dx, dx, -dy, dy};
  const long double q[4] = {x + 1, width - x, y + 1, height - y};
  long double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
    } else if (p[i] < 0) {
      t0 = std::max(t0, q[i] / p[i]);
    } else {
      t1 = std::min(t1, q[i] / p[i]);
    }
  }
  if (t0 >= t1) return std::nullopt;
  // The end points inside stay exact: 0 and 1 are not computed.
  auto at = [&](long double t, int a, long double d) { return t == 0 ? a : t == 1 ? a + d : a + t * d; };
  return segment{at(t0, l.x1, dx), at(t0, l.y1, dy), at(t1, l.x1, dx), at(t1, l.y1, dy)};
}

// The raster sets one pixel per step along the longer axis, the one whose centre lies within
// half a pixel of the line across it. A stroke covers exactly those when it is one pixel
// thick across that axis, which is a width of cos(angle to the axis): every line carries as
// much colour per length as the raster's staircase does.
std::string stroke_width(const line_shape& l) {
  const long double dx = 0.0L + l.x2 - l.x1, dy = 0.0L + l.y2 - l.y1;
  if (dx == 0 || dy == 0) return "";  // the group's width, 1
  // Rounded up, so that no column is left without its pixel where the line passes half-way
  // between two.
  const long double w = std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / std::hypot(dx, dy) * 1e4L) / 1e4L;
  char text[32];
  std::snprintf(text, sizeof text, " stroke-width=\"%.4Lf\"", w);
  return text;
}

std::string element(const line_shape& l) {
  if (l.x1 == l.x2 && l.y1 == l.y2) return on_surface(l.x1, l.y1) ? pixel_element(l.x1, l.y1, l.colour) : "";
  const std::optional<segment> s = near_surface(l);
  if (!s) return "";
  return "<line x1=\"" + centre(s->x1) + "\" y1=\"" + centre(s->y1) + "\" x2=\"" + centre(s->x2) + "\" y2=\"" +
         centre(s->y2) + "\" stroke=\"" + colour_of(l.colour) + "\"" + stroke_width(l) + "/>\n";
}

// The stroke covers the pixels whose centres lie within half a pixel of the circle; the
// midpoint algorithm's points are among them.
std::string element(const circle_shape& c) {
  const long long x = c.x, y = c.y, r = c.radius;
  if (r < 0 || x + r < 0 || x - r >= width || y + r < 0 || y - r >= height) return "";
  if (r == 0) return pixel_element(x, y, c.colour);
  return "<circle cx=\"" + centre(x) + "\" cy=\"" + centre(y) + "\" r=\"" + std::to_string(r) + "\" stroke=\"" +
         colour_of(c.colour) + "\"/>\n";
}

}  // namespace

std::string svg_document(const drawing& d) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(width) +
      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
      std::to_string(height) + "\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"" + colour_of(0) + "\"/>\n"
      // Square caps cover both end pixels whole, as the raster includes both end points; sharp
      // edges keep a one-pixel stroke one pixel wide, not blended with the black around it.
      "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\">\n";
  for (const shape& s : d) svg += std::visit([](const auto& each) { return element(each); }, s);
  svg += "</g>\n</svg>\n";
  return svg;
}

support::result<void> write_svg(const drawing& d, support::output_file& file) { return file.write(svg_document(d)); }

}  // namespace graphics
