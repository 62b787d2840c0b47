// The drawing as an SVG document, read as other programs read it: parsed by an XML parser, and
// drawn by an independent renderer (librsvg) at the surface's size, where it must cover the
// pixels the raster set for the same operations, give or take a neighbour where the raster
// chooses between two.
#include "graphics/picture/svg.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "graphics.h"
#include "graphics/picture/palette.h"
#include "graphics/picture/surface.h"
#include "testing/harness/svg_file.h"

namespace {

std::string colour_name(int index) {
  const graphics::rgb c = graphics::palette_rgb(index);
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

harness::rgb_picture as_rgb(const graphics::surface& s) {
  harness::rgb_picture p;
  p.width = graphics::width;
  p.height = graphics::height;
  for (const auto& row : s.pixels)
    for (std::uint8_t index : row) {
      const graphics::rgb c = graphics::palette_rgb(index);
      p.pixels.push_back({c.red, c.green, c.blue});
    }
  return p;
}

struct operation {
  const char* element;  // what the document shows for it; nullptr: nothing, it draws nothing
  int colour;
  bool circle;      // circle(a, b, c) rather than line(a, b, c, d)
  int a, b, c, d;
};

const operation operations[] = {
    {"line", 15, false, 10, 10, 200, 10},             // along a row
    {"line", 14, false, 5, 20, 5, 300},               // along a column
    {"line", 2, false, 20, 20, 120, 120},             // at 45 degrees
    {"line", 3, false, 300, 20, 100, 120},            // slope 1/2, drawn leftwards: halves
    {"line", 4, false, 400, 10, 430, 200},            // steep
    {"line", 5, false, 600, 50, 500, 60},             // shallow, rising to the left
    {"line", 6, false, 450, 300, 470, 100},           // steep, drawn upwards
    {"line", 9, false, 100, 400, 400, 200},           // slope 2/3
    {"line", 13, false, 0, 479, 639, 479},            // the last row
    {"line", 7, false, 639, 0, 639, 479},             // the last column
    {"line", 1, false, 600, 470, 700, 500},           // partly off the surface
    {"line", 11, false, INT_MIN, INT_MIN, INT_MAX, INT_MAX},        // across from afar
    {"line", 12, false, -2000000000, 100, 2000000000, 300},         // nearly flat, from afar
    {"line", 10, false, 300, INT_MIN, 310, INT_MAX},                // nearly upright, from afar
    {"rect", 10, false, 50, 450, 50, 450},            // one point
    {nullptr, 10, false, -5, 10, -5, 10},             // one point off the surface
    {nullptr, 15, false, 700, 10, 900, 400},          // wholly off the surface
    {nullptr, 15, false, -100, -100, -10, -300},
    {"rect", 14, true, 560, 300, 0, 0},                  // radius 0: one point
    {"circle", 14, true, 580, 300, 1, 0},
    {"circle", 12, true, 600, 300, 2, 0},                // the scene's circle
    {"circle", 11, true, 300, 300, 10, 0},
    {"circle", 13, true, 320, 240, 100, 0},              // over the lines before it
    {"circle", 9, true, 0, 0, 50, 0},                    // partly off the surface
    {nullptr, 15, true, 320, 240, -1, 0},                // a negative radius
    {nullptr, 15, true, INT_MAX, 0, 2, 0},               // wholly off the surface
};

TEST(VectorPicture, CoversThePixelsTheRasterSetsWithOneElementForEachOperationThatDraws) {
  // What a clear must take away, from the document as from the surface.
  setcolor(15);
  line(0, 0, 639, 479);
  circle(320, 240, 200);
  cleardevice();
  std::vector<std::string> expected = {"rect " + colour_name(0), "g none"};
  for (const operation& o : operations) {
    setcolor(o.colour);
    if (o.circle)
      circle(o.a, o.b, o.c);
    else
      line(o.a, o.b, o.c, o.d);
    if (o.element) expected.push_back(o.element + (" " + colour_name(o.colour)));
  }
  ASSERT_EQ(graphics::drawn().size(), std::size(operations));

  const std::string path =
      (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-picture.svg")).string();
  support::result<support::output_file> file = support::output_file::open(path);
  ASSERT_TRUE(file) << file.reason();
  const support::result<void> written = graphics::write_svg(graphics::drawn(), file.value());
  ASSERT_TRUE(written) << written.reason();
  const harness::svg_outline outline = harness::parse_svg(path);
  const harness::rgb_picture rendering = harness::render_svg(path, graphics::width, graphics::height);
  std::remove(path.c_str());

  ASSERT_EQ(outline.error, "");
  EXPECT_EQ(outline.root, "svg 1.1 640 480 0 0 640 480");
  EXPECT_EQ(outline.elements, expected);
  ASSERT_EQ(rendering.error, "");
  const harness::coverage c = harness::compare_within_a_pixel(as_rgb(graphics::drawing_surface()), rendering);
  EXPECT_EQ(c.missing, 0) << c.first;
  EXPECT_EQ(c.added, 0) << c.first;
}

}  // namespace
