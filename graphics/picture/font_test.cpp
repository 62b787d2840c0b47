#include "font.h"

#include <string>

#include <gtest/gtest.h>

namespace graphics {
namespace {

// A PSF1 font of 256 glyphs, glyph g filled with the byte g, whose table maps glyph 65 to 'A'
// and U+0416 and glyph 66 to 'B'.
std::vector<std::uint8_t> small_psf1() {
  std::vector<std::uint8_t> b = {0x36, 0x04, 0x02, 16};
  for (int g = 0; g < 256; ++g) b.insert(b.end(), 16, static_cast<std::uint8_t>(g));
  for (int g = 0; g < 256; ++g) {
    auto code = [&](unsigned c) { b.push_back(c & 0xFF), b.push_back(c >> 8); };
    if (g == 65) code('A'), code(0x0416);
    if (g == 66) code('B');
    code(0xFFFF);
  }
  return b;
}

TEST(Font, ReadsGlyphsAndTheUnicodeTable) {
  auto f = parse_psf(small_psf1());
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->glyph(U'A'));
  EXPECT_EQ((*f->glyph(U'A'))[0], 65);
  EXPECT_EQ(f->glyph(0x0416), f->glyph(U'A'));
  EXPECT_EQ((*f->glyph(U'B'))[15], 66);
  EXPECT_EQ(f->glyph(U'C'), nullptr);
}

TEST(Font, RejectsTruncatedAndCorruptFiles) {
  auto good = small_psf1();
  for (std::size_t n : {0, 1, 3, 4, 100, 4099}) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
    EXPECT_FALSE(parse_psf(cut)) << n;
  }
  auto wrong_height = good;
  wrong_height[3] = 14;
  EXPECT_FALSE(parse_psf(wrong_height));
  auto no_table = good;
  no_table[2] = 0;
  EXPECT_FALSE(parse_psf(no_table));
  // A table cut short still gives the glyphs it names: here it ends in the middle of glyph
  // 65's second code point, after its first ('A').
  std::vector<std::uint8_t> short_table(good.begin(), good.begin() + 4 + 4096 + 2 * 65 + 3);
  auto cut = parse_psf(short_table);
  ASSERT_TRUE(cut);
  ASSERT_TRUE(cut->glyph(U'A'));
  EXPECT_EQ((*cut->glyph(U'A'))[0], 65);
  EXPECT_EQ(cut->glyph(0x0416), nullptr);
  EXPECT_EQ(cut->glyph(U'B'), nullptr);
  EXPECT_EQ(cut->by_code_point.size(), 1u);
  // PSF2 with sizes that do not add up.
  std::vector<std::uint8_t> psf2 = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                                    0xFF, 0xFF, 0xFF, 0x7F, 16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
  EXPECT_FALSE(parse_psf(psf2));
  psf2[16] = 1, psf2[17] = psf2[18] = psf2[19] = 0;  // one glyph, but no bytes for it
  EXPECT_FALSE(parse_psf(psf2));
  psf2[8] = 0xFF, psf2[9] = 0xFF;  // header past the end
  EXPECT_FALSE(parse_psf(psf2));
}

// The text of the window is ASCII and the Russian of code page 866: the programs' own font has
// a glyph for each of those characters.
TEST(Font, TheBuiltInFontDrawsAsciiAndTheRussianAlphabet) {
  const std::optional<font> f = find_console_font();
  ASSERT_TRUE(f);
  std::u32string wanted = U"\u0401\u0451";  // Ё ё
  for (char32_t c = U' '; c <= U'~'; ++c) wanted += c;
  for (char32_t c = U'\u0410'; c <= U'\u044F'; ++c) wanted += c;  // А ... я
  for (const char32_t c : wanted) EXPECT_NE(f->glyph(c), nullptr) << "U+" << std::hex << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace graphics
