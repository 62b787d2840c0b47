// A window manager of the test's own, on a private X server, that does at map time what a real
// one does where that one is too heavy to install for the tests: it puts a new window in a
// frame window of 1 x 1 pixels, maps it, and only a moment later says how large its frame is
// (_NET_FRAME_EXTENTS) and gives the frame window its size, so that a client that looks at
// the frame just after its window is mapped sees a frame smaller than the window. It does not
// answer _NET_REQUEST_FRAME_EXTENTS, and does not list it as supported. A window whose frame
// is then higher than the screen is maximised vertically, and keeps its place and height
// until it is taken out of that state (_NET_WM_STATE). Moves and resizes a client asks for
// are done as the window's north-west gravity says: the frame's top left corner goes where
// the window was asked to go. It runs in a child process of its own, with
// its own connection, and ends with the object.
#pragma once

#include <sys/types.h>

#include "x_server.h"

namespace harness {

class fake_window_manager {
 public:
  /// The frame round every window: a title bar of `title` rows above it, nothing else.
  static constexpr int title = 41;
  /// How long after the window is mapped the frame gets its size and is said.
  static constexpr int late_ms = 10;

  /// Starts it on `x` and waits until it says it runs (_NET_SUPPORTING_WM_CHECK).
  explicit fake_window_manager(x_server& x);
  ~fake_window_manager();
  fake_window_manager(const fake_window_manager&) = delete;
  fake_window_manager& operator=(const fake_window_manager&) = delete;

  bool ok() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace harness
