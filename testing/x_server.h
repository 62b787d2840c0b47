// A private X server (Xvfb) for tests with a real window, and what a window system or a person
// does to a window: find it, look at it, press keys in it, close it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace harness {

class x_server {
 public:
  /// Starts Xvfb on a free display with one screen of the given size. ok() tells whether it
  /// came up.
  x_server(int width, int height);
  ~x_server();
  x_server(const x_server&) = delete;
  x_server& operator=(const x_server&) = delete;

  bool ok() const { return display_ != nullptr; }
  /// The DISPLAY value for programs, e.g. ":3".
  const std::string& name() const { return name_; }
  /// Ends the server at once, as when it crashes or is shut down.
  void kill_server();

  /// The top-level window with this title, or 0.
  Window find(const std::string& title);
  bool is_viewable(Window w);
  /// The window's title (WM_NAME), or "" when it has none.
  std::string title(Window w);
  /// Gives the window the keyboard focus, then presses and releases a key (XTest).
  void press_key(Window w, const char* keysym = "space");
  /// Gives the window the focus, then types the keys one after another, gap_ms apart, as a
  /// fast typist does: each a different key, so none of it looks like auto-repeat.
  void type_keys(Window w, const std::vector<std::string>& keysyms, int gap_ms);
  /// Asks the window to close, as a window manager does for its close button.
  void close(Window w);
  /// The colour of one pixel of the window, as 0xRRGGBB.
  std::uint32_t pixel(Window w, int x, int y);

 private:
  void start(int width, int height);
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace harness
