// The window that presents a surface: on X11 a window of SDL's, the picture sent with Xlib's
// PutImage (x11/); on Wayland the program's own client (wayland/); on another driver that
// SDL_VIDEODRIVER names, through SDL's window framebuffer, except on the dummy and offscreen
// ones, which show nothing (sdl/); or, with no window, in the terminal the program runs in
// (terminal/, opened by open_terminal). The display system is chosen once, by open_display or
// open_terminal, and every operation below is its backend's (backend.h). A window is opened
// hidden, shown at the first key wait, the largest whole multiple of 640 x 480 that fits the
// usable part of the screen with the window manager's frame round it, resizable, the picture
// letterboxed at a whole scale (or scaled down, whole, in a window smaller than it) and
// repainted whenever the window is exposed or resized.
#pragma once

#include <string>

#include "backend.h"
#include "terminal_port.h"
#include "graphics/picture/surface.h"
#include "support/key_news.h"
#include "support/result.h"

namespace graphics {

/// The display systems to try, named as SDL's video drivers are; "wayland", though, is always
/// the program's own client (wayland/), never SDL's.
struct display_choice {
  std::string drivers;  ///< "x11", "wayland", both ("x11,wayland"), or the one SDL_VIDEODRIVER names
  bool by_name;         ///< SDL_VIDEODRIVER named it
};

/// The driver SDL_VIDEODRIVER names, or else the display systems the environment has (DISPLAY,
/// WAYLAND_DISPLAY; X11 first when both are set). Fails, saying so, when there is none.
support::result<display_choice> find_display();

/// Opens the display through the first of the chosen drivers that works (X11 through SDL;
/// Wayland is opened with its window, by open_window); a connection that breaks later ends the
/// program through `end`. Fails with the reason (the display named, and what to check) when
/// none opens. Values of the environment in the reasons, here and in open_window's, are shown
/// with `shown`.
support::result<void> open_display(const display_choice& choice, ending end, showing shown);

/// Creates the window, hidden, to present `picture`, which must outlive the window. Fails with
/// the reason when the window cannot be made or drawn in, or, on Wayland, when the display
/// cannot be opened.
support::result<void> open_window(const surface& picture);

/// True for a window that shows nothing: SDL's dummy or offscreen driver, asked for by name.
/// Keys come from standard input only.
bool headless();

/// Shows the surface in the terminal that `port` lends instead of a window (terminal/): keys
/// come from standard input only. Fails, saying why, where that is no terminal that can
/// place the cursor; the terminal is asked what it can show here.
support::result<void> open_terminal(terminal_port& port, const surface& picture);

/// True when key presses come from the window, besides standard input.
bool window_has_keys();

/// A part of the picture may have changed (a box of it; what lies beyond the picture is left
/// out): the next show presents what changed there (see changes.h).
void picture_changed(box part);

/// Shows the window, the first time it is called, and presents what changed of the picture
/// since the last time (the whole picture the first time). A window that was destroyed while
/// hidden is not shown: take_events says it was closed.
void show();

/// The window's title, in UTF-8.
void set_title(const char* title);

/// Shows the picture, whole.
void present();

/// Handles the window's pending events, up to the first key press: a repaint where the window
/// was exposed, resized or moved (one for all of them), a key press (modifiers and auto-repeat
/// do not count), the user closing the window (or the window destroyed from outside), or the
/// display lost: the Wayland compositor gone, or an X request that failed (an X server that
/// goes away ends the program from its own handler, see x11/connection.h).
support::key_news take_events();

/// After take_events said lost: the one-line message that says what happened (the request
/// the X server refused; the compositor went away, or ended the connection for an error, and
/// which).
const char* lost_message();

/// A descriptor that becomes readable when the window has events, or -1 when there is none.
/// Called just before a wait sleeps on it.
int window_descriptor();

/// How often the window's events are to be looked at without a descriptor; -1 for never.
int poll_interval_ms();

/// Closes the window and the display; what is left to do at exit. Without a window manager
/// the keyboard focus goes back to where it was before the window was shown.
void close_window();

}  // namespace graphics
