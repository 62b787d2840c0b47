// What changed of the picture since it was last shown, tile by tile. The drawing operations say
// roughly where they drew (the box of a line, the whole picture for a clear); what is shown anew
// is only what differs from the picture as it was last shown, in tiles of 16 x 16 pixels, as
// boxes of neighbouring changed tiles: a clear that leaves most of the picture black, or a
// layer of thin lines across it, shows only the tiles it changed, not the box round them.
#pragma once

#include <array>
#include <vector>

#include "graphics/picture/surface.h"

namespace graphics {

class picture_changes {
 public:
  static constexpr int tile = 16;

  picture_changes() = default;
  picture_changes(const picture_changes&) = delete;
  picture_changes& operator=(const picture_changes&) = delete;

  /// The picture may have changed in `part` (a box of it).
  void may_have_changed(box part) { bound_ = covering(bound_, overlap(part, whole_picture)); }

  /// The parts of `now` that differ from the picture as it was last taken, within what may
  /// have changed since: boxes of whole tiles, none overlapping another, in rows from the top;
  /// the whole picture the first time. `now` becomes the picture last taken.
  std::vector<box> take(const surface& now);

  /// The whole picture is shown anew: `now` becomes the picture last taken.
  void take_whole(const surface& now);

 private:
  bool taken_ = false;
  box bound_;
  surface shown_{};  // the picture last taken
};

}  // namespace graphics
