// Reading a PNG back the way any program would, with libpng, for tests of what plomet wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct png_file {
  std::string error;  // empty when the file was read
  int width = 0, height = 0, bit_depth = 0, colour_type = -1;
  std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
  std::vector<std::uint8_t> pixels;  // for a palette image of 8-bit depth: the indices, row by row
};

/// Reads the whole file; the pixels as stored, without any conversion.
png_file read_png(const std::string& path);

/// Reads the whole file as a viewer shows it: `pixels` holds 8-bit red, green and blue, three
/// bytes a pixel, whatever the file's own kind (palette, grey, 16-bit, alpha dropped).
png_file read_png_as_rgb(const std::string& path);

/// An RGB picture, row by row from the top left.
struct rgb_picture {
  std::string error;  // empty when there is a picture
  int width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> pixels;

  const std::array<std::uint8_t, 3>& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  /// The pixels as 0xRRGGBB.
  std::vector<std::uint32_t> packed() const {
    std::vector<std::uint32_t> rgb;
    rgb.reserve(pixels.size());
    for (const auto& p : pixels) rgb.push_back(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    return rgb;
  }
};

/// A PNG file as RGB.
rgb_picture read_png_picture(const std::string& path);

}  // namespace harness
