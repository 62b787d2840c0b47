// What a key wait needs of the Wayland connection that SDL does not give: a descriptor to
// wait on while idle, and whether the compositor is still there.
#pragma once

struct SDL_Window;
struct wl_display;

namespace graphics::wayland {

/// The message for a compositor that went away.
inline constexpr const char* lost_wayland = "lost the connection to the display (the Wayland compositor went away)";

/// The Wayland connection behind an SDL window, or nullptr when the window is not on Wayland.
wl_display* connection(SDL_Window* window);

/// Sends the requests still buffered (the compositor may be waiting for one, such as the
/// answer to a ping), then returns the connection's descriptor, which becomes readable when
/// the compositor has news for the window. The caller has dispatched everything read so far.
int descriptor_to_watch(wl_display* display);

/// True once the connection has failed: the compositor went away or ended it.
bool connection_lost(wl_display* display);

}  // namespace graphics::wayland
