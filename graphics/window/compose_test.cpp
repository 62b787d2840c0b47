// The picture composed into a display system's pixels: black round it, the picture where
// place_picture puts it at the size it is shown; of a damaged box only the pixels that show it,
// and of those only the visible ones. The places below are worked out by hand.
#include "compose.h"
#include "changes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/picture/palette.h"
#include "graphics/picture/raster.h"

namespace {

using graphics::box;
using graphics::height;
using graphics::width;

// A target of w x h pixels that keeps what compose writes in it, and fails on a write outside;
// with `direct`, one whose rows compose writes itself.
class grid final : public graphics::pixel_rows {
 public:
  static constexpr std::uint32_t unwritten = 0xFF000000;  // no 0xRRGGBB

  grid(int w, int h, bool direct = false)
      : w_(w), h_(h), direct_(direct), pixels_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), unwritten) {}

  std::uint32_t* direct(box b, std::size_t& stride) override {
    if (!direct_) return nullptr;
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= w_ && b.y + b.h <= h_) << "rows asked for outside";
    stride = static_cast<std::size_t>(w_);
    return pixels_.data() + static_cast<std::size_t>(b.y) * stride + static_cast<std::size_t>(b.x);
  }

  void fill(std::span<const box> boxes, std::uint32_t rgb) override {
    for (const box& b : boxes)
      if (lies_inside(b))
        for (int y = b.y; y < b.y + b.h; ++y) std::fill_n(row(b.x, y), b.w, rgb);
  }

  void put(box b, std::uint32_t* pixels) override {
    if (lies_inside(b))
      for (int y = 0; y < b.h; ++y) std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * b.w, b.w, row(b.x, b.y + y));
  }

  std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * w_ + x)]; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  // A box the composer writes must lie inside the target: a failure that says where it does not.
  // An empty box writes nothing, wherever it is.
  bool lies_inside(box b) {
    if (b.w <= 0 || b.h <= 0) return false;
    const bool inside = b.x >= 0 && b.y >= 0 && b.x + b.w <= w_ && b.y + b.h <= h_;
    EXPECT_TRUE(inside) << b.w << "x" << b.h << " at (" << b.x << ", " << b.y << ") lies outside";
    return inside;
  }
  std::uint32_t* row(int x, int y) { return pixels_.data() + static_cast<std::size_t>(y * w_ + x); }

  int w_, h_;
  bool direct_;
  std::vector<std::uint32_t> pixels_;
};

bool inside(box b, int x, int y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; }

std::unique_ptr<graphics::surface> pattern() {
  auto s = std::make_unique<graphics::surface>();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s->pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
  return s;
}

// The picture as a target shows it where it is placed at `at`: at a whole scale each of its
// pixels a square; scaled down, what the scaler makes of it.
class shown_picture {
 public:
  shown_picture(const graphics::surface& s, box at) : at_(at), pixels_(static_cast<std::size_t>(at.w * at.h)) {
    if (at.w <= 0 || at.h <= 0) return;
    if (at.w < width) {
      graphics::scaled_picture(at.w, at.h).part(s, 0, at.w, 0, at.h, pixels_.data());
      return;
    }
    const int scale = at.w / width;
    for (int y = 0; y < at.h; ++y)
      for (int x = 0; x < at.w; ++x)
        pixels_[static_cast<std::size_t>(y * at.w + x)] = graphics::palette[s.pixels[y / scale][x / scale]] & 0xFFFFFF;
  }
  /// At (x, y) of the target.
  std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>((y - at_.y) * at_.w + x - at_.x)]; }

 private:
  box at_;
  std::vector<std::uint32_t> pixels_;
};

TEST(Compose, TheWholePictureIsPlacedScaledAndBlackRoundIt) {
  const struct {
    int w, h;
    box picture;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},       // the picture's own size: no black
      {1300, 1000, {10, 20, 1280, 960}},  // twice, with black on every side
      {700, 480, {30, 0, 640, 480}},      // once, black at the sides only
      {1919, 1080, {319, 60, 1280, 960}}, // twice: three times would be 1920 wide
      {320, 240, {0, 0, 320, 240}},       // scaled down, filling the window
      {330, 240, {5, 0, 320, 240}},       // scaled down, black at the sides
      {320, 245, {0, 2, 320, 240}},       // scaled down, black above and below
  };
  const auto s = pattern();
  for (const auto& c : cases) {
    grid target(c.w, c.h);
    graphics::composer pictures;
    const auto done = pictures.compose(*s, graphics::whole_picture, c.w, c.h, {0, 0, c.w, c.h}, target);
    const box& at = c.picture;
    const shown_picture expected(*s, at);
    EXPECT_EQ(done.picture.x, at.x);
    EXPECT_EQ(done.picture.y, at.y);
    EXPECT_EQ(done.picture.w, at.w);
    EXPECT_EQ(done.picture.h, at.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(target.at(x, y), inside(at, x, y) ? expected.at(x, y) : 0x000000)
            << c.w << "x" << c.h << " at (" << x << ", " << y << ")";
  }
}

