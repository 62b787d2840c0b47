// The console as it appears on a graphics surface: 80 columns x 30 rows of 8 x 16 cells from
// the top left, white on black. A line feed goes to the start of the next row, a carriage
// return to the start of the row; past the last row everything scrolls up by one row.
#pragma once

#include <optional>
#include <string_view>

#include "font.h"
#include "surface.h"

namespace graphics {

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;

class text_screen {
 public:
  /// The console on surface `s`. Without a font the text is followed (the cursor moves) but
  /// not drawn.
  text_screen(surface& s, std::optional<font> f);

  /// Writes code page 866 text at the cursor.
  void write(std::string_view cp866);

 private:
  void put_glyph(unsigned char c);
  void new_line();

  surface& surface_;
  std::optional<font> font_;
  char32_t unicode_[256];  // code page 866 -> Unicode
  int column_ = 0;
  int row_ = 0;
};

}  // namespace graphics
