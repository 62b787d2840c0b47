// A rectangle of pixels, of the surface or of anything a picture is shown in, and the two ways
// rectangles combine: the part two have in common, and the least one that covers both. The
// part of the surface a drawing changed is such a box, and so is what a window shows anew.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace graphics {

/// A rectangle in pixels: its top left corner and its size. Empty when either side is 0 or
/// less.
struct box {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const box&, const box&) = default;
};

inline bool is_empty(box b) { return b.w <= 0 || b.h <= 0; }

/// The pixels that lie in both; empty when they share none.
inline box overlap(box a, box b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

/// The least box that holds both; an empty one adds nothing.
inline box covering(box a, box b) {
  if (is_empty(a)) return is_empty(b) ? box{} : b;
  if (is_empty(b)) return a;
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {left, top, right - left, bottom - top};
}

/// Adds the boxes `more` to `boxes`, leaving out empty ones: what is still to be shown again,
/// gathered from one change after another. They stay few: past `most`, all of them become the
/// one box that holds them.
inline void gather(std::vector<box>& boxes, std::span<const box> more, std::size_t most = 64) {
  for (const box& b : more)
    if (!is_empty(b)) boxes.push_back(b);
  if (boxes.size() <= most) return;
  box all;
  for (const box& b : boxes) all = covering(all, b);
  boxes.assign(1, all);
}

}  // namespace graphics