// Only the pixels that show the damaged box are drawn, no black; a box that reaches off the
// picture is cut to it.
TEST(Compose, ADamagedBoxDrawsOnlyThePixelsThatShowIt) {
  const struct {
    int w, h;
    box damaged;  // of the picture
    box shown;    // of the target
  } cases[] = {
      {1280, 960, {10, 20, 30, 40}, {20, 40, 60, 80}},        // twice, from the top left
      {1300, 1000, {10, 20, 30, 40}, {30, 60, 60, 80}},       // twice, placed at (10, 20)
      {640, 480, {639, 479, 1, 1}, {639, 479, 1, 1}},         // the last pixel, at scale 1
      {1280, 960, {600, 400, 100, 100}, {1200, 800, 80, 160}},  // reaching off the picture
      // Half the size: picture pixels 11 and 12 across are shown by 5 and 6 (5 shows 10 and
      // 11, 6 shows 12 and 13); rows 21 and 22 by 10 and 11.
      {320, 240, {11, 21, 2, 2}, {5, 10, 2, 2}},
      // 400 x 300: shown pixel k shows the picture's [1.6 k, 1.6 k + 1.6), so pixel (10, 10) is
      // shown by (6, 6) alone.
      {400, 300, {10, 10, 1, 1}, {6, 6, 1, 1}},
  };
  const auto s = pattern();
  for (const auto& c : cases) {
    grid target(c.w, c.h);
    graphics::composer pictures;
    const auto done = pictures.compose(*s, c.damaged, c.w, c.h, {0, 0, c.w, c.h}, target);
    const shown_picture expected(*s, done.picture);
    EXPECT_EQ(done.damaged.x, c.shown.x);
    EXPECT_EQ(done.damaged.y, c.shown.y);
    EXPECT_EQ(done.damaged.w, c.shown.w);
    EXPECT_EQ(done.damaged.h, c.shown.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(target.at(x, y), inside(c.shown, x, y) ? expected.at(x, y) : grid::unwritten)
            << c.w << "x" << c.h << " at (" << x << ", " << y << ")";
  }
}

// A window partly off its screen: the picture is drawn where the screen is, the black round
// it all the same; what lies off it is told by drawn falling short of damaged.
TEST(Compose, OnlyTheVisiblePartOfThePictureIsDrawn) {
  const auto s = pattern();
  grid target(1300, 1000);
  graphics::composer pictures;
  const box visible{100, 50, 300, 200};
  const auto done = pictures.compose(*s, graphics::whole_picture, 1300, 1000, visible, target);
  const box at{10, 20, 1280, 960};
  const shown_picture picture(*s, at);
  EXPECT_EQ(done.damaged.w, at.w);
  EXPECT_EQ(done.damaged.h, at.h);
  EXPECT_EQ(done.drawn.x, visible.x);
  EXPECT_EQ(done.drawn.y, visible.y);
  EXPECT_EQ(done.drawn.w, visible.w);
  EXPECT_EQ(done.drawn.h, visible.h);
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1300; ++x) {
      const std::uint32_t expected = !inside(at, x, y)     ? 0x000000
                                     : inside(visible, x, y) ? picture.at(x, y)
                                                             : grid::unwritten;
      ASSERT_EQ(target.at(x, y), expected) << "(" << x << ", " << y << ")";
    }
}

