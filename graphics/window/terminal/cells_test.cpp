// The picture in character cells: the size the cells take in terminals of each shape, and
// small pictures whose cells must keep every line and point in its own colour.
#include "cells.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/picture/raster.h"
#include "testing/harness/terminal_output.h"

namespace graphics::terminal {
namespace {

struct size_case {
  const char* name;
  terminal_size size;
  cell_grid grid;
};

void PrintTo(const size_case& c, std::ostream* os) { *os << c.name; }

class CellsFor : public testing::TestWithParam<size_case> {};

TEST_P(CellsFor, TakeThePicturesShapeAsLargeAsTheTerminalHoldsAboveItsLastRow) {
  const cell_grid g = cells_for(GetParam().size);
  EXPECT_EQ(g.columns, GetParam().grid.columns);
  EXPECT_EQ(g.rows, GetParam().grid.rows);
}

// Cells twice as high as wide where the terminal does not say: 23 rows hold 4/3 x 23 x 2 = 61
// columns of the picture's shape.
INSTANTIATE_TEST_SUITE_P(
    Terminals, CellsFor,
    testing::Values(size_case{"Plain80x24", {80, 24}, {61, 23}},
                    // 10 x 20 pixel cells: 100 columns are the limit, 38 rows of them.
                    size_case{"WiderThanHigh", {100, 40, 1000, 800}, {100, 38}},
                    // square cells: 23 rows are 31 columns.
                    size_case{"SquareCells", {80, 24, 800, 240}, {31, 23}},
                    size_case{"Wide", {300, 10}, {24, 9}},
                    size_case{"Narrow", {10, 50}, {10, 4}},
                    size_case{"OneCell", {1, 1}, {1, 1}},
                    size_case{"NoSize", {0, 0}, {1, 1}}),
    [](const auto& c) { return std::string(c.param.name); });

std::vector<std::uint8_t> indices(const surface& s) { return {&s.pixels[0][0], &s.pixels[0][0] + width * height}; }

struct picture_case {
  const char* name;
  void (*draw)(surface&);
};

void PrintTo(const picture_case& c, std::ostream* os) { *os << c.name; }

const picture_case pictures[] = {
    {"OneLineOnePixelWide", [](surface& s) { draw_line(s, 100, 0, 100, 479, 1); }},
    {"LinesCrossing", [](surface& s) { draw_line(s, 0, 0, 639, 479, 2), draw_line(s, 0, 479, 639, 0, 4); }},
    // The point's few yellow pixels on the many of the blue surface: still yellow.
    {"APointOnASurface",
     [](surface& s) {
       for (int y = 200; y < 300; y += 3) draw_line(s, 200, y, 400, y, 1);
       draw_circle(s, 300, 250, 2, 14);
     }},
    {"EveryColour",
     [](surface& s) {
       for (int c = 0; c < 16; ++c)
         for (int x = c * 40; x < c * 40 + 40; ++x) draw_line(s, x, 0, x, 479, static_cast<std::uint8_t>(c));
     }},
};

class DrawCells : public testing::TestWithParam<picture_case> {};

TEST_P(DrawCells, ShowEachPartInTheColoursThePictureHasThere) {
  auto picture = std::make_unique<surface>();
  fill(*picture, 0);
  GetParam().draw(*picture);
  const struct {
    cell_kind kind;
    std::set<std::string> glyphs;  // those the kind may use; empty for any
  } kinds[] = {{cell_kind::quadrants, {}},
               {cell_kind::halves, {" ", "\u2580", "\u2584", "\u2588"}},
               {cell_kind::whole, {" "}}};
  for (const auto& k : kinds)
    for (const cell_grid grid : {cell_grid{61, 23}, cell_grid{16, 8}, cell_grid{160, 60}}) {
      const auto cells = harness::cells_of(draw_cells(*picture, grid, k.kind), grid.columns, grid.rows);
      EXPECT_EQ(harness::cells_misshow(cells, indices(*picture), grid.columns, grid.rows), "")
          << static_cast<int>(k.kind) << " " << grid.columns << "x" << grid.rows;
      if (!k.glyphs.empty()) {
        for (const auto& row : cells)
          for (const auto& cell : row) EXPECT_TRUE(k.glyphs.count(cell.glyph)) << cell.glyph;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DrawCells, testing::ValuesIn(pictures),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(DrawCellsColours, AreTheTerminalsSixteenByTheirNumbers) {
  // Sixteen stripes in sixteen cells: each cell's background is its stripe's colour, as the
  // terminal numbers its colours (SGR 40-47, 100-107).
  auto picture = std::make_unique<surface>();
  for (int c = 0; c < 16; ++c)
    for (int x = c * 40; x < c * 40 + 40; ++x) draw_line(*picture, x, 0, x, 479, static_cast<std::uint8_t>(c));
  const auto cells = harness::cells_of(draw_cells(*picture, {16, 1}, cell_kind::quadrants), 16, 1);
  for (int c = 0; c < 16; ++c) {
    const harness::cell& shown = cells[0][static_cast<std::size_t>(c)];
    EXPECT_TRUE(shown.bg == c || (shown.glyph == "\u2588" && shown.fg == c)) << c << ": " << shown.bg << " " << shown.fg;
  }
}

}  // namespace
}  // namespace graphics::terminal
