#include "fit.h"

#include <algorithm>

#include "graphics/picture/surface.h"

namespace graphics {
namespace {

// The largest size of the picture's shape (4:3) within w x h, at least 4 x 3.
box shape_within(int w, int h) {
  const long long across = std::min<long long>(w, static_cast<long long>(h) * width / height);
  const int pw = static_cast<int>(std::max<long long>(across, 4));
  return {0, 0, pw, std::max(pw * height / width, 3)};
}

// The picture's size in w x h: the largest whole multiple of 640 x 480 within it, or where
// not even scale 1 fits, shape_within.
box largest_within(int w, int h) {
  const int s = std::min(w / width, h / height);
  return s >= 1 ? box{0, 0, width * s, height * s} : shape_within(w, h);
}

}  // namespace

window_place place_window(box usable, frame_extents frame) {
  const int room_w = usable.w - frame.left - frame.right;
  const int room_h = usable.h - frame.top - frame.bottom;
  box window = largest_within(room_w, room_h);
  const int framed_w = window.w + frame.left + frame.right;
  const int framed_h = window.h + frame.top + frame.bottom;
  window.x = usable.x + std::max(0, (usable.w - framed_w) / 2) + frame.left;
  window.y = usable.y + std::max(0, (usable.h - framed_h) / 2) + frame.top;
  return {window, room_w >= width && room_h >= height};
}

box place_picture(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  box b = largest_within(w, h);
  b.w = std::min(b.w, w);
  b.h = std::min(b.h, h);
  b.x = (w - b.w) / 2;
  b.y = (h - b.h) / 2;
  return b;
}

}  // namespace graphics
