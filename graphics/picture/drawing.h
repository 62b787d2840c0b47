// What has been drawn on the surface, operation by operation: the lines and circles since it
// was last cleared, in the order drawn, each with its colour and with the coordinates the
// program gave. A vector picture of the surface is made from it (svg.h).
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace graphics {

struct line_shape {
  int x1, y1, x2, y2;
  std::uint8_t colour;  // a palette index
};

struct circle_shape {
  int x, y, radius;
  std::uint8_t colour;
};

using shape = std::variant<line_shape, circle_shape>;
using drawing = std::vector<shape>;

}  // namespace graphics
