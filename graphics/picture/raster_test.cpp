#include "raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "surface.h"
#include "testing/harness/raster_reference.h"

namespace graphics {
namespace {

using pixel = std::pair<long long, long long>;  // (x, y)

surface canvas;

std::set<pixel> drawn() {
  std::set<pixel> s;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas.pixels[y][x]) s.insert({x, y});
  return s;
}

std::set<pixel> line_pixels(int x1, int y1, int x2, int y2) {
  fill(canvas, 0);
  draw_line(canvas, x1, y1, x2, y2, 7);
  return drawn();
}

// The least box that holds the pixels; empty for none.
box bounds(const std::set<pixel>& p) {
  if (p.empty()) return {};
  long long left = width, top = height, right = -1, bottom = -1;
  for (const pixel& q : p) {
    left = std::min(left, q.first), right = std::max(right, q.first);
    top = std::min(top, q.second), bottom = std::max(bottom, q.second);
  }
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left + 1),
          static_cast<int>(bottom - top + 1)};
}


// The pixels of the segment worked out one by one, without clipping: along the longer axis
// every integer, across it the exact coordinate rounded half toward the later end.
std::set<pixel> reference(long long x1, long long y1, long long x2, long long y2) {
  std::set<pixel> s;
  const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
  long long a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) std::swap(a1, a2), std::swap(b1, b2);
  for (long long a = a1; a <= a2; ++a) {
    long double exact = a1 == a2 ? b1 : b1 + (long double)(b2 - b1) * (a - a1) / (a2 - a1);
    long long b = (long long)std::floor(exact + 0.5L);
    if (b2 < b1) b = (long long)std::ceil(exact - 0.5L);  // halves toward the later end
    pixel p = steep ? pixel{b, a} : pixel{a, b};
    if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height) s.insert(p);
  }
  return s;
}

struct segment {
  int x1, y1, x2, y2;
};

void PrintTo(const segment& s, std::ostream* os) {
  *os << '(' << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ')';
}

const segment on_surface[] = {
    {10, 10, 10, 10},   {10, 20, 300, 20},  {300, 20, 10, 20}, {50, 5, 50, 400},
    {0, 0, 479, 479},   {479, 0, 0, 479},   {10, 10, 400, 47}, {10, 47, 400, 10},
    {100, 10, 130, 470}, {130, 10, 100, 470}, {0, 0, 639, 479}, {5, 7, 9, 9},
};

// A segment is named by its ends: from_m100_m50_to_700_500 for (-100, -50)-(700, 500).
std::string name_of(const testing::TestParamInfo<segment>& info) {
  auto coordinate = [](int v) { return v < 0 ? "m" + std::to_string(-static_cast<long long>(v)) : std::to_string(v); };
  const segment& s = info.param;
  return "from_" + coordinate(s.x1) + "_" + coordinate(s.y1) + "_to_" + coordinate(s.x2) + "_" + coordinate(s.y2);
}

class Line : public testing::TestWithParam<segment> {};

TEST_P(Line, IsTheRoundedSegmentWithItsEndsAndNoGaps) {
  const segment s = GetParam();
  std::set<pixel> p = line_pixels(s.x1, s.y1, s.x2, s.y2);
  EXPECT_EQ(p, reference(s.x1, s.y1, s.x2, s.y2));
  const bool inside = s.x1 < width && s.x2 < width && s.y1 < height && s.y2 < height;
  if (inside) {
    EXPECT_TRUE(p.count({s.x1, s.y1}));
    EXPECT_TRUE(p.count({s.x2, s.y2}));
  }
  // One pixel per step along the longer axis, each touching the next (8-connected).
  std::size_t steps = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1;
  if (inside) {
    EXPECT_EQ(p.size(), steps);
  }
  for (const pixel& q : p) {
    if (q == pixel{s.x1, s.y1} || q == pixel{s.x2, s.y2}) continue;
    int neighbours = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if ((dx || dy) && p.count({q.first + dx, q.second + dy})) ++neighbours;
    EXPECT_GE(neighbours, 2) << q.first << "," << q.second;
  }
}

TEST_P(Line, IsTheSameBothWays) {
  const segment s = GetParam();
  EXPECT_EQ(line_pixels(s.x1, s.y1, s.x2, s.y2), line_pixels(s.x2, s.y2, s.x1, s.y1));
}

INSTANTIATE_TEST_SUITE_P(Segments, Line, testing::ValuesIn(on_surface), name_of);

