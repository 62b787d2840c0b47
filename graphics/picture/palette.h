// The 16 colours of the graphics mode, as 0xAARRGGBB, and each as its red, green and blue.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

inline constexpr std::uint32_t palette[16] = {
    0xFF000000,  //  0 black
    0xFF0000AA,  //  1 blue
    0xFF00AA00,  //  2 green
    0xFF00AAAA,  //  3 cyan
    0xFFAA0000,  //  4 red
    0xFFAA00AA,  //  5 magenta
    0xFFAA5500,  //  6 brown
    0xFFAAAAAA,  //  7 light grey
    0xFF555555,  //  8 dark grey
    0xFF5555FF,  //  9 light blue
    0xFF55FF55,  // 10 light green
    0xFF55FFFF,  // 11 light cyan
    0xFFFF5555,  // 12 light red
    0xFFFF55FF,  // 13 light magenta
    0xFFFFFF55,  // 14 yellow
    0xFFFFFFFF,  // 15 white
};

struct rgb {
  std::uint8_t red, green, blue;
};

/// Palette colour `index` (0..15) as its three components.
constexpr rgb palette_rgb(int index) {
  const std::uint32_t c = palette[index];
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

/// The 16 colours as their components, in palette order.
inline constexpr std::array<rgb, 16> palette_colours = [] {
  std::array<rgb, 16> all{};
  for (int i = 0; i < 16; ++i) all[i] = palette_rgb(i);
  return all;
}();

}  // namespace graphics
