// The picture composed into a display system's own pixels: where place_picture (fit.h) puts it
// in them, at that size (scaling.h), with black round it. The one place that does so for every
// display system; each says only how a box of one colour and a band of pixels are written in
// its rows, or where in them compose may write the pixels itself.
//
// Only the pixels that show a damaged box of the picture (the part of it that changed) are
// drawn, and of those only the ones in a visible box of the target (where the rest would not
// be seen); the black round the picture is drawn with the whole picture, which is what a
// target shown anew (exposed, resized) needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fit.h"
#include "graphics/picture/surface.h"
#include "scaling.h"

namespace graphics {

/// A display system's pixels, as compose writes them; colours are 0xRRGGBB.
class pixel_rows {
 public:
  /// Every pixel of `boxes` becomes `rgb`. A box may be empty.
  virtual void fill(std::span<const box> boxes, std::uint32_t rgb) = 0;
  /// The pixels of `b` become `pixels`: b.w of them a row, row by row. They are compose's own,
  /// and may be used as they are until put returns.
  virtual void put(box b, std::uint32_t* pixels) = 0;
  /// Where compose may write the pixels of `b` itself, as 0xRRGGBB: the first of them, each
  /// row `stride` pixels after the one before; nullptr for a target whose pixels are not such
  /// (compose then hands them to put, a band at a time).
  virtual std::uint32_t* direct(box /*b*/, std::size_t& /*stride*/) { return nullptr; }

 protected:
  ~pixel_rows() = default;
};

/// Pixels in memory as compose writes them, 0xRRGGBB (a Wayland buffer's XRGB8888): each row
/// `stride` pixels after the one before. Compose writes them in place; with `in_place` false it
/// hands them to put a band at a time instead, as a target without such pixels has it.
class rows_in_memory final : public pixel_rows {
 public:
  rows_in_memory(std::uint32_t* pixels, std::size_t stride, bool in_place = true)
      : pixels_(pixels), stride_(stride), in_place_(in_place) {}
  void fill(std::span<const box> boxes, std::uint32_t rgb) override;
  void put(box b, std::uint32_t* pixels) override;
  std::uint32_t* direct(box b, std::size_t& stride) override;

 private:
  std::uint32_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }
  std::uint32_t* pixels_;
  std::size_t stride_;
  bool in_place_;
};

/// The pixels of a target that show the box `part` of the picture, placed at `at` (by
/// place_picture): at a whole scale each of its pixels a square, scaled down every shown pixel
/// that covers any of it.
box shown_box(box part, box at);

/// Where `damaged` (a box of the picture) is the whole picture, fills the black round the
/// picture in a target of w x h pixels (as place_picture places it); nothing otherwise. The
/// first of compose's two steps.
void fill_round_picture(box damaged, int w, int h, pixel_rows& into);

class composer {
 public:
  /// What a compose did, in the target's pixels: where the picture lies, the part of it that
  /// shows the damaged box, and of that the part drawn (what lay in the visible box).
  struct composed {
    box picture, damaged, drawn;
  };

  /// Composes `picture` into a target of w x h pixels, as the header says: the pixels that
  /// show `damaged` (a box of the picture) and lie in `visible` (a box of the target); with
  /// the whole picture damaged, the black round it too.
  composed compose(const surface& picture, box damaged, int w, int h, box visible, pixel_rows& into);

  /// The second of compose's steps: the pixels that show `damaged` and lie in `visible`, and
  /// not the black round the picture; what compose says it did.
  composed draw(const surface& picture, box damaged, int w, int h, box visible, pixel_rows& into);

 private:
  scaled_picture scaled_;  // the picture at the size it was last shown
};

}  // namespace graphics
