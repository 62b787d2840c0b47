// The window that presents a surface, through SDL on X11 and without a display, through the
// program's own client on Wayland (wayland.h): opened hidden, shown at the first key wait,
// the largest whole multiple of 640 x 480 that fits the screen, resizable, the picture
// letterboxed at a whole scale and repainted whenever the window is exposed or resized.
#pragma once

#include <string>

#include "surface.h"

namespace graphics {

enum class open_failure { none, no_display, display, window };

struct opened {
  open_failure failure;
  std::string reason;  // one line, when it failed
  bool headless;       // SDL's dummy driver, asked for by name: nothing is shown, and keys
                       // come from standard input only
};

/// Opens the display and creates the window, hidden, to present `picture`, which must outlive
/// the window.
opened open_window(const surface& picture);

/// True for a window that shows nothing (see opened::headless).
bool headless();

/// Shows the window, the first time it is called, and presents the picture.
void show();

/// The window's title, in UTF-8.
void set_title(const char* title);

/// Converts the picture through the palette and shows it, whole.
void present();

/// What the window's pending events came to.
enum class window_news { nothing, key, closed, lost };

/// Handles the window's pending events, up to the first key press: a repaint where the window
/// was exposed or resized, a key press (modifiers and auto-repeat do not count), the user
/// closing the window (or the window destroyed from outside), or the Wayland connection lost (a lost X server ends the program from
/// its own handler, see x11.h).
window_news take_events();

/// The message for a display that went away.
inline constexpr const char* lost_x_server = "lost the connection to the display (the X server went away)";

/// After take_events said lost: the one-line message that says what happened (the
/// compositor went away, or ended the connection for an error, and which).
const char* lost_message();

/// A descriptor that becomes readable when the window has events, or -1 when there is none.
/// Called just before a wait sleeps on it.
int window_descriptor();

/// How often the window's events are to be looked at without a descriptor; -1 for never.
int poll_interval_ms();

/// Closes the window and the display; what is left to do at exit.
void close_window();

}  // namespace graphics
