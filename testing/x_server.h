// A private X server (Xvfb) for tests with a real window, and what a window system or a person
// does to a window: find it, look at it, press keys in it, close it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace harness {

class x_server {
 public:
  /// Starts Xvfb on a free display with one screen of the given size and colour depth. ok()
  /// tells whether it came up.
  x_server(int width, int height, int depth = 24);
  ~x_server();
  x_server(const x_server&) = delete;
  x_server& operator=(const x_server&) = delete;

  bool ok() const { return display_ != nullptr; }
  /// The DISPLAY value for programs, e.g. ":3".
  const std::string& name() const { return name_; }
  /// Ends the server at once, as when it crashes or is shut down.
  void kill_server();

  /// The window with this title (_NET_WM_NAME, else WM_NAME), or 0.
  Window find(const std::string& title);
  bool is_viewable(Window w);
  /// The window's title (_NET_WM_NAME, else WM_NAME), or "" when it has none.
  std::string title(Window w);
  /// Gives the window the keyboard focus.
  void focus(Window w);
  /// Gives the window the keyboard focus, then presses and releases a key (XTest).
  void press_key(Window w, const char* keysym = "space");
  /// Gives the window the focus, then presses the keys one after another, holding each, and
  /// lets them go in the opposite order (a chord: Shift_L, a).
  void press_chord(Window w, const std::vector<std::string>& keysyms);
  /// Gives the window the focus, then types the keys one after another, gap_ms apart, as a
  /// fast typist does: each a different key, so none of it looks like auto-repeat.
  void type_keys(Window w, const std::vector<std::string>& keysyms, int gap_ms);
  /// Moves the pointer to (x, y) of the screen (XTest).
  void move_pointer(int x, int y);
  /// Moves the pointer to (x, y) of the screen and clicks its first button (XTest).
  void click(int x, int y);
  /// Asks the window to close, as a window manager does for its close button.
  void close(Window w);
  /// Gives the window a new size, as a person dragging its corner does, and moves it to the
  /// top left of the screen.
  void resize(Window w, int width, int height);
  /// The window's size.
  std::pair<int, int> size(Window w);
  /// Puts another window over this one for a moment and takes it away again, so that the
  /// display system asks for the covered part to be drawn again.
  void cover(Window w);
  /// The colour of one pixel of the window, as 0xRRGGBB.
  std::uint32_t pixel(Window w, int x, int y);
  /// The colours of a rectangle of the window (0 for the root window: the whole screen as it
  /// is shown), row by row as 0xRRGGBB; empty when it cannot be read.
  std::vector<std::uint32_t> pixels(Window w, int x, int y, int width, int height);

 private:
  void start(int width, int height, int depth);
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace harness
