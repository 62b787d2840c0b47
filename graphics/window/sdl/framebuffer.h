// plomet's window on another of SDL's video drivers, one that SDL_VIDEODRIVER names: the
// picture composed (compose.h) into the window's framebuffer, which SDL hands to the display
// system. On the dummy and offscreen drivers, which show nothing, nothing is presented.
#pragma once

#include <memory>

#include "graphics/window/backend.h"
#include "graphics/window/sdl_window.h"

namespace graphics::sdl {

/// The window on the driver SDL's video started on; its failures show values of the
/// environment with `shown`.
std::unique_ptr<backend> make_framebuffer_window(sdl_video video, showing shown);

}  // namespace graphics::sdl