const segment clipped[] = {
    {-100, -50, 700, 500},  {-300, 240, 900, 250}, {320, -1000, 330, 2000}, {700, 10, 900, 400},
    {-5, -5, -1, 400},      {639, 479, 5000, 90000}, {-20000, 100000, 30000, -90000},
    {100, 479, 1500, 480},  {0, 480, 639, 480},   {160, 320, 32, 480},   {33, 480, 38, 475},
    {640, 320, 630, 322},
};

class ClippedLine : public testing::TestWithParam<segment> {};

TEST_P(ClippedLine, KeepsThePixelsOfTheWholeSegmentThatAreOnTheSurface) {
  const segment s = GetParam();
  EXPECT_EQ(line_pixels(s.x1, s.y1, s.x2, s.y2), reference(s.x1, s.y1, s.x2, s.y2));
}

INSTANTIATE_TEST_SUITE_P(Segments, ClippedLine, testing::ValuesIn(clipped), name_of);

// What a window must show anew after a line: the box of what it set, no more, on the surface
// and clipped to it.
TEST(LineBox, IsTheLeastBoxThatHoldsItsPixels) {
  for (const auto& segments : {std::span<const segment>(on_surface), std::span<const segment>(clipped)})
    for (const segment& s : segments) {
      fill(canvas, 0);
      const box said = draw_line(canvas, s.x1, s.y1, s.x2, s.y2, 7);
      EXPECT_EQ(said, bounds(drawn())) << testing::PrintToString(s);
    }
}

TEST(ClippedLine, OffTheSurfaceSaysAnEmptyBox) {
  for (const segment s : {segment{-10, -10, -1, 400}, {0, 480, 639, 480}, {INT_MIN, -1, INT_MAX, -1}}) {
    fill(canvas, 0);
    const box said = draw_line(canvas, s.x1, s.y1, s.x2, s.y2, 7);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(is_empty(said)) << testing::PrintToString(s);
  }
}

TEST(ClippedLine, HugeCoordinatesCostOnePassAndStayOnTheLine) {
  // From the top left corner towards (2e9, 2e9): the diagonal of the surface's square.
  std::set<pixel> p = line_pixels(0, 0, 2000000000, 2000000000);
  EXPECT_EQ(p.size(), 480u);
  for (const pixel& q : p) EXPECT_EQ(q.first, q.second);
  // The extremes of int both ways, through the surface's middle row.
  p = line_pixels(INT_MIN, 240, INT_MAX, 240);
  EXPECT_EQ(p.size(), static_cast<std::size_t>(width));
  p = line_pixels(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  for (const pixel& q : p) EXPECT_LE(std::llabs(q.first - q.second), 1);
}

TEST(ToPixel, TruncatesTowardZeroAndSaturates) {
  EXPECT_EQ(to_pixel(2.99L), 2);
  EXPECT_EQ(to_pixel(-2.99L), -2);
  EXPECT_EQ(to_pixel(-0.5L), 0);
  EXPECT_EQ(to_pixel(1e30L), INT_MAX);
  EXPECT_EQ(to_pixel(-1e30L), INT_MIN);
  EXPECT_EQ(to_pixel(INFINITY), INT_MAX);
  EXPECT_EQ(to_pixel(NAN), INT_MIN);
}

TEST(Circle, RadiusTwoIsTheTwelvePixelRing) {
  fill(canvas, 0);
  draw_circle(canvas, 100, 50, 2, 14);
  std::set<pixel> expected;
  for (auto [dx, dy] : {pixel{0, 2}, {1, 2}, {2, 1}, {2, 0}})
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        expected.insert({100 + sx * dx, 50 + sy * dy});
        expected.insert({100 + sx * dy, 50 + sy * dx});
      }
  EXPECT_EQ(expected.size(), 12u);
  EXPECT_EQ(drawn(), expected);
  EXPECT_EQ(canvas.pixels[52][100], 14);
}

// The pixels a reference of testing/harness/raster_reference.h puts on the surface.
auto into(std::set<pixel>& s) {
  return [&s](long long px, long long py) {
    if (px >= 0 && px < width && py >= 0 && py < height) s.insert({px, py});
  };
}

std::set<pixel> midpoint_circle(long long cx, long long cy, long long r) {
  std::set<pixel> s;
  harness::midpoint_circle(cx, cy, r, into(s));
  return s;
}

std::set<pixel> circle_by_columns(long long cx, long long cy, long long r) {
  std::set<pixel> s;
  harness::circle_by_columns(cx, cy, r, into(s));
  return s;
}

