#include "compose.h"

#include <algorithm>

#include "graphics/picture/palette.h"

namespace graphics {
namespace {

// Round the picture, as 0xRRGGBB.
constexpr std::uint32_t black = palette[0] & 0xFFFFFF;

bool is_empty(box b) { return b.w <= 0 || b.h <= 0; }

box overlap(box a, box b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// Along one axis, where `shown` pixels show all `picture` pixels of the picture: the shown
// pixels [from, to) that show any of the picture's [first, first + count). A shown pixel k
// shows the picture's [k * picture / shown, (k + 1) * picture / shown).
struct span {
  int from, to;
};
span shown_span(int first, int count, int picture, int shown) {
  const long long from = static_cast<long long>(first) * shown / picture;
  const long long to = (static_cast<long long>(first + count) * shown + picture - 1) / picture;
  return {static_cast<int>(from), static_cast<int>(to)};
}

}  // namespace

composer::composed composer::compose(const surface& picture, box damaged, int w, int h, box visible,
                                     pixel_rows& into) {
  composed done;
  const box at = place_picture(w, h);
  done.picture = at;
  const box changed = overlap(damaged, whole_picture);
  if (changed.x == 0 && changed.y == 0 && changed.w == width && changed.h == height) {
    const box around[] = {
        {0, 0, w, at.y},
        {0, at.y + at.h, w, h - at.y - at.h},
        {0, at.y, at.x, at.h},
        {at.x + at.w, at.y, w - at.x - at.w, at.h},
    };
    into.fill(around, black);
  }
  if (is_empty(at) || is_empty(changed)) return done;
  const span across = shown_span(changed.x, changed.w, width, at.w);
  const span down = shown_span(changed.y, changed.h, height, at.h);
  done.damaged = {at.x + across.from, at.y + down.from, across.to - across.from, down.to - down.from};
  done.drawn = overlap(done.damaged, visible);
  if (is_empty(done.drawn)) return done;
  scaled_.resize(at.w, at.h);
  const box& part = done.drawn;
  scaled_.in_bands(picture, part.x - at.x, part.w, part.y - at.y, part.h, [&](int row, int rows, std::uint32_t* band) {
    into.put({part.x, at.y + row, part.w, rows}, band);
  });
  return done;
}

}  // namespace graphics
