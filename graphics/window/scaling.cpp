#include "scaling.h"

#include <algorithm>
#include <array>
#include <cstring>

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

namespace {

// The palette as 0xRRGGBB.
constexpr auto colours = [] {
  std::array<std::uint32_t, 16> c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = palette[i] & 0xFFFFFF;
  return c;
}();

// Two pixels side by side, the first's colour index in the low four bits of the pair's: one
// look-up and one store for both.
using two_pixels = std::array<std::uint32_t, 2>;
constexpr auto pairs = [] {
  std::array<two_pixels, 256> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {colours[i & 15], colours[i >> 4]};
  return p;
}();

// One pixel twice, as scale 2 shows it.
constexpr auto doubled = [] {
  std::array<two_pixels, 16> d{};
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = {colours[i], colours[i]};
  return d;
}();

void same_size(const std::uint8_t* from, int count, std::uint32_t* out) {
  int i = 0;
  for (; i + 2 <= count; i += 2) std::memcpy(out + i, pairs[(from[i] & 15) | (from[i + 1] & 15) << 4].data(), 8);
  if (i < count) out[i] = colours[from[i] & 15];
}

void twice(const std::uint8_t* line, int x, int count, std::uint32_t* out) {
  const std::uint8_t* from = line + x / 2;
  std::uint32_t* const end = out + count;
  if (x % 2 != 0 && out < end) *out++ = colours[*from++ & 15];
  for (; end - out >= 2; out += 2) std::memcpy(out, doubled[*from++ & 15].data(), 8);
  if (out < end) *out = colours[*from & 15];
}

// Pixels [x, x + count) of a row of the picture `line` enlarged `scale` times: each picture
// pixel `scale` of them, the first and last perhaps fewer where the range cuts them. The scale
// fixed at compile time where it is small, so that the copies of a pixel unroll.
template <int fixed>
void enlarge(const std::uint8_t* line, int x, int count, std::uint32_t* out, int scale) {
  const int s = fixed > 0 ? fixed : scale;
  const std::uint8_t* from = line + x / s;
  std::uint32_t* const end = out + count;
  if (const int into = x % s; into > 0) {
    const std::uint32_t c = colours[*from++ & 15];
    for (int n = std::min(s - into, count); n > 0; --n) *out++ = c;
  }
  for (; end - out >= s; out += s) {
    const std::uint32_t c = colours[*from++ & 15];
    for (int j = 0; j < s; ++j) out[j] = c;
  }
  if (out < end) std::fill(out, end, colours[*from & 15]);
}

}  // namespace

void scaled_picture::enlarged_row(const std::uint8_t* line, int x, int count, std::uint32_t* out) const {
  switch (scale_) {
    case 1: return same_size(line + x, count, out);
    case 2: return twice(line, x, count, out);
    case 3: return enlarge<3>(line, x, count, out, 3);
    case 4: return enlarge<4>(line, x, count, out, 4);
    default: return enlarge<0>(line, x, count, out, scale_);
  }
}

void scaled_picture::part(const surface& s, int x, int count, int first, int rows, std::uint32_t* out,
                          std::size_t stride) const {
  if (stride == 0) stride = static_cast<std::size_t>(count);
  if (scale_ == 0) {
    for (int row = first; row < first + rows; ++row, out += stride) reduced_row(s, row, x, count, out);
    return;
  }
  // The rows that show one row of the picture are the same: each after the first is a copy.
  const std::uint32_t* shown = nullptr;  // the last row made, and the picture's row it shows
  int shown_from = -1;
  for (int row = first; row < first + rows; ++row, out += stride) {
    const int from = row / scale_;
    if (from == shown_from) {
      std::copy_n(shown, count, out);
      continue;
    }
    enlarged_row(s.pixels[from], x, count, out);
    shown = out;
    shown_from = from;
  }
}

}  // namespace graphics
