#include "surface_console.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "raster.h"
#include "surface.h"

namespace graphics {
namespace {

// A font whose glyph for 'A' is a full block, for 'Ж' (U+0416, 0x86 in code page 866) a block
// of its top row only, and nothing else.
font block_font() {
  font f;
  f.glyphs.resize(2);
  f.glyphs[0].fill(0xFF);
  f.glyphs[1].fill(0);
  f.glyphs[1][0] = 0xFF;
  f.by_code_point = {{U'A', 0}, {0x0416, 1}};
  return f;
}

surface canvas;

bool cell_is(int column, int row, std::uint8_t colour) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      if (canvas.pixels[row * 16 + y][column * 8 + x] != colour) return false;
  return true;
}

TEST(SurfaceConsole, WritesCellsAndBreaksLines) {
  fill(canvas, 0);
  surface_console t(canvas, block_font());
  t.write("A\nBA\rA\x86");
  EXPECT_TRUE(cell_is(0, 0, 15));
  EXPECT_TRUE(cell_is(1, 0, 0));
  EXPECT_TRUE(cell_is(0, 1, 15)) << "after the carriage return, over the B";
  // The Cyrillic letter replaces the second A: its top row only.
  EXPECT_EQ(canvas.pixels[16][8], 15);
  EXPECT_EQ(canvas.pixels[16][15], 15);
  EXPECT_EQ(canvas.pixels[17][8], 0);
}

TEST(SurfaceConsole, ATabGoesToTheNextTabStop) {
  fill(canvas, 0);
  surface_console t(canvas, block_font());
  // Stops every eight columns; from the last stop, to the last column.
  t.write("A\tA\tA\n" + std::string(75, ' ') + "\tA\n\t\tA");
  EXPECT_TRUE(cell_is(0, 0, 15));
  EXPECT_TRUE(cell_is(1, 0, 0)) << "the tab is drawn as nothing";
  EXPECT_TRUE(cell_is(8, 0, 15));
  EXPECT_TRUE(cell_is(16, 0, 15));
  EXPECT_TRUE(cell_is(79, 1, 15));
  EXPECT_TRUE(cell_is(0, 2, 0));
  EXPECT_TRUE(cell_is(16, 2, 15));
}

TEST(SurfaceConsole, WrapsAtEightyColumnsAndScrollsPastTheLastRow) {
  fill(canvas, 0);
  surface_console t(canvas, block_font());
  t.write(std::string(81, 'A'));
  EXPECT_TRUE(cell_is(79, 0, 15));
  EXPECT_TRUE(cell_is(0, 1, 15));
  EXPECT_TRUE(cell_is(1, 1, 0));
  t.write(std::string(29, '\n'));  // the first row scrolls off the top
  EXPECT_TRUE(cell_is(0, 0, 15)) << "the second row is now the first";
  EXPECT_TRUE(cell_is(79, 0, 0));
  EXPECT_TRUE(cell_is(0, 29, 0)) << "a blank row comes in at the bottom";
}

TEST(SurfaceConsole, WithoutAFontDrawsNothing) {
  fill(canvas, 7);  // not the background, which a glyph's cell would be drawn in
  surface_console t(canvas, std::nullopt);
  t.write("AAAA\nAAAA");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ASSERT_EQ(canvas.pixels[y][x], 7);
}

// The console as it was drawn before its rows became a ring: every glyph at once, and every line
// feed at the last row a move of the whole picture. The ring must leave the same pixels after
// every write.
class line_by_line {
 public:
  line_by_line(surface& s, std::optional<font> f) : s_(s), font_(std::move(f)) {}

  void write(std::string_view cp866) {
    for (unsigned char c : cp866) {
      if (c == '\n') {
        new_line();
      } else if (c == '\r') {
        column_ = 0;
      } else {
        if (column_ == text_columns) new_line();
        put_glyph(c);
        ++column_;
      }
    }
  }

 private:
  void new_line() {
    column_ = 0;
    if (++row_ < text_rows) return;
    row_ = text_rows - 1;
    auto& p = s_.pixels;
    std::memmove(&p[0][0], &p[16][0], sizeof p - 16 * sizeof p[0]);
    std::memset(&p[height - 16][0], 0, 16 * sizeof p[0]);
  }

  void put_glyph(unsigned char c) {
    if (!font_) return;
    // The block font knows 'A' and 0x86 only, and has no '?' to stand in for the rest.
    const auto* g = font_->glyph(c == 0x86 ? char32_t{0x0416} : char32_t{c});
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 8; ++b)
        s_.pixels[row_ * 16 + r][column_ * 8 + b] = g && ((*g)[r] & (0x80 >> b)) ? 15 : 0;
  }

  surface& s_;
  std::optional<font> font_;
  int column_ = 0;
  int row_ = 0;
};

// The writes of the tests below: a picture of random lines under the text, so that what scrolls
// is not only text and black, then 400 writes, mostly short, some long enough to scroll the
// screen more than once over; the same on every run.
struct random_writes {
  explicit random_writes(surface& s) {
    fill(s, 0);
    for (int i = 0; i < 60; ++i)
      draw_line(s, random() % width, random() % height, random() % width, random() % height,
                static_cast<std::uint8_t>(1 + random() % 14));
  }
  static constexpr int count = 400;
  std::string text(int w) {
    const char alphabet[] = {'A', 'A', 'B', ' ', '\x86', '\n', '\n', '\r'};
    const std::size_t length = w % 50 == 49 ? 3000 : random() % 120;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % sizeof alphabet];
    return text;
  }
  std::mt19937 random{7};
};

class SurfaceConsoleRing : public testing::TestWithParam<bool> {};

TEST_P(SurfaceConsoleRing, LeavesEveryPixelAsDrawingLineByLineDoes) {
  auto ring = std::make_unique<surface>();
  auto reference = std::make_unique<surface>();
  random_writes writes(*ring);
  *reference = *ring;
  const bool with_font = GetParam();
  surface_console t(*ring, with_font ? std::optional<font>(block_font()) : std::nullopt);
  line_by_line old(*reference, with_font ? std::optional<font>(block_font()) : std::nullopt);
  for (int w = 0; w < random_writes::count; ++w) {
    const std::string text = writes.text(w);
    t.write(text);
    old.write(text);
    ASSERT_EQ(std::memcmp(ring->pixels, reference->pixels, sizeof ring->pixels), 0)
        << "after write " << w << " of " << text.size() << " bytes";
  }
}

// What a window must show anew after a write lies in the box it says.
TEST_P(SurfaceConsoleRing, SaysABoxThatHoldsEveryPixelAWriteChanged) {
  auto ring = std::make_unique<surface>();
  auto before = std::make_unique<surface>();
  random_writes writes(*ring);
  surface_console t(*ring, GetParam() ? std::optional<font>(block_font()) : std::nullopt);
  for (int w = 0; w < random_writes::count; ++w) {
    *before = *ring;
    const box said = t.write(writes.text(w));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (ring->pixels[y][x] != before->pixels[y][x]) {
          ASSERT_TRUE(x >= said.x && x < said.x + said.w && y >= said.y && y < said.y + said.h)
              << "(" << x << ", " << y << ") changed outside the box of write " << w;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, SurfaceConsoleRing, testing::Bool(),
                         [](const auto& c) { return std::string(c.param ? "WithAFont" : "WithoutAFont"); });

}  // namespace
}  // namespace graphics
