// The picture at the size it is shown: blocks of s x s at a whole scale; scaled down, every line
// one pixel wide still shows, and colours are averaged over what a shown pixel covers.
#include "scaling.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/picture/palette.h"

namespace {

using graphics::height;
using graphics::width;

std::uint32_t rgb(int colour) { return graphics::palette[colour] & 0xFFFFFF; }

std::vector<std::uint32_t> row_of(const graphics::scaled_picture& scaled, const graphics::surface& s, int row) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scaled.w()));
  scaled.part(s, 0, scaled.w(), row, 1, out.data());
  return out;
}

TEST(ScaledPicture, AtAWholeScaleEachPixelIsASquareOfItsColour) {
  auto s = std::make_unique<graphics::surface>();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s->pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
  // Parts of each scale that start and end inside a square and on its edges, narrower than a
  // square, and the whole width; as a window partly off its screen asks for them, and into
  // rows longer than the part (a target's own rows).
  struct part {
    int x0, count, first, rows;
  };
  for (int scale : {1, 2, 3, 4, 5, 31}) {
    const part parts[] = {
        {5 * scale + 1, 300, 17 * scale + 1, 2 * scale + 1},
        {0, width * scale, 0, scale + 1},
        {scale - 1, 1, height * scale - 1, 1},
        {scale - 1, 2, 3, 2},
        {3 * scale + 1, scale, 2 * scale - 1, 2},
        {7, width * scale - 7, 100, 3},
    };
    const graphics::scaled_picture scaled(width * scale, height * scale);
    for (const part& p : parts) {
      const std::size_t stride = static_cast<std::size_t>(p.count) + 3;
      std::vector<std::uint32_t> out(stride * static_cast<std::size_t>(p.rows), 0xFF000000);
      scaled.part(*s, p.x0, p.count, p.first, p.rows, out.data(), stride);
      for (int r = 0; r < p.rows; ++r) {
        for (int i = 0; i < p.count; ++i) {
          const int y = (p.first + r) / scale, x = (p.x0 + i) / scale;
          ASSERT_EQ(out[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(i)], rgb((x * 7 + y * 3) % 16))
              << "scale " << scale << ", part from " << p.x0 << " of " << p.count << ", row " << p.first + r;
        }
        for (std::size_t i = static_cast<std::size_t>(p.count); i < stride; ++i)
          ASSERT_EQ(out[static_cast<std::size_t>(r) * stride + i], 0xFF000000) << "written beyond the part";
      }
    }
  }
}

// A window resized from smaller than the picture to twice its size, scaled in bands: every
// requested row comes once, in order, in bands of at most band_pixels, the last one shorter.
TEST(ScaledPicture, ResizedAndInBandsEveryRowComesOnceAtItsScale) {
  auto s = std::make_unique<graphics::surface>();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s->pixels[y][x] = static_cast<std::uint8_t>((x * 5 + y * 11) % 16);
  graphics::scaled_picture scaled(320, 240);
  scaled.resize(width * 2, height * 2);
  const int x0 = 3, count = width * 2 - 3, first = 5, rows = height * 2 - 10;
  int next = first, bands = 0;
  scaled.in_bands(*s, x0, count, first, rows, [&](int row, int n, const std::uint32_t* band) {
    ASSERT_EQ(row, next);
    ASSERT_GE(n, 1);
    ASSERT_LE(n * count, graphics::scaled_picture::band_pixels);
    for (int r = 0; r < n; ++r)
      for (int i = 0; i < count; ++i) {
        const int y = (row + r) / 2, x = (x0 + i) / 2;
        ASSERT_EQ(band[r * count + i], rgb((x * 5 + y * 11) % 16)) << "row " << row + r;
      }
    next = row + n;
    ++bands;
  });
  EXPECT_EQ(next, first + rows);
  EXPECT_GT(bands, 1);
}

// Shown sizes of the picture in windows smaller than it: half, the 500 x 300 and 500 x 400
// windows, one a pixel short of the whole, and a tiny one.
const int shrunk[][2] = {{320, 240}, {400, 300}, {500, 375}, {639, 479}, {213, 159}, {64, 48}};

// The shown pixels along an axis that cover pixel i of the picture, shown at `shown` pixels
// for `picture`: first and last.
std::pair<int, int> covering(int i, int shown, int picture) {
  return {i * shown / picture, ((i + 1) * shown - 1) / picture};
}

TEST(ScaledPicture, ScaledDownEveryLineOnePixelWideStillShows) {
  auto s = std::make_unique<graphics::surface>();
  for (const auto& size : shrunk) {
    const int w = size[0], h = size[1];
    const graphics::scaled_picture scaled(w, h);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // A white row at y: in every column, one of the shown rows that cover it is not black.
    for (int y = 0; y < height; ++y) {
      graphics::fill(*s, 0);
      for (int x = 0; x < width; ++x) s->pixels[y][x] = 15;
      const auto [first, last] = covering(y, h, height);
      scaled.part(*s, 0, w, first, last - first + 1, out.data());
      for (int x = 0; x < w; ++x) {
        bool shows = false;
        for (int r = 0; r <= last - first; ++r) shows |= out[static_cast<std::size_t>(r * w + x)] != 0;
        ASSERT_TRUE(shows) << w << "x" << h << ": row " << y << " at column " << x;
      }
    }
    // A white column at x: in every row, one of the shown columns that cover it is not black.
    for (int x = 0; x < width; ++x) {
      graphics::fill(*s, 0);
      for (int y = 0; y < height; ++y) s->pixels[y][x] = 15;
      const auto [first, last] = covering(x, w, width);
      const int n = last - first + 1;
      scaled.part(*s, first, n, 0, h, out.data());
      for (int y = 0; y < h; ++y) {
        bool shows = false;
        for (int c = 0; c < n; ++c) shows |= out[static_cast<std::size_t>(y * n + c)] != 0;
        ASSERT_TRUE(shows) << w << "x" << h << ": column " << x << " in row " << y;
      }
    }
  }
}

TEST(ScaledPicture, ScaledDownColoursAreAveragedOverWhatEachShownPixelCovers) {
  auto s = std::make_unique<graphics::surface>();
  for (const auto& size : shrunk) {
    const graphics::scaled_picture scaled(size[0], size[1]);
    graphics::fill(*s, 9);  // one colour stays that colour exactly
    for (int row = 0; row < size[1]; row += 11)
      for (std::uint32_t p : row_of(scaled, *s, row)) ASSERT_EQ(p, rgb(9)) << size[0];
  }
  // A checkerboard of white and black at half size: each shown pixel covers two of each, so
  // it is grey 127.5, rounded up.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s->pixels[y][x] = (x + y) % 2 ? 15 : 0;
  const graphics::scaled_picture half(320, 240);
  for (int row = 0; row < 240; ++row)
    for (std::uint32_t p : row_of(half, *s, row)) ASSERT_EQ(p, 0x808080u);
}

}  // namespace
