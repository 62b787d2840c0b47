// One pixel of each layer of plomet's scene for the point (1.3, 2.7), for tests that look at
// the picture from outside (in a window, on a screen): picture coordinates and 0xRRGGBB; and
// where the picture is on a screen.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct probe {
  int x, y;
  std::uint32_t rgb;
};

inline constexpr probe layer_probes[] = {
    {160, 200, 0xFFFFFF},  // 1: the value axis
    {200, 335, 0x00AA00},  // 2: the domain line y = 0.5
    {220, 310, 0xAA00AA},  // 3: the stalk of node (2, 0)
    {232, 279, 0x0000AA},  // 4: the wireframe's vertex (4, 4)
    {238, 320, 0xAA0000},  // 5: from x = 1.3 on the x axis to the foot
    {175, 291, 0xFFFF55},  // 6: the circle around (173, 401 - 15 * 7.269767)
};

// The picture's outer lines, once the axes are drawn: the tip of the value axis is in its top
// row (column 160), the tip of the x axis in its right column (row 320), and the y axis ends
// in its bottom row at column 32. So the lit pixels of the whole picture, scaled by f and put
// at (x, y), span columns x + 32f .. x + 640f - 1 and rows y .. y + 480f - 1.
struct lit_span {
  int left = -1, top = -1, right = -1, bottom = -1;
};

/// The span of the pixels that are not black in a w x h image (row by row, 0xRRGGBB).
inline lit_span lit_pixels(const std::vector<std::uint32_t>& rgb, int w, int h) {
  lit_span s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (rgb[static_cast<std::size_t>(y * w + x)] == 0) continue;
      if (s.left < 0 || x < s.left) s.left = x;
      if (s.top < 0) s.top = y;
      s.right = std::max(s.right, x);
      s.bottom = y;
    }
  return s;
}

/// "" when the axes of the whole picture show in a window of w x h (row by row, 0xRRGGBB) at
/// the size of a picture that fits it: a whole multiple of 640 x 480, or, scaled down, the
/// largest of its shape; otherwise what differs. The edges may be a pixel out either way.
inline std::string whole_picture_shows(const std::vector<std::uint32_t>& rgb, int w, int h) {
  if (rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return "no pixels";
  double f = std::min(w / 640.0, h / 480.0);
  if (f >= 1) f = static_cast<int>(f);
  const int pw = static_cast<int>(640 * f), ph = static_cast<int>(480 * f);
  const int x = (w - pw) / 2, y = (h - ph) / 2;
  const lit_span want{x + static_cast<int>(32 * f), y, x + pw - 1, y + ph - 1};
  const lit_span got = lit_pixels(rgb, w, h);
  auto near = [](int a, int b) { return a >= b - 1 && a <= b + 1; };
  // The y axis meets the bottom row a pixel right of its end: a scaled pixel's width.
  const bool left = got.left >= want.left - 1 && got.left <= want.left + std::max(1, static_cast<int>(f)) + 1;
  if (left && near(got.top, want.top) && near(got.right, want.right) &&
      near(got.bottom, want.bottom))
    return "";
  auto text = [](const lit_span& s) {
    return "columns " + std::to_string(s.left) + ".." + std::to_string(s.right) + ", rows " +
           std::to_string(s.top) + ".." + std::to_string(s.bottom);
  };
  return "lit " + text(got) + "; the whole picture would light " + text(want);
}

/// The top left of the picture on a screen of w x h pixels (row by row, 0xRRGGBB) that shows
/// each picture pixel as s x s, found by the first layer: the value axis and the x axis
/// white, black beside them; nullopt when it is not there.
inline std::optional<std::pair<int, int>> find_axes(const std::vector<std::uint32_t>& screen, int w, int h, int s) {
  if (screen.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return std::nullopt;
  auto at = [&](int ox, int oy, int px, int py) {
    return screen[static_cast<std::size_t>((oy + py * s) * w + ox + px * s)];
  };
  for (int oy = 0; oy + 480 * s <= h; ++oy)
    for (int ox = 0; ox + 640 * s <= w; ++ox) {
      bool axes = at(ox, oy, 160, 0) == 0xFFFFFF && at(ox, oy, 160, 100) == 0xFFFFFF &&
                  at(ox, oy, 400, 320) == 0xFFFFFF && at(ox, oy, 639, 320) == 0xFFFFFF;
      bool beside = at(ox, oy, 0, 0) == 0 && at(ox, oy, 161, 100) == 0 && at(ox, oy, 639, 0) == 0 &&
                    at(ox, oy, 639, 479) == 0 && at(ox, oy, 400, 321) == 0;
      if (axes && beside) return std::pair{ox, oy};
    }
  return std::nullopt;
}

}  // namespace harness
