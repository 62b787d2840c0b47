// What the window needs from X11 itself, beyond SDL: the connection's descriptor, so that a key
// wait can sleep on it, and the handling of a connection that breaks.
#pragma once

struct SDL_Window;

namespace graphics::x11 {

/// For a window on X11: installs the handler for a lost connection (the program ends at once,
/// with a message and status no_graphics, since Xlib cannot go on) and returns the
/// connection's descriptor; -1 when the window is not on X11.
int watch_connection(SDL_Window* window);

}  // namespace graphics::x11
