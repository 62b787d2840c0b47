// The picture at the size it is shown: each pixel a square of s x s at a whole scale s, or,
// scaled down, each shown pixel the average colour of the part of the picture it covers, so
// that a line one pixel wide stays visible (fainter) instead of dropping out as whole rows and
// columns do when every n-th pixel is taken.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/picture/surface.h"

namespace graphics {

class scaled_picture {
 public:
  /// At most this many pixels are scaled at a time by in_bands: a window made huge needs no
  /// copy of its size.
  static constexpr int band_pixels = 1 << 18;

  /// The picture shown w x h: a whole multiple of 640 x 480, or at most 640 x 480 (any shape).
  scaled_picture(int w, int h);
  /// Shown 0 x 0, until resized.
  scaled_picture() : scaled_picture(0, 0) {}

  /// The picture shown w x h from now on; nothing to do when that is its size already.
  void resize(int w, int h) {
    if (w != w_ || h != h_) *this = scaled_picture(w, h);
  }

  int w() const { return w_; }
  int h() const { return h_; }

  /// The pixels of the picture at that size in columns [x, x + count) of rows [first, first +
  /// rows), as 0xRRGGBB through the palette, row by row: `count` pixels a row, each row
  /// `stride` pixels after the one before in `out` (`count` when 0).
  void part(const surface& s, int x, int count, int first, int rows, std::uint32_t* out,
            std::size_t stride = 0) const;

  /// The same pixels a band of rows at a time (band_pixels at most, one row at least), each
  /// band handed to take(row, rows, pixels) as it is scaled: its first row, how many, and the
  /// pixels, `count` a row.
  template <class Take>
  void in_bands(const surface& s, int x, int count, int first, int rows, Take take) {
    const int rows_per_band = std::max(1, band_pixels / count);
    band_.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(std::min(rows_per_band, rows)));
    for (int row = first; row < first + rows; row += rows_per_band) {
      const int n = std::min(rows_per_band, first + rows - row);
      part(s, x, count, row, n, band_.data());
      take(row, n, band_.data());
    }
  }

 private:
  // One shown pixel's share of the picture along one axis: the picture's pixels from `first`
  // on, with the weights weights[at .. at + count).
  struct span {
    int first, at, count;
  };
  static std::vector<span> spans(int shown, int picture, std::vector<int>& weights);
  void reduced_row(const surface& s, int row, int x, int count, std::uint32_t* out) const;
  void enlarged_row(const std::uint8_t* line, int x, int count, std::uint32_t* out) const;

  int w_, h_;
  int scale_;  // the whole scale, or 0 when scaled down
  std::vector<span> columns_, rows_;
  std::vector<int> column_weights_, row_weights_;
  std::vector<std::uint32_t> band_;  // in_bands' rows
};

}  // namespace graphics
