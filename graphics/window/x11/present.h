// The picture shown in an X11 window with the core protocol's PutImage: no shared memory, which
// a connection forwarded over ssh cannot use, and no copy of the window's size, which a window
// made huge would make huge too. The picture is composed (compose.h) a band of rows at a time
// and sent only where the window lies on its screen; the black round it is filled by the
// server.
#pragma once

#include <memory>

#include "graphics/picture/surface.h"
#include "handles.h"

namespace graphics::x11 {

/// True when the pixels of the window's visual can be written: true colour of 15 bits or more.
bool can_present(Display* display, Window window);

/// What presents the picture in one window, with the graphics context and the visual's layout
/// it keeps between presents.
class presenter {
 public:
  presenter(Display* display, Window window);
  presenter(const presenter&) = delete;
  presenter& operator=(const presenter&) = delete;
  /// Frees what the presenting holds: before the connection is closed.
  ~presenter();

  /// Shows `picture` in the window, whole, at the size place_picture gives for the window's
  /// size; nothing when the window is gone. Part of the window off its screen is not sent (see
  /// clipped).
  void present(const surface& picture);

  /// True when the last present left part of the picture unsent because it lay off the screen:
  /// it must be sent again when the window moves.
  bool clipped() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace graphics::x11
