// The console as it appears on a graphics surface: 80 columns x 30 rows of 8 x 16 cells from
// the top left, white on black. A line feed goes to the start of the next row, a carriage
// return to the start of the row, a tab to the next of the tab stops every eight columns; past
// the last row everything scrolls up by one row.
//
// A write costs O(its length) plus, when it scrolled, one move of the surface: within a write
// the rows are a ring of cells, and the surface is brought up to date once, at its end. So
// millions of line feeds cost what their bytes cost, yet after every write each pixel is what
// drawing and scrolling one line at a time would have left.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "box.h"
#include "font.h"
#include "surface.h"

namespace graphics {

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;

class surface_console {
 public:
  /// The console on surface `s`. Without a font the text is followed (the cursor moves, the
  /// picture scrolls) but not drawn.
  surface_console(surface& s, std::optional<font> f);

  /// Writes code page 866 text at the cursor. Returns the least box of the surface that holds
  /// every pixel the write may have changed: the cells written, and the rows that scrolled.
  box write(std::string_view cp866);

 private:
  // One text row as the write in progress has left it: its pixels come from a text row of the
  // surface (or are blank, once it has scrolled in), with the cells written since on top.
  struct row {
    static constexpr int blank = -1;
    int from;                                   // the surface's text row, or blank
    int written = 0;                            // cells set in `cells`
    std::array<std::int16_t, text_columns> cells;  // a byte, or -1 where nothing was written
  };

  void new_line();
  row& shown_row(int r) { return rows_[(top_ + r) % text_rows]; }  // r-th from the top
  box bring_surface_up_to_date();
  void put_glyph(int column, int line, unsigned char c);

  surface& surface_;
  std::optional<font> font_;
  char32_t unicode_[256];  // code page 866 -> Unicode
  int column_ = 0;
  int row_ = 0;
  std::array<row, text_rows> rows_;
  int top_ = 0;           // where the top row is in the ring
  bool scrolled_ = false;  // since the surface was last brought up to date
};

}  // namespace graphics
