#include "scaling.h"

#include <algorithm>

#include "graphics/picture/palette.h"

namespace graphics {

// Along one axis a shown pixel k covers [k * picture, (k + 1) * picture) and a pixel i of the
// picture [i * shown, (i + 1) * shown), in units of 1 / (shown * picture) of the axis; a weight
// is the length of their overlap, and a shown pixel's weights add up to `picture`.
std::vector<scaled_picture::span> scaled_picture::spans(int shown, int picture, std::vector<int>& weights) {
  std::vector<span> out;
  out.reserve(static_cast<std::size_t>(shown));
  for (long long k = 0; k < shown; ++k) {
    const long long from = k * picture, to = (k + 1) * picture;
    span s{static_cast<int>(from / shown), static_cast<int>(weights.size()), 0};
    for (long long i = s.first; i * shown < to; ++i) {
      const long long lo = std::max(from, i * shown), hi = std::min(to, (i + 1) * shown);
      if (hi > lo) {
        weights.push_back(static_cast<int>(hi - lo));
        ++s.count;
      }
    }
    out.push_back(s);
  }
  return out;
}

scaled_picture::scaled_picture(int w, int h) : w_(w), h_(h), scale_(0) {
  if (w >= width && h >= height) {
    scale_ = w / width;
    return;
  }
  columns_ = spans(w, width, column_weights_);
  rows_ = spans(h, height, row_weights_);
}

void scaled_picture::reduced_row(const surface& s, int row, int x0, int count, std::uint32_t* out) const {
  const span& r = rows_[static_cast<std::size_t>(row)];
  for (int x = x0; x < x0 + count; ++x) {
    const span& c = columns_[static_cast<std::size_t>(x)];
    std::uint32_t red = 0, green = 0, blue = 0;
    for (int j = 0; j < r.count; ++j) {
      const std::uint8_t* line = s.pixels[r.first + j];
      const std::uint32_t wy = static_cast<std::uint32_t>(row_weights_[static_cast<std::size_t>(r.at + j)]);
      for (int i = 0; i < c.count; ++i) {
        const std::uint32_t weight =
            wy * static_cast<std::uint32_t>(column_weights_[static_cast<std::size_t>(c.at + i)]);
        const rgb colour = palette_rgb(line[c.first + i] & 15);
        red += colour.red * weight;
        green += colour.green * weight;
        blue += colour.blue * weight;
      }
    }
    constexpr std::uint32_t whole = width * height;  // the weights of one shown pixel
    auto mean = [](std::uint32_t sum) { return (sum + whole / 2) / whole; };
    *out++ = mean(red) << 16 | mean(green) << 8 | mean(blue);
  }
}

void scaled_picture::part(const surface& s, int x, int count, int first, int rows, std::uint32_t* out) const {
  for (int row = first; row < first + rows; ++row, out += count) {
    if (scale_ == 0) {
      reduced_row(s, row, x, count, out);
      continue;
    }
    const std::uint8_t* line = s.pixels[row / scale_];
    for (int i = 0; i < count; ++i) out[i] = palette[line[(x + i) / scale_] & 15] & 0xFFFFFF;
  }
}

}  // namespace graphics
