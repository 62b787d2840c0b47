// What changed of the picture since it was last taken: every changed pixel in the boxes taken,
// and nothing but tiles that changed; the whole picture the first time, nothing when nothing
// changed.
#include "changes.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/picture/raster.h"

namespace {

using graphics::box;
using graphics::height;
using graphics::picture_changes;
using graphics::width;

bool inside(box b, int x, int y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; }

// The boxes taken between `before` and `now`: every pixel that differs lies in one, each is made
// of whole tiles every one of which holds a pixel that differs, and none overlaps another.
std::string wrong_with(const std::vector<box>& taken, const graphics::surface& before, const graphics::surface& now) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (before.pixels[y][x] != now.pixels[y][x]) {
        bool in = false;
        for (const box& b : taken) in = in || inside(b, x, y);
        if (!in) return "(" + std::to_string(x) + ", " + std::to_string(y) + ") changed outside the boxes";
      }
  constexpr int t = picture_changes::tile;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const box& b = taken[i];
    if (b.x % t || b.y % t || b.w % t || b.h % t || graphics::is_empty(b)) return "a box not of whole tiles";
    for (std::size_t j = i + 1; j < taken.size(); ++j)
      if (!graphics::is_empty(graphics::overlap(b, taken[j]))) return "two boxes overlap";
    for (int ty = b.y; ty < b.y + b.h; ty += t)
      for (int tx = b.x; tx < b.x + b.w; tx += t) {
        bool differs = false;
        for (int y = ty; y < ty + t; ++y)
          for (int x = tx; x < tx + t; ++x) differs = differs || before.pixels[y][x] != now.pixels[y][x];
        if (!differs) return "the tile at (" + std::to_string(tx) + ", " + std::to_string(ty) + ") did not change";
      }
  }
  return "";
}

TEST(PictureChanges, TheFirstTimeTheWholePictureThenNothingUnchanged) {
  auto picture = std::make_unique<graphics::surface>();
  picture_changes changes;
  EXPECT_EQ(changes.take(*picture), std::vector<box>{graphics::whole_picture});
  EXPECT_TRUE(changes.take(*picture).empty());
  // Said to have changed, and drawn in the colour that was there: nothing to show.
  changes.may_have_changed(graphics::draw_line(*picture, 0, 0, 639, 479, 0));
  EXPECT_TRUE(changes.take(*picture).empty());
}

// Lines and circles anywhere, some off the picture, in steps of a few: after each, the boxes
// taken are the tiles that changed.
TEST(PictureChanges, StepByStepTheBoxesAreTheTilesThatChanged) {
  std::mt19937 random(11);  // the same steps on every run
  auto picture = std::make_unique<graphics::surface>();
  auto before = std::make_unique<graphics::surface>();
  graphics::fill(*picture, 0);
  picture_changes changes;
  changes.take(*picture);
  for (int step = 0; step < 200; ++step) {
    *before = *picture;
    for (int shape = 0, n = static_cast<int>(random() % 6); shape < n; ++shape) {
      const int x = static_cast<int>(random() % 800) - 80, y = static_cast<int>(random() % 600) - 60;
      const auto colour = static_cast<std::uint8_t>(random() % 16);
      changes.may_have_changed(random() % 4 == 0 ? graphics::draw_circle(*picture, x, y, static_cast<int>(random() % 100), colour)
                                                 : graphics::draw_line(*picture, x, y, static_cast<int>(random() % 800) - 80,
                                                                       static_cast<int>(random() % 600) - 60, colour));
    }
    const std::vector<box> taken = changes.take(*picture);
    ASSERT_EQ(wrong_with(taken, *before, *picture), "") << "step " << step;
  }
}

// A clear of a picture that has little on it, as when the scene starts over the report: only
// the tiles that had something on them, not the whole picture said to have changed.
TEST(PictureChanges, AClearShowsOnlyWhatWasThere) {
  auto picture = std::make_unique<graphics::surface>();
  auto before = std::make_unique<graphics::surface>();
  graphics::fill(*picture, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) picture->pixels[y][x] = static_cast<std::uint8_t>(15 * ((x + y) % 3 == 0));
  picture_changes changes;
  changes.take(*picture);
  *before = *picture;
  graphics::fill(*picture, 0);
  changes.may_have_changed(graphics::whole_picture);
  const std::vector<box> taken = changes.take(*picture);
  ASSERT_EQ(wrong_with(taken, *before, *picture), "");
  // 200 x 40 is 13 tiles across and 3 down.
  EXPECT_EQ(taken, (std::vector<box>{box{0, 0, 208, 48}}));
}

TEST(PictureChanges, AfterTheWholeIsTakenOnlyWhatChangesAgain) {
  auto picture = std::make_unique<graphics::surface>();
  picture_changes changes;
  changes.take(*picture);
  changes.may_have_changed(graphics::draw_line(*picture, 10, 10, 20, 10, 7));
  changes.take_whole(*picture);
  EXPECT_TRUE(changes.take(*picture).empty());
  changes.may_have_changed(graphics::draw_line(*picture, 100, 100, 100, 140, 7));
  EXPECT_EQ(changes.take(*picture), (std::vector<box>{box{96, 96, 16, 48}}));
}

}  // namespace
