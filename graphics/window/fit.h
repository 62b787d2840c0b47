// How the 640 x 480 picture fits: the window in the usable area of a screen, and the picture in
// the window. At a whole scale where there is room, so that every pixel of the picture is a
// square of the same size; scaled down, whole, where there is not.
#pragma once

#include "graphics/picture/box.h"

namespace graphics {

/// What a window manager puts round a window (its title bar and borders), in pixels.
struct frame_extents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

/// Where the window goes in `usable` (the part of a screen that panels leave free), with its
/// frame round it.
struct window_place {
  box window;          ///< the window itself, inside its frame
  bool picture_fits;   ///< the picture fits at scale 1: the window's minimum size can be its size
};

/// The largest whole multiple of 640 x 480 whose window, framed, fits `usable`, the frame
/// centred there; where not even scale 1 fits, the largest window of the picture's shape that
/// does (at least 4 x 3). A frame that leaves no room at all is put at the top left of `usable`.
window_place place_window(box usable, frame_extents frame);

/// Where the picture goes in a window of w x h: the largest whole scale that fits, centred;
/// in a window smaller than the picture, the largest rectangle of the picture's shape that fits
/// (the picture scaled down), centred. Empty for an empty window.
box place_picture(int w, int h);

}  // namespace graphics
