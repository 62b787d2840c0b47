#include "surface_console.h"

#include <algorithm>
#include <cstring>

#include <iconv.h>

namespace graphics {
namespace {

constexpr std::uint8_t foreground = 15;
constexpr std::uint8_t background = 0;
constexpr int cell_height = 16;
constexpr int cell_width = 8;
constexpr int tab_width = 8;

}  // namespace

surface_console::surface_console(surface& s, std::optional<font> f) : surface_(s), font_(std::move(f)) {
  for (int c = 0; c < 256; ++c) unicode_[c] = c < 0x80 ? static_cast<char32_t>(c) : 0;
  iconv_t cd = iconv_open("UTF-32LE", "CP866");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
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
  for (int r = 0; r < text_rows; ++r) {
    rows_[r].from = r;
    rows_[r].cells.fill(-1);
  }
}

box surface_console::write(std::string_view cp866) {
  for (unsigned char c : cp866) {
    if (c == '\n') {
      new_line();
    } else if (c == '\r') {
      column_ = 0;
    } else if (c == '\t') {
      // To the next tab stop, every eight columns; at most to the last column, as a terminal.
      if (column_ < text_columns - 1) column_ = std::min((column_ / tab_width + 1) * tab_width, text_columns - 1);
    } else {
      if (column_ == text_columns) new_line();
      row& r = shown_row(row_);
      if (r.cells[column_] < 0) ++r.written;
      r.cells[column_] = c;
      ++column_;
    }
  }
  return bring_surface_up_to_date();
}

// At the last row the ring turns: the top row leaves, and comes back as a blank bottom row.
void surface_console::new_line() {
  column_ = 0;
  if (++row_ < text_rows) return;
  row_ = text_rows - 1;
  row& gone = shown_row(0);
  gone.from = row::blank;
  if (gone.written > 0) {
    gone.cells.fill(-1);
    gone.written = 0;
  }
  top_ = (top_ + 1) % text_rows;
  scrolled_ = true;
}

box surface_console::bring_surface_up_to_date() {
  auto& p = surface_.pixels;
  constexpr std::size_t row_bytes = cell_height * sizeof p[0];
  box changed;
  for (int r = 0; r < text_rows; ++r) {
    row& t = shown_row(r);
    // Rows only move up, and each source lies below its target, so in this order every
    // source is read before anything is written over it.
    if (scrolled_ && t.from != r) {
      if (t.from == row::blank)
        std::memset(&p[r * cell_height][0], background, row_bytes);
      else
        std::memmove(&p[r * cell_height][0], &p[t.from * cell_height][0], row_bytes);
      changed = covering(changed, {0, r * cell_height, width, cell_height});
    }
    if (t.written > 0) {
      int first = text_columns, last = -1;
      for (int c = 0; c < text_columns; ++c)
        if (t.cells[c] >= 0) {
          put_glyph(c, r, static_cast<unsigned char>(t.cells[c]));
          first = std::min(first, c);
          last = c;
        }
      // Without a font nothing is drawn; the cells are followed all the same.
      if (font_)
        changed = covering(changed, {first * cell_width, r * cell_height, (last - first + 1) * cell_width, cell_height});
      t.cells.fill(-1);
      t.written = 0;
    }
  }
  if (scrolled_) {
    // The ring back in the surface's order.
    std::array<row, text_rows> in_order;
    for (int r = 0; r < text_rows; ++r) in_order[r] = shown_row(r);
    rows_ = in_order;
    for (int r = 0; r < text_rows; ++r) rows_[r].from = r;
    top_ = 0;
    scrolled_ = false;
  }
  return changed;
}

void surface_console::put_glyph(int column, int line, unsigned char c) {
  if (!font_) return;
  const auto* g = font_->glyph(unicode_[c]);
  if (!g) g = font_->glyph(U'?');
  // Each row of a glyph is one byte, its leftmost pixel in the high bit: as eight pixels.
  static const auto pixels_of = [] {
    std::array<std::array<std::uint8_t, cell_width>, 256> t{};
    for (int bits = 0; bits < 256; ++bits)
      for (int b = 0; b < cell_width; ++b) t[bits][b] = bits & (0x80 >> b) ? foreground : background;
    return t;
  }();
  const int x0 = column * cell_width, y0 = line * cell_height;
  for (int r = 0; r < cell_height; ++r)
    std::memcpy(&surface_.pixels[y0 + r][x0], pixels_of[g ? (*g)[r] : 0].data(), cell_width);
}

}  // namespace graphics
