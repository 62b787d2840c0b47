// What a display system offers the window: window.cpp chooses one display system once, and
// hands each operation of window.h to its backend. A backend owns its state, its connection
// and its handles, and gives none of them out. One folder of window/ holds each display
// system: x11/ (a window of SDL's, the picture sent with Xlib), wayland/ (the program's own
// client), sdl/ (any other of SDL's video drivers, through the window's framebuffer) and
// terminal/ (no window: the terminal the program runs in, lent by the console).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "graphics/picture/surface.h"
#include "support/key_news.h"
#include "support/result.h"

namespace graphics {

/// Ends the program at once with a message, for a connection that breaks inside a library
/// that cannot go on. Must not return.
using ending = void (*)(const char* message);

/// How a message shows a value from outside (an environment variable's): escaped and cut as
/// the program shows outside input, in the text the message is written in. The window knows
/// nothing of where its messages go; its caller does.
using showing = std::string (*)(std::string_view value);

/// What every message about a display that is not there ends with: the ways out.
inline constexpr const char* way_out =
    "(plomet --terminal draws in the terminal; xvfb-run gives a virtual X server; "
    "SDL_VIDEODRIVER=dummy runs without a display)";

/// The window on one display system, made once its display is open (on Wayland, the display
/// is opened with the window). Destroying it closes the window and the display, and frees all
/// it holds.
class backend {
 public:
  backend() = default;
  backend(const backend&) = delete;
  backend& operator=(const backend&) = delete;
  virtual ~backend() = default;

  /// Creates the window, hidden, to present `picture`, which must outlive it. The reason of a
  /// failure is the whole message: what could not be had, and what to check.
  virtual support::result<void> open_window(const surface& picture) = 0;

  /// True for a window that shows nothing (keys then come from standard input only).
  virtual bool shows_nothing() const { return false; }

  /// True when key presses come from the window, besides standard input.
  virtual bool has_keys() const { return !shows_nothing(); }

  /// Shows the window, the first time; the picture is presented after it.
  virtual void show() = 0;

  /// The window's title, in UTF-8.
  virtual void set_title(const char* title) = 0;

  /// Presents the parts of the picture that changed since the last present, boxes of it that
  /// do not overlap (whole_picture: all of it); the window keeps showing the rest as it was. A
  /// window shown anew (exposed, resized) is presented whole by the backend itself. Never waits
  /// for the display system: what it cannot take at once is presented later, from take_events.
  virtual void present(std::span<const box> changed) = 0;

  /// Handles the window's pending events, up to the first key press, as window.h's
  /// take_events says: nothing, a key, the window closed, or the display lost.
  virtual support::key_news take_events() = 0;

  /// After take_events said lost: the one-line message that says what happened.
  virtual const char* lost_message() const = 0;

  /// A descriptor that becomes readable when the window has events, or -1 when there is none.
  /// Called just before a wait sleeps on it.
  virtual int descriptor() = 0;

  /// How often the window's events are to be looked at without a descriptor; -1 for never.
  virtual int poll_interval_ms() const { return -1; }
};

}  // namespace graphics
