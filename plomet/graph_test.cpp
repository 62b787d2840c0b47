// The scene on the in-memory surface, for a known grid: what each layer draws, where, in
// which colour, and one key between layers.
#include "graph.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "graphics/picture/surface.h"
#include "plomet/globals.h"
#include "plomet/scene_fixture.h"

namespace {

using graphics::drawing_surface;
using graphics::surface;

// Stands in for the window: every key wait records the picture at that moment and is
// answered at once.
std::vector<surface> shown;
answering_keys recorder([] { shown.push_back(drawing_surface()); });

class Scene : public testing::Test {
 protected:
  void SetUp() override {
    // x^1.75 + y^1.75 on the grid of spacing 0.5, the point (1.3, 2.7) and a round height.
    fill_scene(7.0f);
    shown.clear();
    graphics::fill(drawing_surface(), 8);  // stands for the report on the screen
    console::set_key_source(&recorder);
    graph();
    console::set_key_source(nullptr);
  }

  static int at(int layer, int x, int yy) { return shown.at(layer).pixels[yy][x]; }
  static int count(int layer, int colour) {
    int n = 0;
    for (auto& row : shown.at(layer).pixels)
      for (auto p : row) n += p == colour;
    return n;
  }
};

TEST_F(Scene, WaitsForSevenKeysTheFirstBeforeAnyLayer) {
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(count(0, 8), graphics::width * graphics::height) << "the report stays until a key";
}

TEST_F(Scene, AxesAreWhiteOnACleanSurface) {
  EXPECT_EQ(count(1, 8), 0) << "cleared";
  for (auto [x, yy] : {std::pair{160, 0}, {160, 160}, {160, 320}, {400, 320}, {639, 320},
                       {96, 400}, {158, 10}, {162, 10}, {630, 322}, {630, 318}, {35, 472},
                       {38, 475}, {33, 479}})
    EXPECT_EQ(at(1, x, yy), 15) << x << "," << yy;
  EXPECT_EQ(at(1, 161, 100), 0);
  EXPECT_EQ(at(1, 400, 321), 0);
  // Only the three axes and six arrow strokes: 321 + 480 + 161 pixels, less the shared origin,
  // plus the strokes' pixels off the axes.
  EXPECT_GT(count(1, 15), 320 + 480 + 128);
  EXPECT_LT(count(1, 15), 320 + 480 + 161 + 60);
}

TEST_F(Scene, DomainGridIsGreenInTheBasePlane) {
  // y = 0.5: row 335 from column 148 to 418; x = 0.5: from (190, 320) to (82, 455).
  EXPECT_EQ(at(2, 148, 335), 2);
  EXPECT_EQ(at(2, 418, 335), 2);
  EXPECT_EQ(at(2, 419, 335), 0);
  EXPECT_EQ(at(2, 190, 320), 2);
  EXPECT_EQ(at(2, 82, 455), 2);
  EXPECT_EQ(at(2, 52 + 270, 455), 2);  // x = 4.5 at y = 4.5
  EXPECT_EQ(at(2, 160 - 108, 455), 2);  // y = 4.5 at x = 0
  EXPECT_EQ(at(2, 401, 320), 15) << "the x axis itself is not redrawn";
}

TEST_F(Scene, StalksRiseAtTheNodesOnTheAxes) {
  // Node (2, 0): column 220, from the base row 320 up to 320 - 15 * 1 = 305.
  EXPECT_EQ(at(3, 220, 320), 5);
  EXPECT_EQ(at(3, 220, 305), 5);
  EXPECT_EQ(at(3, 220, 304), 0);
  // Node (0, 3): column 124, base row 365, value 1.5^1.75 = 2.0331: top at row 334.
  EXPECT_EQ(at(3, 124, 365), 5);
  EXPECT_EQ(at(3, 124, 334), 5);
  EXPECT_EQ(at(3, 124, 333), 0);
  // Node (2, 2) is not on an axis: its column above the base row stays empty.
  EXPECT_EQ(at(3, 196, 330), 0);
}

TEST_F(Scene, WireframeJoinsTheNodeValues) {
  // Node (4, 4) at column 232 and row 380 - 15 * 2 * 2^1.75 = 279.09 -> 279.
  EXPECT_EQ(at(4, 232, 279), 1);
  // Node (9, 9): column 322, row 455 - 15 * 2 * 4.5^1.75 = 455 - 417.1 -> 37, the highest.
  EXPECT_EQ(at(4, 322, 37), 1);
  EXPECT_EQ(at(4, 322, 36), 0);
  EXPECT_EQ(at(4, 160, 320), 1) << "node (0, 0)";
}

TEST_F(Scene, PointIsMarkedInTwoSteps) {
  // U = 60 * 1.3 + 160 - 24 * 2.7 = 173.2, V = 30 * 2.7 + 320 = 401.
  EXPECT_EQ(at(5, 238, 320), 4) << "from x = 1.3 on the x axis";
  EXPECT_EQ(at(5, 173, 401), 4) << "to the foot";
  EXPECT_EQ(at(5, 95, 401), 4) << "from y = 2.7 on the y axis";
  EXPECT_EQ(at(5, 173, 350), at(4, 173, 350)) << "no height yet";
  EXPECT_EQ(count(5, 14), 0);
  // The height up to 401 - 15 * 7 = 296, then a yellow circle of radius 2 there.
  EXPECT_EQ(at(6, 173, 350), 4);
  EXPECT_EQ(at(6, 173, 296), 4);
  for (auto [x, yy] : {std::pair{173, 298}, {175, 296}, {171, 296}, {174, 294}, {172, 298}})
    EXPECT_EQ(at(6, x, yy), 14) << x << "," << yy;
  EXPECT_EQ(count(6, 14), 12) << "the circle is drawn over the height line";
  EXPECT_EQ(at(6, 173, 293), 0) << "the height ends at the centre";
}

TEST(SceneEdges, APointFarOffTheSurfaceIsClippedNotDrawnWrong) {
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) z[i][j] = 1.0f;
  _x = 1e30f;
  _y = -1e30f;
  y = NAN;
  shown.clear();
  console::set_key_source(&recorder);
  graph();
  console::set_key_source(nullptr);
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(std::memcmp(&shown[4], &shown[6], sizeof(surface)), 0)
      << "the far point adds nothing to the surface";
}

}  // namespace
