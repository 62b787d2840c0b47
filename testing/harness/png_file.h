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

}  // namespace harness
