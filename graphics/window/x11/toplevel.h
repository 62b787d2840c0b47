// plomet's window on X11: a window of SDL's (sdl_window.h), its picture sent with Xlib's
// PutImage (present.h), placed with the window manager's frame round it and its focus given
// back (desktop.h), its errors told apart (connection.h). The X connection and the window's
// handles are this folder's own: they come from SDL and go nowhere else.
#pragma once

#include <memory>

#include "graphics/window/backend.h"
#include "graphics/window/sdl_window.h"

namespace graphics::x11 {

/// The window on X11, once SDL's video has started on its x11 driver; its failures show values
/// of the environment with `shown`.
std::unique_ptr<backend> make_toplevel(sdl_video video, showing shown);

}  // namespace graphics::x11
