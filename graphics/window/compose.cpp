/*
 * Turns a damaged box of the picture into writes on a target's pixels. Compose first fills the
 * black surround, then draw maps the damage to target coordinates, cuts it to the visible box and
 * scales just that part. The scaled pixels go straight into the target's rows when it offers them,
 * otherwise through put in bands.
 */
#include "compose.h"

#include <algorithm>

#include "graphics/picture/palette.h"

namespace graphics {
namespace {

// Round the picture, as 0xRRGGBB.
constexpr std::uint32_t black = palette[0] & 0xFFFFFF;

// Along one axis, where `shown` pixels show all `picture` pixels of the picture: the shown
// pixels [from, to) that show any of the picture's [first, first + count). A shown pixel k
// shows the picture's [k * picture / shown, (k + 1) * picture / shown).
struct span {
  int from, to;
};
span shown_span(int first, int count, int picture, int shown) {
  // Rounds the start down and the end up, so a shown pixel that is only partly covered counts too:
  // picture pixel 3 of 640 shown in 500 gives 1500 / 640 = 2 and 2639 / 640 = 4, so [2, 4).
  const long long from = static_cast<long long>(first) * shown / picture;
  const long long to = (static_cast<long long>(first + count) * shown + picture - 1) / picture;
  return {static_cast<int>(from), static_cast<int>(to)};
}

}  // namespace

void rows_in_memory::fill(std::span<const box> boxes, std::uint32_t rgb) {
  for (const box& b : boxes)
    for (int y = b.y; y < b.y + b.h; ++y) std::fill_n(row(y) + b.x, b.w, rgb);
}

void rows_in_memory::put(box b, std::uint32_t* pixels) {
  for (int y = 0; y < b.h; ++y)
    std::copy_n(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.w), b.w, row(b.y + y) + b.x);
}

std::uint32_t* rows_in_memory::direct(box b, std::size_t& stride) {
  if (!in_place_) return nullptr;
  stride = stride_;
  return row(b.y) + b.x;
}

box shown_box(box part, box at) {
  const box changed = overlap(part, whole_picture);
  // Returning here also keeps an empty box from being rounded out to a pixel.
  if (is_empty(at) || is_empty(changed)) return {};
  const span across = shown_span(changed.x, changed.w, width, at.w);
  const span down = shown_span(changed.y, changed.h, height, at.h);
  return {at.x + across.from, at.y + down.from, across.to - across.from, down.to - down.from};
}

void fill_round_picture(box damaged, int w, int h, pixel_rows& into) {
  if (overlap(damaged, whole_picture) != whole_picture) return;
  const box at = place_picture(w, h);
  // The bands above and below take the full width and the sides only the picture's height, so none
  // overlap; bands of no size are passed on as empty boxes.
  const box around[] = {
      {0, 0, w, at.y},
      {0, at.y + at.h, w, h - at.y - at.h},
      {0, at.y, at.x, at.h},
      {at.x + at.w, at.y, w - at.x - at.w, at.h},
  };
  into.fill(around, black);
}

composer::composed composer::compose(const surface& picture, box damaged, int w, int h, box visible,
                                     pixel_rows& into) {
  fill_round_picture(damaged, w, h, into);
  return draw(picture, damaged, w, h, visible, into);
}

composer::composed composer::draw(const surface& picture, box damaged, int w, int h, box visible, pixel_rows& into) {
  composed done;
  const box at = place_picture(w, h);
  done.picture = at;
  const box changed = overlap(damaged, whole_picture);
  done.damaged = shown_box(changed, at);
  done.drawn = overlap(done.damaged, visible);
  // The picture and damaged boxes are already set, so callers get them even when nothing is drawn.
  if (is_empty(done.drawn)) return done;
  scaled_.resize(at.w, at.h);
  const box& part = done.drawn;
  std::size_t stride = 0;
  if (std::uint32_t* pixels = into.direct(part, stride)) {
    // The scaler counts from the picture's corner, the target from its own, hence the subtraction
    // of at.
    scaled_.part(picture, part.x - at.x, part.w, part.y - at.y, part.h, pixels, stride);
    return done;
  }
  scaled_.in_bands(picture, part.x - at.x, part.w, part.y - at.y, part.h, [&](int row, int rows, std::uint32_t* band) {
    into.put({part.x, at.y + row, part.w, rows}, band);
  });
  return done;
}

}  // namespace graphics
