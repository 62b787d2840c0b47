// One pixel of each layer of plomet's scene for the point (1.3, 2.7), for tests that look at
// the picture from outside (in a window, on a screen): picture coordinates and 0xRRGGBB.
#pragma once

#include <cstdint>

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

}  // namespace harness
