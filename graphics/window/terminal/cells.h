// The picture in character cells, for a terminal without pixel graphics: each cell split into
// two by two quadrants (block elements U+2596..U+259F), or into a top and a bottom half (the
// half blocks, which the Linux console's fonts have too), or, where the output is not UTF-8,
// whole (a space on its background). A cell shows two colours, its character's and its
// background, each one of the terminal's 16: palette colour i as the terminal's colour i
// (SGR 30-37 and 90-97 for the character, 40-47 and 100-107 for the background), never a
// blend the terminal would show as another colour.
//
// Each part of a cell covers a rectangle of the picture, and shows the colour there that
// stands out most: of the colours other than black that it holds, the one with the largest
// share of all the pixels of that colour in the picture. A one-pixel line in a rectangle of
// 4 x 10 keeps its colour instead of fading into the black round it, and the point's few
// yellow pixels are not outvoted by the many blue ones of the surface they sit on.
#pragma once

#include <string>

#include "graphics/picture/surface.h"
#include "graphics/window/terminal_port.h"

namespace graphics::terminal {

enum class cell_kind { quadrants, halves, whole };

/// The cells the picture takes: of the picture's shape as the terminal shows cells (of the
/// size in pixels it gives, else twice as high as wide), as large as fits in all its rows but
/// the last, which is left for the cursor. At least one by one.
struct cell_grid {
  int columns = 1, rows = 1;
};
cell_grid cells_for(const terminal_size& size);

/// The picture in `grid` cells from the top left corner of the screen: each row of cells from
/// its start (CSI row ; 1 H), the attributes reset after it.
std::string draw_cells(const surface& picture, cell_grid grid, cell_kind kind);

}  // namespace graphics::terminal
