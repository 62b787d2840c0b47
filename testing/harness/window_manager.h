// A real window manager on a private X server, as a desktop has one: icewm with its taskbar,
// openbox with title bars, or i3, a tiling one, that keeps plomet's window floating with its
// title bar and borders; each with a configuration folder of its own, so that nothing of the
// machine's user settings counts (i3's sockets are made there too).
#pragma once

#include <string>

#include <sys/types.h>

#include "x_server.h"

namespace harness {

class window_manager {
 public:
  enum kind { icewm, openbox, i3 };
  /// Starts the window manager on `x` and waits until it runs (for icewm: until its taskbar
  /// has taken its part of the screen). ok() tells whether it came up.
  window_manager(kind k, x_server& x);
  ~window_manager();
  window_manager(const window_manager&) = delete;
  window_manager& operator=(const window_manager&) = delete;

  bool ok() const { return ready_; }

 private:
  pid_t pid_ = -1;
  std::string home_;
  bool ready_ = false;
};

}  // namespace harness
