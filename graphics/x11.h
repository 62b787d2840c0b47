// What the window needs from X11 itself, beyond SDL: the connection's descriptor, so that a key
// wait can sleep on it, and the handling of X errors, which Xlib would otherwise report with
// a dump and exit(1).
#pragma once

struct SDL_Window;

namespace graphics::x11 {

/// Installs the handlers of X errors (for every connection of the process), before the display
/// is opened. A protocol error that says the window is gone (it was destroyed from outside)
/// only marks it destroyed; any other one ends the program at once with "NAME: the display
/// reported an error: ..." and status no_graphics. A connection that breaks ends it with a
/// message and status no_graphics too, since Xlib cannot go on.
void handle_errors();

/// For a window on X11: remembers the window, so that errors about it are known for what they
/// are, and returns the connection's descriptor; -1 when the window is not on X11.
int watch_connection(SDL_Window* window);

/// True once the X server has said that the window no longer exists.
bool window_destroyed();

}  // namespace graphics::x11
