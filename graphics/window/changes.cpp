/*
 * Finds what differs from a kept copy of the picture last taken. Only tiles touched by the noted
 * bound are compared; each changed one is copied over, and neighbours are joined along their row,
 * then with a box above that has the same columns.
 */
#include "changes.h"

#include <cstring>

namespace graphics {

static_assert(width % picture_changes::tile == 0 && height % picture_changes::tile == 0,
              "the tiles cover the picture exactly");

std::vector<box> picture_changes::take(const surface& now) {
  if (!taken_) {
    take_whole(now);
    return {whole_picture};
  }
  const box b = bound_;
  bound_ = {};
  std::vector<box> changed;
  if (is_empty(b)) return changed;
  for (int top = b.y / tile * tile; top < b.y + b.h; top += tile) {
    const std::size_t row_begins = changed.size();
    int run = -1;  // the first tile of the run of changed tiles going on, -1 for none
    auto end_run = [&](int left) {
      if (run < 0) return;
      // With tiles 32 and 48 changed, the run ends at left 64 and gives a box at x 32, 32 wide.
      const box r{run, top, left - run, tile};
      run = -1;
      // The same columns changed in the tile row above: one box for both.
      for (std::size_t i = 0; i < row_begins; ++i)
        if (changed[i].x == r.x && changed[i].w == r.w && changed[i].y + changed[i].h == top) {
          changed[i].h += tile;
          return;
        }
      changed.push_back(r);
    };
    for (int left = b.x / tile * tile; left < b.x + b.w; left += tile) {
      bool differs = false;
      for (int y = top; y < top + tile && !differs; ++y) differs = std::memcmp(&now.pixels[y][left], &shown_.pixels[y][left], tile) != 0;
      if (!differs) {
        end_run(left);
        continue;
      }
      for (int y = top; y < top + tile; ++y) std::memcpy(&shown_.pixels[y][left], &now.pixels[y][left], tile);
      if (run < 0) run = left;
    }
    // Closes a run that reaches the bound's right edge, rounded up to a whole tile: x 20 and w 30
    // end at 50, so the run ends at 64.
    end_run((b.x + b.w + tile - 1) / tile * tile);
  }
  return changed;
}

void picture_changes::take_whole(const surface& now) {
  shown_ = now;
  taken_ = true;
  bound_ = {};
}

}  // namespace graphics
