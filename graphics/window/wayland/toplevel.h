// plomet's window on Wayland, as a client of its own: no GL, the picture in shared-memory
// buffers at the output's scale, the title bar drawn by the compositor where it offers to
// (xdg-decoration) and by libdecor's plugin otherwise, keys through xkbcommon. The display is
// opened with the window.
#pragma once

#include <memory>
#include <string>

#include "graphics/window/backend.h"

namespace graphics::wayland {

/// The window on Wayland, its display not yet open. Where `instead` is not empty, a failure to
/// open the window says it rather than why the Wayland display could not be had (it is why X11,
/// tried first, could not be opened); the display's name from the environment is shown with
/// `shown`.
std::unique_ptr<backend> make_toplevel(std::string instead, showing shown);

}  // namespace graphics::wayland
