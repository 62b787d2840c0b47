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

/// A rectangle of a screen.
struct area {
  int x = 0, y = 0, width = 0, height = 0;
};

class x_server {
 public:
  /// Starts Xvfb on a free display with one screen of the given size and colour depth. ok()
  /// tells whether it came up.
  x_server(int width, int height, int depth = 24);

  /// What else a server can be started with.
  struct options {
    int screens = 1;      ///< screens 0, 1, ... all of the same size and depth
    bool cookie = false;  ///< only clients that show a cookie get in (see authority)
    /// A screen whose size can be changed (set_screen_size) among the usual sizes up to
    /// 1600 x 1200, as a monitor's can: Xephyr's, shown in an Xvfb of its own. One screen.
    bool resizable = false;
    bool shared_memory = true;  ///< the MIT-SHM extension: false for a server without it
  };
  x_server(int width, int height, int depth, options o);
  ~x_server();
  x_server(const x_server&) = delete;
  x_server& operator=(const x_server&) = delete;

  bool ok() const { return display_ != nullptr; }
  /// The DISPLAY value for programs, e.g. ":3".
  const std::string& name() const { return name_; }
  /// Ends the server at once, as when it crashes (SIGKILL): its clients lose their connections,
  /// and a client that tries again finds no server. Its socket is removed, as the crash would
  /// not.
  void kill_server();
  /// Stops the server (SIGSTOP): it still takes connections and answers nothing, until
  /// resume_server. Nothing else of this object may be called meanwhile but kill_server.
  void stop_server();
  void resume_server();

  /// The file with the cookie, for XAUTHORITY; "" for a server that asks for none.
  const std::string& authority() const { return authority_; }

  /// The server's process, -1 when it is not running.
  pid_t pid() const { return pid_; }

  /// True while the server has memory of a client's attached (MIT-SHM's segments, which it
  /// maps as it is given them).
  bool maps_shared_memory() const;

  /// The window with this title (_NET_WM_NAME, else WM_NAME) on the screen, or 0.
  Window find(const std::string& title, int screen = 0);
  bool is_viewable(Window w);
  /// The window's title (_NET_WM_NAME, else WM_NAME), or "" when it has none.
  std::string title(Window w);
  /// Gives the window the keyboard focus.
  void focus(Window w);
  /// Gives the window the keyboard focus, then presses and releases a key (XTest). A keysym
  /// that no key gives is put on a spare key first; false when there is none.
  bool press_key(Window w, const char* keysym = "space");
  /// Puts `keysym` on the key that gives `from`, in the server's keyboard map and in the names
  /// that a client which makes its own map from them (weston) reads (_XKB_RULES_NAMES), where
  /// the xkeyboard-config `option` does the same: ISO_Level5_Shift on Alt_R with
  /// lv5:ralt_switch. False when there is no such key, or no names.
  bool move_keysym(const char* from, const char* keysym, const char* option);
  /// Gives the window the focus, presses the key and holds it down for `ms` milliseconds (the
  /// server repeats it meanwhile, when longer than its delay), then lets it go. False when no
  /// key can give the keysym.
  bool hold_key(Window w, const char* keysym, int ms);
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
  /// Holds the keys down (a modifier: Super_L), presses pointer button `button` at (x0, y0) of
  /// the screen, moves the pointer to (x1, y1) in steps and lets all go, as a person dragging
  /// with a modifier held does.
  void drag(const std::vector<std::string>& held, int button, int x0, int y0, int x1, int y1);
  /// Asks the window to close, as a window manager does for its close button.
  void close(Window w);
  /// Gives the window a new size, as a person dragging its corner does, and moves it to (x, y)
  /// of the screen, the top left unless said otherwise.
  void resize(Window w, int width, int height, int x = 0, int y = 0);
  /// Where the window is on its screen, inside any frame.
  area on_screen(Window w);
  /// The frame a window manager put round the window (_NET_FRAME_EXTENTS: left, right, top,
  /// bottom); all 0 without one.
  std::vector<long> frame_extents(Window w);
  /// The whole of screen 0, at its size now.
  area screen_area();
  /// Gives screen 0 a new size, as `xrandr -s WxH` does; for a resizable server. False when
  /// the server refused it.
  bool set_screen_size(int width, int height);
  /// The window's frame as it is on the screen: the outermost window round it below the root
  /// window (a window manager's frame window, border included), or the window itself.
  area frame(Window w);
  /// The part of screen 0 that the panels leave free (_NET_WORKAREA), or the whole screen.
  area work_area();
  /// True when a window manager says it runs (_NET_SUPPORTING_WM_CHECK).
  bool has_window_manager();
  /// Makes and shows a window of its own at the top left of screen 0 (as a terminal's), and
  /// returns it.
  Window make_window(int width, int height);
  /// The window that has the keyboard focus (0 for none, 1 for the one under the pointer).
  Window focused();
  /// Closes the connection of the client that made the window, as xkill does.
  void kill_client(Window w);
  /// Puts another window over this one for a moment and takes it away again, so that the
  /// display system asks for the covered part to be drawn again.
  void cover(Window w);
  /// The colour of one pixel of the window, as 0xRRGGBB (0xFFFFFFFF when it cannot be read).
  std::uint32_t pixel(Window w, int x, int y);
  /// The colours of a rectangle of the window (0 for the root window: the whole screen as it
  /// is shown), row by row as 0xRRGGBB; empty when it cannot be read. Each channel of the
  /// window's visual is widened to 8 bits by repeating its bits (5 bits abcde as abcdeabc).
  std::vector<std::uint32_t> pixels(Window w, int x, int y, int width, int height);
  /// The colour 0xRRGGBB as the window's visual carries it and pixels() reads it back: each
  /// channel cut to the visual's bits (all of it at 24 bits).
  std::uint32_t carried(Window w, std::uint32_t rgb);

 private:
  void start(int width, int height, int depth, options o);
  pid_t pid_ = -1;
  pid_t host_pid_ = -1;  // the Xvfb that a resizable server shows its screen in
  std::string host_name_;  // and its display
  bool stopped_ = false;
  std::string name_;
  std::string authority_;
  Display* display_ = nullptr;
};

/// A port on the loopback where an X server would take connections for a display, and
/// something that takes them there and never says anything: name() is its DISPLAY, as
/// "127.0.0.1:N". ok() tells whether a free display number was found.
class silent_display {
 public:
  silent_display();
  ~silent_display();
  silent_display(const silent_display&) = delete;
  silent_display& operator=(const silent_display&) = delete;

  bool ok() const { return socket_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  int socket_ = -1;
  std::string name_;
};

}  // namespace harness
