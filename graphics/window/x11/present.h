// The picture shown in an X11 window with the core protocol's PutImage: no shared memory, which
// a connection forwarded over ssh cannot use, and no copy of the window's size, which a window
// made huge would make huge too. The picture is scaled a band of rows at a time and sent only
// where the window lies on its screen; the rest of the window is filled black by the server.
#pragma once

typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace graphics {
struct surface;
}

namespace graphics::x11 {

/// True when the pixels of the window's visual can be written: true colour of 15 bits or more.
bool can_present(Display* display, Window window);

/// Shows `picture` in the window, whole, at the size place_picture gives for the window's
/// size; nothing when the window is gone. Part of the window off its screen is not sent (see
/// clipped).
void present(Display* display, Window window, const surface& picture);

/// True when the last present left part of the picture unsent because it lay off the screen:
/// it must be sent again when the window moves.
bool clipped();

/// Frees what the presenting holds (before the connection is closed).
void end_presenting(Display* display);

}  // namespace graphics::x11
