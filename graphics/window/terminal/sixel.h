// A picture of palette indices as sixel graphics: the DEC format that terminals of the VT340's
// line draw, six rows of pixels at a time, each colour of a band of six rows as one run of
// characters whose six bits are its pixels, with runs of one character counted ("!40~").
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/picture/palette.h"

namespace graphics::terminal {

/// A picture of w x h palette indices, row by row, and the colours they index.
struct indexed_picture {
  int w = 0, h = 0;
  std::span<const std::uint8_t> pixels;  ///< w * h indices
  std::span<const rgb> colours;          ///< what each index means; at most 256
};

/// The picture as one sixel image at the cursor, every pixel painted (the terminal's
/// background shows through nowhere), its colours as the colour registers of the same
/// numbers. Sixel gives a colour in whole percent of each channel, so a colour comes back as
/// the nearest such: 0xAA as 67 %, which a decoder reads as 171.
std::string encode_sixel(const indexed_picture& picture);

}  // namespace graphics::terminal
