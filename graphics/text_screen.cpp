/*
 * Draws text into the surface's pixels cell by cell as each byte is read. The constructor builds
 * the table that put_glyph uses to turn bytes into code points. Cursor and pixels carry over
 * between writes.
 */
#include "text_screen.h"

#include <cstring>

#include <iconv.h>

namespace graphics {
namespace {

constexpr std::uint8_t foreground = 15;
constexpr std::uint8_t background = 0;

}  // namespace

text_screen::text_screen(surface& s, std::optional<font> f) : surface_(s), font_(std::move(f)) {
  for (int c = 0; c < 256; ++c) unicode_[c] = c < 0x80 ? static_cast<char32_t>(c) : 0;
  iconv_t cd = iconv_open("UTF-32LE", "CP866");
  // Without a converter, bytes from 0x80 up keep code point 0.
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int c = 0x80; c < 256; ++c) {
    char in = static_cast<char>(c);
    unsigned char out[4];
    char* ip = &in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = 4;
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == 0)
      unicode_[c] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
  }
  iconv_close(cd);
}

void text_screen::write(std::string_view cp866) {
  for (unsigned char c : cp866) {
    if (c == '\n') {
      new_line();
    } else if (c == '\r') {
      column_ = 0;
    } else {
      // Wrapping waits for the next character: after 80 of them column_ is 80, and a line feed
      // then moves down one row, not two.
      if (column_ == text_columns) new_line();
      put_glyph(c);
      ++column_;
    }
  }
}

void text_screen::new_line() {
  column_ = 0;
  if (++row_ < text_rows) return;
  row_ = text_rows - 1;
  auto& p = surface_.pixels;
  std::memmove(&p[0][0], &p[16][0], sizeof p - 16 * sizeof p[0]);
  std::memset(&p[height - 16][0], background, 16 * sizeof p[0]);
}

void text_screen::put_glyph(unsigned char c) {
  if (!font_) return;
  const auto* g = font_->glyph(unicode_[c]);
  // With neither glyph, g stays null and the cell is cleared to background.
  if (!g) g = font_->glyph(U'?');
  const int x0 = column_ * 8, y0 = row_ * 16;
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b)
      surface_.pixels[y0 + r][x0 + b] = g && ((*g)[r] & (0x80 >> b)) ? foreground : background;
}

}  // namespace graphics
