// The picture shown in an X11 window: composed (compose.h) only where it changed, and sent only
// where the window lies on its screen; the black round it is filled by the server. The pixels
// go through memory shared with the server where it runs on this machine and takes it
// (shared_image.h), and otherwise in core PutImage requests, a band of rows at a time, as a
// server reached over ssh needs them; a server that refuses the shared memory later has the
// picture sent again the other way.
//
// A present never waits for the server. The requests of a present go out only as far as the
// connection takes them at once; the rest, and the pixels of a present that comes while the
// server has not yet read the shared memory, are kept (behind) and sent later, the newest
// picture only. The window's size and place are asked for only when it is shown anew.
#pragma once

#include <memory>
#include <span>

#include "graphics/picture/surface.h"
#include "handles.h"

namespace graphics::x11 {

/// True when the pixels of the window's visual can be written: true colour of 15 bits or more.
bool can_present(Display* display, Window window);

/// How the pixels reach the X server.
enum class carrier {
  shared_memory,  ///< read by the server from memory shared with it
  requests,       ///< sent in core PutImage requests
};

/// What presents the picture in one window, with the graphics context, the visual's layout and
/// the window's geometry that it keeps between presents.
class presenter {
 public:
  presenter(Display* display, Window window);
  presenter(const presenter&) = delete;
  presenter& operator=(const presenter&) = delete;
  /// Frees what the presenting holds: before the connection is closed.
  ~presenter();

  /// Shows the parts `changed` of `picture` (boxes of it), and whatever earlier presents left
  /// unsent, at the size place_picture gives for the window's size; the first time the whole
  /// picture, with the window's geometry asked for. Nothing when the window is gone.
  void present(const surface& picture, std::span<const box> changed);

  /// The window was shown anew (exposed, resized, moved): its size and place are asked for
  /// again (round trips), and the whole picture is presented.
  void repaint(const surface& picture);

  /// True while part of the picture is still to be sent, or sent again after a refusal: present
  /// again, with nothing changed, when the connection has news or a few milliseconds later.
  bool behind() const;

  /// True when the last present left part of the picture unsent because it lay off the screen:
  /// it must be sent again when the window moves.
  bool clipped() const;

  /// How the pixels reach the server now.
  carrier carried_by() const;

  /// The shared memory's segment on the server, 0 when there is none.
  unsigned long shared_segment() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace graphics::x11
