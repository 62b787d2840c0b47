#include "text_screen.h"

#include <string>

#include <gtest/gtest.h>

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

TEST(TextScreen, WritesCellsAndBreaksLines) {
  fill(canvas, 0);
  text_screen t(canvas, block_font());
  t.write("A\nBA\rA\x86");
  EXPECT_TRUE(cell_is(0, 0, 15));
  EXPECT_TRUE(cell_is(1, 0, 0));
  EXPECT_TRUE(cell_is(0, 1, 15)) << "after the carriage return, over the B";
  // The Cyrillic letter replaces the second A: its top row only.
  EXPECT_EQ(canvas.pixels[16][8], 15);
  EXPECT_EQ(canvas.pixels[16][15], 15);
  EXPECT_EQ(canvas.pixels[17][8], 0);
}

TEST(TextScreen, WrapsAtEightyColumnsAndScrollsPastTheLastRow) {
  fill(canvas, 0);
  text_screen t(canvas, block_font());
  t.write(std::string(81, 'A'));
  EXPECT_TRUE(cell_is(79, 0, 15));
  EXPECT_TRUE(cell_is(0, 1, 15));
  EXPECT_TRUE(cell_is(1, 1, 0));
  t.write(std::string(29, '\n'));  // the first row scrolls off the top
  EXPECT_TRUE(cell_is(0, 0, 15)) << "the second row is now the first";
  EXPECT_TRUE(cell_is(79, 0, 0));
  EXPECT_TRUE(cell_is(0, 29, 0)) << "a blank row comes in at the bottom";
}

TEST(TextScreen, WithoutAFontDrawsNothing) {
  fill(canvas, 0);
  text_screen t(canvas, std::nullopt);
  t.write("AAAA\nAAAA");
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas.pixels[y][x], 0);
}

}  // namespace
}  // namespace graphics
