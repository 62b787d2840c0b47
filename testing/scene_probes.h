// One pixel of each layer of plomet's scene for the point (1.3, 2.7), for tests that look at
// the picture from outside (in a window, on a screen): picture coordinates and 0xRRGGBB; and
// where the picture is on a screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
