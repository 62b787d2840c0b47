// Where the window goes on a screen and the picture in the window: the sizes and places below
// are worked out by hand from the screens, panels and frames that desktops have.
#include "fit.h"

#include <gtest/gtest.h>

namespace {

using graphics::box;

TEST(PlaceWindow, TheLargestWholeScaleWhoseFramedWindowFitsCentredInTheUsableArea) {
  const struct {
    const char* desktop;
    box usable;
    graphics::frame_extents frame;
    box window;
    bool picture_fits;
  } cases[] = {
      // A taskbar of 26 rows at the bottom; 2x is 1280 wide, and the borders do not fit beside it.
      {"panel, 1280x1024", {0, 0, 1280, 998}, {5, 5, 24, 5}, {320, 268, 640, 480}, true},
      // 3x is the screen's own height: the title bar would push 21 rows off the bottom.
      {"title bar, 2560x1440", {0, 0, 2560, 1440}, {1, 1, 20, 1}, {640, 249, 1280, 960}, true},
      {"no frame, 1920x1440", {0, 0, 1920, 1440}, {}, {0, 0, 1920, 1440}, true},
      {"panel at the top", {0, 30, 1920, 1410}, {2, 2, 20, 2}, {320, 264, 1280, 960}, true},
      {"second monitor", {1920, 0, 1280, 1024}, {}, {1920, 32, 1280, 960}, true},
      // Smaller than the picture: the largest 4:3 window that fits, framed.
      {"title bar, 800x480", {0, 0, 800, 480}, {1, 1, 20, 1}, {94, 20, 612, 459}, false},
      {"no frame, 320x240", {0, 0, 320, 240}, {}, {0, 0, 320, 240}, false},
      {"title bar, 320x240", {0, 0, 320, 240}, {4, 4, 22, 4}, {17, 22, 285, 213}, false},
      {"no room at all", {0, 0, 10, 10}, {20, 20, 20, 20}, {20, 20, 4, 3}, false},
  };
  for (const auto& c : cases) {
    const graphics::window_place p = graphics::place_window(c.usable, c.frame);
    EXPECT_EQ(p.window.x, c.window.x) << c.desktop;
    EXPECT_EQ(p.window.y, c.window.y) << c.desktop;
    EXPECT_EQ(p.window.w, c.window.w) << c.desktop;
    EXPECT_EQ(p.window.h, c.window.h) << c.desktop;
    EXPECT_EQ(p.picture_fits, c.picture_fits) << c.desktop;
  }
}

TEST(PlacePicture, AWholeScaleCentredOrTheWholePictureScaledDown) {
  const struct {
    int w, h;
    box picture;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},     {1000, 700, {180, 110, 640, 480}},
      {1290, 970, {5, 5, 1280, 960}},   {20000, 20000, {80, 2560, 19840, 14880}},
      {500, 300, {50, 0, 400, 300}},    {500, 400, {0, 12, 500, 375}},
      {639, 480, {0, 0, 639, 479}},     {320, 240, {0, 0, 320, 240}},
      {1, 1, {0, 0, 1, 1}},             {0, 480, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const box b = graphics::place_picture(c.w, c.h);
    EXPECT_EQ(b.x, c.picture.x) << c.w << "x" << c.h;
    EXPECT_EQ(b.y, c.picture.y) << c.w << "x" << c.h;
    EXPECT_EQ(b.w, c.picture.w) << c.w << "x" << c.h;
    EXPECT_EQ(b.h, c.picture.h) << c.w << "x" << c.h;
  }
}

}  // namespace
