#include "cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace graphics::terminal {
namespace {

// The terminal's colour for each palette index: the palette's order (blue before red) is not
// the terminal's (red before blue).
constexpr int terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int foreground_code(int index) { return terminal_colour[index & 7] + (index < 8 ? 30 : 90); }
int background_code(int index) { return terminal_colour[index & 7] + (index < 8 ? 40 : 100); }

// The quadrant characters, by which parts are in the character's colour: bit 0 the top left,
// 1 the top right, 2 the bottom left, 3 the bottom right.
constexpr const char* quadrant[16] = {" ", "\u2598", "\u259d", "\u2580", "\u2596", "\u258c", "\u259e", "\u259b",
                                      "\u2597", "\u259a", "\u2590", "\u259c", "\u2584", "\u2599", "\u259f", "\u2588"};

// The parts of a cell across and down.
int across(cell_kind kind) { return kind == cell_kind::quadrants ? 2 : 1; }
int down(cell_kind kind) { return kind == cell_kind::whole ? 1 : 2; }

// The picture's pixels [first, end) along one axis that part p of n covers: at least one.
struct range {
  int first, end;
};
range covered(int p, int n, int size) {
  const int first = static_cast<int>(static_cast<long long>(p) * size / n);
  const int end = static_cast<int>(static_cast<long long>(p + 1) * size / n);
  return {std::min(first, size - 1), std::max(end, first + 1)};
}

}  // namespace

cell_grid cells_for(const terminal_size& size) {
  const int columns = std::max(1, size.columns), rows = std::max(1, size.rows - 1);
  // A cell's shape: width / height.
  const double cell = size.width > 0 && size.height > 0 && size.columns > 0 && size.rows > 0
                          ? (static_cast<double>(size.width) / size.columns) / (static_cast<double>(size.height) / size.rows)
                          : 0.5;
  const double shape = static_cast<double>(width) / height;  // the picture's
  cell_grid g;
  // As wide as the rows allow, and no wider than the terminal.
  g.columns = std::clamp(static_cast<int>(std::lround(rows * shape / cell)), 1, columns);
  g.rows = std::clamp(static_cast<int>(std::lround(g.columns * cell / shape)), 1, rows);
  return g;
}

std::string draw_cells(const surface& picture, cell_grid grid, cell_kind kind) {
  // How many pixels of each colour the picture has.
  std::array<long, 16> total{};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++total[picture.pixels[y][x] & 15];

  const int parts_across = grid.columns * across(kind), parts_down = grid.rows * down(kind);
  // The colour of part (u, v): the one that stands out most in the rectangle it covers.
  auto part = [&](int u, int v) {
    const range xs = covered(u, parts_across, width), ys = covered(v, parts_down, height);
    std::array<int, 16> here{};
    for (int y = ys.first; y < ys.end; ++y)
      for (int x = xs.first; x < xs.end; ++x) ++here[picture.pixels[y][x] & 15];
    int best = 0;
    double best_share = 0;
    for (int c = 1; c < 16; ++c) {
      const double share = here[c] > 0 ? static_cast<double>(here[c]) / static_cast<double>(total[c]) : 0;
      if (share > best_share) best = c, best_share = share;
    }
    return best;
  };

  std::string out;
  for (int row = 0; row < grid.rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    int shown_fg = -1, shown_bg = -1;
    for (int column = 0; column < grid.columns; ++column) {
      // The cell's parts: top left, top right, bottom left, bottom right (as there are).
      std::array<int, 4> parts{};
      const int n = across(kind) * down(kind);
      for (int i = 0; i < n; ++i)
        parts[static_cast<std::size_t>(i)] = part(column * across(kind) + i % across(kind), row * down(kind) + i / across(kind));
      // Its two colours: the two most of its parts have (a part of a third colour takes the
      // one of them that is not black); black as the background, else the brighter as the
      // character's: the Linux console has no bright backgrounds.
      std::array<int, 16> count{};
      for (int i = 0; i < n; ++i) ++count[static_cast<std::size_t>(parts[static_cast<std::size_t>(i)])];
      int a = parts[0], b = -1;
      for (int c = 0; c < 16; ++c)
        if (count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(a)]) a = c;
      for (int c = 0; c < 16; ++c)
        if (c != a && count[static_cast<std::size_t>(c)] > 0 && (b < 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(b)]))
          b = c;
      int fg = b < 0 ? a : b, bg = a;
      if (fg == 0 || (bg != 0 && fg < 8 && bg >= 8)) std::swap(fg, bg);
      const int other = a == 0 && b >= 0 ? b : a;
      unsigned bits = 0;
      for (int i = 0; i < n; ++i) {
        int c = parts[static_cast<std::size_t>(i)];
        if (c != fg && c != bg) c = other;
        if (c == fg && fg != bg) bits |= kind == cell_kind::halves ? (i == 0 ? 3u : 12u) : 1u << i;
      }
      const char* glyph = kind == cell_kind::whole || bits == 0 ? " " : quadrant[bits];
      if (bits == 0) fg = shown_fg;  // a space shows no character colour
      if (fg != shown_fg || bg != shown_bg) {
        out += "\x1b[";
        if (fg != shown_fg) out += std::to_string(foreground_code(fg)) + (bg != shown_bg ? ";" : "");
        if (bg != shown_bg) out += std::to_string(background_code(bg));
        out += 'm';
        shown_fg = fg, shown_bg = bg;
      }
      out += glyph;
    }
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace graphics::terminal