TEST(Circle, IsTheMidpointCircle) {
  for (auto [cx, cy] : {pixel{320, 240}, {0, 0}, {639, 100}, {-50, 200}, {300, 700}})
    for (int r = 0; r <= 400; r += 7) {
      fill(canvas, 0);
      draw_circle(canvas, static_cast<int>(cx), static_cast<int>(cy), r, 3);
      ASSERT_EQ(drawn(), midpoint_circle(cx, cy, r)) << cx << "," << cy << " r=" << r;
      // The reference for radii too large to step through agrees with it here.
      ASSERT_EQ(circle_by_columns(cx, cy, r), midpoint_circle(cx, cy, r)) << cx << "," << cy << " r=" << r;
    }
}

struct huge_circle {
  const char* name;
  long long cx, cy, r;
  pixel through = {-1, -1};  // a pixel of the outline worked out by hand, when there is one
};

void PrintTo(const huge_circle& c, std::ostream* os) { *os << c.name; }

class HugeCircle : public testing::TestWithParam<huge_circle> {};

TEST_P(HugeCircle, IsTheMidpointCircleWhereverItCrossesTheSurface) {
  const huge_circle& c = GetParam();
  fill(canvas, 0);
  draw_circle(canvas, static_cast<int>(c.cx), static_cast<int>(c.cy), static_cast<int>(c.r), 3);
  const std::set<pixel> expected = circle_by_columns(c.cx, c.cy, c.r);
  EXPECT_FALSE(expected.empty());
  if (c.through.first >= 0) {
    EXPECT_TRUE(expected.count(c.through));
  }
  EXPECT_EQ(drawn(), expected);
}

// With r = 2e9, 2r - 5 is an odd number, and the column x = 1e5 from the centre has
// x^2 = 5 r: 4 (r^2 - x^2) = (2r - 5)^2 - 25, so sqrt(4 (r^2 - x^2)) lies just below 2r - 5.
// Its floor, 2r - 6, puts the pixel at y = r - 3; a square root rounded up to 2r - 5 would put
// it one row higher. The surface's column 320 is that column.
INSTANTIATE_TEST_SUITE_P(
    Radii, HugeCircle,
    testing::Values(huge_circle{"Top", 320, 2000000240, 2000000000, {320, 240}},
                    huge_circle{"TopWhereTheRootIsNearlyWhole", 320 - 100000, 240 + 1999999997,
                                2000000000, {320, 240}},
                    huge_circle{"LeftSide", 2147483647, 240, 2147483647, {0, 240}},
                    huge_circle{"Bottom", 320, 240 - 2000000000, 2000000000, {320, 240}},
                    huge_circle{"RightSide", 100 - 2000000000, 240, 2000000000, {100, 240}},
                    // Where two octants meet: the centre 45 degrees down and left of the middle.
                    huge_circle{"Diagonal", 320 - 1414213562, 240 + 1414213562, 2000000000},
                    huge_circle{"AcrossACorner", -1000000, -1000000, 1414214},
                    huge_circle{"LeftSideOfAMidSizedCircle", 100000, 240, 99700, {300, 240}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(Circle, AHugeRadiusCostsOnlyWhatIsVisible) {
  // The top of a circle of radius 2e9 whose centre is far below: a flat arc along row 240.
  fill(canvas, 0);
  draw_circle(canvas, 320, 2000000240, 2000000000, 3);
  std::set<pixel> p = drawn();
  EXPECT_EQ(p.size(), static_cast<std::size_t>(width));
  for (const pixel& q : p) EXPECT_EQ(q.second, 240);
}

TEST(Circle, SaysTheLeastBoxThatHoldsItsPixels) {
  const struct {
    const char* what;
    int x, y, r;
  } cases[] = {
      {"on the surface", 100, 50, 2},
      {"a point", 7, 9, 0},
      {"across the top left corner", 0, 0, 2},
      {"across the right edge", 630, 240, 30},
      {"the arc of a huge circle", 320, 2000000240, 2000000000},
      {"round the surface, missing it", 320, 240, 1000},
      {"off the surface", INT_MAX, INT_MIN, 2},
      {"a negative radius", 320, 240, -1},
  };
  for (const auto& c : cases) {
    fill(canvas, 0);
    const box said = draw_circle(canvas, c.x, c.y, c.r, 14);
    EXPECT_EQ(said, bounds(drawn())) << c.what;
  }
}

TEST(Circle, IsClippedPixelByPixel) {
  fill(canvas, 0);
  draw_circle(canvas, 0, 0, 2, 14);
  EXPECT_EQ(drawn(), (std::set<pixel>{{0, 2}, {1, 2}, {2, 1}, {2, 0}}));
  fill(canvas, 0);
  draw_circle(canvas, INT_MAX, INT_MIN, 2, 14);
  draw_circle(canvas, 320, 240, -1, 14);
  EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace graphics
