// The picture at the size it is shown: each pixel a square of s x s at a whole scale s, or,
// scaled down, each shown pixel the average colour of the part of the picture it covers, so
// that a line one pixel wide stays visible (fainter) instead of dropping out as whole rows and
// columns do when every n-th pixel is taken.
#pragma once

#include <cstdint>
#include <vector>

#include "surface.h"

namespace graphics {

class scaled_picture {
 public:
  /// The picture shown w x h: a whole multiple of 640 x 480, or at most 640 x 480 (any shape).
  scaled_picture(int w, int h);

  int w() const { return w_; }
  int h() const { return h_; }

  /// The pixels of the picture at that size in columns [x, x + count) of rows [first, first +
  /// rows), as 0xRRGGBB through the palette, row by row: `count` pixels a row.
  void part(const surface& s, int x, int count, int first, int rows, std::uint32_t* out) const;

 private:
  // One shown pixel's share of the picture along one axis: the picture's pixels from `first`
  // on, with the weights weights[at .. at + count).
  struct span {
    int first, at, count;
  };
  static std::vector<span> spans(int shown, int picture, std::vector<int>& weights);
  void reduced_row(const surface& s, int row, int x, int count, std::uint32_t* out) const;

  int w_, h_;
  int scale_;  // the whole scale, or 0 when scaled down
  std::vector<span> columns_, rows_;
  std::vector<int> column_weights_, row_weights_;
};

}  // namespace graphics
