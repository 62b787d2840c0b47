// A private Wayland compositor for tests with a real window: weston with its X11 back end,
// inside a private Xvfb. Its seat takes the keyboard and pointer of weston's window on that X
// server, so XTest input into that window reaches the focused Wayland client, and what the
// compositor shows can be read from the X screen. (Weston's headless back end has no seat.)
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "x_server.h"

namespace harness {

class weston {
 public:
  /// What else the compositor can be started with.
  struct options {
    int scale = 1;          ///< weston --scale
    bool panel = false;     ///< the desktop shell's panel along the top, in panel_rgb
    bool xwayland = false;  ///< an X server for X programs (Xwayland), named by xwayland_display()
  };
  /// Starts Xvfb and weston with an output of width x height pixels at the screen's top left,
  /// at `scale` (weston --scale: each surface pixel is scale x scale output pixels, and the
  /// output is width / scale x height / scale surface pixels): no panel, a plain background of
  /// background_rgb, no screen blanking. ok() tells whether both came up.
  weston(int width, int height, int scale = 1);
  weston(int width, int height, options o);
  ~weston();
  weston(const weston&) = delete;
  weston& operator=(const weston&) = delete;

  static constexpr std::uint32_t background_rgb = 0x203040;
  static constexpr std::uint32_t panel_rgb = 0xC06000;  // opaque: what it covers does not show

  bool ok() const { return output_ != 0; }
  /// The X server weston shows its output on.
  x_server& x() { return x_; }
  const x_server& x() const { return x_; }
  /// WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client of this compositor.
  std::vector<std::string> client_environment() const;
  /// DISPLAY for an X program under the compositor's Xwayland, which starts as the first one
  /// connects; "" without Xwayland.
  const std::string& xwayland_display() const { return xwayland_; }
  /// The rows at the top of the output that the panel covers, as the screen shows them: those
  /// of the panel's colour down the middle column; 0 without a panel.
  int panel_height();
  /// weston's window on the X server: keys typed into it go to the focused client.
  Window output() const { return output_; }
  /// Ends the compositor at once, as when it crashes.
  void kill_compositor();
  /// Presses the keys of a binding of weston's desktop shell together (the logo key, Shift
  /// and `key`) and lets them go: m maximises the focused window or restores it, f puts it
  /// in fullscreen or takes it out.
  void shell_binding(const char* key);

 private:
  x_server x_;
  pid_t pid_ = -1;
  std::string dir_;     // its XDG_RUNTIME_DIR, with the socket, the configuration and the log
  std::string socket_;  // its WAYLAND_DISPLAY
  std::string xwayland_;
  int width_ = 0;
  Window output_ = 0;
};

}  // namespace harness
