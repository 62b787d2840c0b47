// Something at a Wayland socket that is not a working compositor, for tests of how a client
// copes: it accepts and closes at once, accepts and says nothing, sends bytes that are not the
// protocol, or speaks the protocol and ends the connection for an error as soon as the client
// binds wl_compositor. Or a compositor that works just enough to show how a client sizes its
// window on a desktop with a top bar, as GNOME's is (desktop). It runs in a child process of its
// own, in a private folder that serves as XDG_RUNTIME_DIR, and ends with the object.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

class fake_compositor {
 public:
  enum class kind {
    closes,    ///< accepts each connection and closes it at once
    silent,    ///< accepts and never says anything
    text,      ///< sends lines of text, whose first bytes read as the header of a huge message
    malformed, ///< sends one header of a message shorter than any header can be
    refuses,   ///< a libwayland server whose wl_compositor ends the connection with error 7
    /// One output of output_width x output_height, with a top bar: a new toplevel is told to
    /// fit bounds_width x bounds_height (configure_bounds), but only where its binding of
    /// xdg_wm_base is of version 4 (libdecor binds its own at version 2). A window that covers
    /// 80 % of the bounds as it is first shown is maximised, as GNOME's does; its minimum size
    /// is kept as GNOME's compositor keeps it (see fake_desktop.cpp), so that a minimum given
    /// with the first buffer of a window whose geometry reaches above its surface makes the
    /// window taller by that much. It offers no decorations of its own (no xdg-decoration), and
    /// no seat.
    desktop,
  };
  static constexpr int output_width = 1440, output_height = 1010;
  static constexpr int bounds_width = 1440, bounds_height = 978;

  /// The text of the protocol error that `refuses` sends.
  static constexpr const char* refusal = "this compositor makes no surfaces";

  explicit fake_compositor(kind k);
  ~fake_compositor();
  fake_compositor(const fake_compositor&) = delete;
  fake_compositor& operator=(const fake_compositor&) = delete;

  bool ok() const { return pid_ > 0; }
  /// WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client of it.
  std::vector<std::string> client_environment() const;

  /// For `desktop`: what became of each toplevel that clients made, in the order they were
  /// made, one line each: "version V, never shown", or "version V, buffer WxH, window WxH,
  /// floating, minimum WxH" ("maximised" for "floating"), the buffer as last shown, the window
  /// as its geometry says, and the smallest window geometry the desktop would let it have
  /// (0x0: no minimum).
  std::vector<std::string> toplevels() const;

 private:
  pid_t pid_ = -1;
  std::string dir_;
};

}  // namespace harness
