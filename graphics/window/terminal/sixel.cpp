#include "sixel.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace graphics::terminal {
namespace {

// One channel, 0..255, in whole percent.
int percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// Appends `count` sixel characters `c`: counted where that is shorter ("!12~").
void run(std::string& out, char c, int count) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(count), c);
  }
}

}  // namespace

std::string encode_sixel(const indexed_picture& picture) {
  const int w = picture.w, h = picture.h;
  // P2 = 1: the pixels of a band that no colour sets keep what is under them, which are the
  // rows below the picture's last in its last band (every pixel of the picture is set).
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ";" + std::to_string(h);
  for (std::size_t c = 0; c < picture.colours.size(); ++c) {
    const rgb& colour = picture.colours[c];
    out += "#" + std::to_string(c) + ";2;" + std::to_string(percent(colour.red)) + ";" +
           std::to_string(percent(colour.green)) + ";" + std::to_string(percent(colour.blue));
  }
  for (int top = 0; top < h; top += 6) {
    const int rows = std::min(6, h - top);
    // The colours of this band, and for each the first and last column it has.
    std::array<int, 256> first, last;
    first.fill(w);
    last.fill(-1);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(top + r) * static_cast<std::size_t>(w);
      for (int x = 0; x < w; ++x) {
        const std::uint8_t c = row[x];
        first[c] = std::min(first[c], x);
        last[c] = std::max(last[c], x);
      }
    }
    bool any = false;
    for (std::size_t c = 0; c < picture.colours.size(); ++c) {
      if (last[c] < 0) continue;
      if (any) out += '$';  // back to the band's first column for the next colour
      any = true;
      out += '#';
      out += std::to_string(c);
      // From column 0, so that the run starts where the band does: blank up to the first.
      run(out, '?', first[c]);
      char previous = 0;
      int count = 0;
      for (int x = first[c]; x <= last[c]; ++x) {
        int bits = 0;
        for (int r = 0; r < rows; ++r)
          bits |= (picture.pixels[static_cast<std::size_t>(top + r) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x)] == c)
                  << r;
        const char sixel = static_cast<char>(63 + bits);
        if (sixel == previous) {
          ++count;
        } else {
          run(out, previous, count);
          previous = sixel;
          count = 1;
        }
      }
      run(out, previous, count);
    }
    if (top + 6 < h) out += '-';  // the next band
  }
  out += "\x1b\\";
  return out;
}

}  // namespace graphics::terminal