// Nothing to draw in: a window of no size, a damaged box off the picture, a screen elsewhere.
TEST(Compose, DrawsNothingWhereNothingShows) {
  const auto s = pattern();
  const struct {
    const char* what;
    int w, h;
    box damaged, visible;
  } cases[] = {
      {"an empty window", 0, 0, graphics::whole_picture, {0, 0, 0, 0}},
      {"a box off the picture", 640, 480, {640, 0, 10, 10}, {0, 0, 640, 480}},
      {"a box of no size", 640, 480, {10, 10, 0, 5}, {0, 0, 640, 480}},
      {"the window off its screen", 640, 480, {0, 0, 10, 10}, {700, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    grid target(c.w, c.h);
    graphics::composer pictures;
    const auto done = pictures.compose(*s, c.damaged, c.w, c.h, c.visible, target);
    EXPECT_TRUE(done.drawn.w <= 0 || done.drawn.h <= 0) << c.what;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(target.at(x, y), grid::unwritten) << c.what;
  }
}

// The target's rows written by compose itself hold what put would have been handed, and
// nothing outside what it says it drew.
TEST(Compose, RowsWrittenDirectlyAreThoseThatPutWouldHaveHad) {
  const struct {
    int w, h;
    box damaged, visible;
  } cases[] = {
      {1300, 1000, graphics::whole_picture, {0, 0, 1300, 1000}},
      {1280, 960, {10, 20, 30, 40}, {0, 0, 1280, 960}},
      {1300, 1000, graphics::whole_picture, {100, 50, 300, 200}},
      {500, 300, {100, 100, 200, 50}, {0, 0, 500, 300}},
      {1000, 700, graphics::whole_picture, {0, 0, 1000, 700}},
  };
  const auto s = pattern();
  for (const auto& c : cases) {
    grid through_put(c.w, c.h), direct(c.w, c.h, true);
    graphics::composer one, other;
    one.compose(*s, c.damaged, c.w, c.h, c.visible, through_put);
    other.compose(*s, c.damaged, c.w, c.h, c.visible, direct);
    ASSERT_EQ(direct.pixels(), through_put.pixels()) << c.w << "x" << c.h;
  }
}

// A scene built up in steps, each shown by composing only what it changed into the pixels that
// the steps before left: the box the drawing said, or the tiles that changed in it (changes.h).
// After every step the target holds what composing the whole picture anew gives, at every size
// a window can have.
TEST(Compose, ChangedPartsStepByStepGiveTheWholeFrameAtEveryStep) {
  const struct {
    const char* what;
    int w, h;
  } sizes[] = {
      {"the picture's size", 640, 480}, {"twice, black round", 1290, 970}, {"once, black round", 1000, 700},
      {"scaled down", 500, 300},        {"scaled down, a pixel short", 639, 479},
  };
  // Steps of lines and circles, as a scene's layers are, some reaching off the picture.
  struct step {
    int x1, y1, x2, y2;  // a line; a circle at (x1, y1) of radius x2 where y2 < 0
    std::uint8_t colour;
  };
  const step steps[] = {
      {160, 0, 160, 320, 15}, {160, 320, 32, 480, 15}, {-50, 400, 700, 390, 2}, {220, 320, 220, 300, 5},
      {232, 279, 262, 281, 1}, {175, 291, 2, -1, 14},  {639, 0, 639, 479, 9},   {600, 470, 40, -1, 12},
  };
  for (const auto& size : sizes)
    for (bool direct : {false, true})
      for (bool by_tiles : {false, true}) {
        auto picture = std::make_unique<graphics::surface>();
        graphics::fill(*picture, 0);
        grid shown(size.w, size.h, direct);
        graphics::composer pictures;
        graphics::picture_changes changes;
        changes.take(*picture);
        const box everywhere{0, 0, size.w, size.h};
        pictures.compose(*picture, graphics::whole_picture, size.w, size.h, everywhere, shown);
        for (const step& st : steps) {
          const box changed = st.y2 < 0 ? graphics::draw_circle(*picture, st.x1, st.y1, st.x2, st.colour)
                                        : graphics::draw_line(*picture, st.x1, st.y1, st.x2, st.y2, st.colour);
          changes.may_have_changed(changed);
          const std::vector<box> parts = by_tiles ? changes.take(*picture) : std::vector<box>{changed};
          for (const box& part : parts) pictures.compose(*picture, part, size.w, size.h, everywhere, shown);
          grid anew(size.w, size.h);
          graphics::composer whole;
          whole.compose(*picture, graphics::whole_picture, size.w, size.h, everywhere, anew);
          ASSERT_EQ(shown.pixels(), anew.pixels())
              << size.what << (direct ? ", written directly" : "") << (by_tiles ? ", by tiles" : ", by the box")
              << ": after the step at (" << st.x1 << ", " << st.y1 << ")";
        }
      }
}

}  // namespace
