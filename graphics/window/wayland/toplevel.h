// plomet's window on Wayland, as a client of its own: no GL, the picture in shared-memory
// buffers at the output's scale, the title bar drawn by the compositor where it offers to
// (xdg-decoration) and by libdecor's plugin otherwise, keys through xkbcommon. The operations
// are those of window.h, which hands them over here when the window is on Wayland.
#pragma once

#include "graphics/picture/surface.h"
#include "graphics/window/window.h"
#include "support/result.h"

namespace graphics::wayland {

/// Connects to the compositor (WAYLAND_DISPLAY) and makes the window, hidden, to present
/// `picture`, which must outlive it. The reason of a failure is the detail that follows
/// "cannot open the Wayland display "NAME": ".
support::result<void> open(const surface& picture);

/// Shows the window, the first time, and presents the picture.
void show();
void set_title(const char* title);
void present();
support::key_news take_events();
int descriptor();

/// After take_events said lost: the one-line message that says what happened.
const char* lost_message();

void close();

}  // namespace graphics::wayland
