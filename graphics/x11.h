// What the window needs from X11 itself, beyond SDL: the handling of X errors, which Xlib would
// otherwise report with a dump and exit(1) (a connection that breaks ends the program with a
// message, a window destroyed from outside is known as such, any other error is kept to be
// told); the connection's descriptor, so that a key wait can sleep on it; why SDL could not
// open the display; and the screen that DISPLAY names.
#pragma once

#include <string>

#include "window.h"

struct SDL_Window;
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace graphics::x11 {

/// The messages for a connection that broke: the X server went away (it was stopped, or the
/// network between it and the program), or it is still there and closed the connection (as
/// it does for xkill).
inline constexpr const char* lost_x_server = "lost the connection to the display (the X server went away)";
inline constexpr const char* closed_connection =
    "lost the connection to the display (the connection was closed)";

/// The one place where the handlers of X errors are installed, for every connection of the
/// process: called before SDL opens the display, and again by open_display once it has, over
/// the safety net that SDL puts in place then.
///
/// A connection that breaks ends the program through `end`, with one of the messages above:
/// Xlib cannot go on after it. A protocol error is only recorded: one that says the window is
/// gone (it was destroyed from outside) marks it destroyed (window_destroyed); one that comes
/// while SDL has a handler of its own in place (around a request it expects may fail, and
/// recovers from) is SDL's and is left alone; any other is kept for error() to tell.
void handle_errors(ending end);

/// For a window on X11: remembers the window, so that errors about it are known for what they
/// are, and returns the connection's descriptor; -1 when the window is not on X11.
int watch_connection(SDL_Window* window);

/// The connection and the window being watched; nullptr and 0 before watch_connection.
Display* display();
Window window();

/// True once the X server has said that the window no longer exists. Asks the server first
/// when `ask` is true (one round trip): a window destroyed while nothing was drawn in it is
/// only known that way.
bool window_destroyed(bool ask = false);

/// The first protocol error that was not the window's or SDL's, as one line ("the display
/// reported an error: BadAlloc (insufficient resources for operation) (request 72.0, resource
/// 0x...)"); "" while there was none.
const std::string& error();

/// How long the X server that DISPLAY names has to answer a new connection, and what is said
/// when it does not (the detail after "cannot open the X display "NAME": ").
inline constexpr int answer_ms = 3000;
inline constexpr const char* no_answer = "no answer within 3 seconds: is an X server running there?";

/// Whether the X server that DISPLAY names answers a connection within answer_ms: a stopped
/// server, or something at its port that takes the connection and says nothing, would have
/// Xlib wait for ever, and SDL with it. False only when nothing answered in time; a display
/// that cannot be opened at all is for SDL to fail on. The attempt that did not end is left
/// to itself, and closes its connection if an answer comes later.
bool answers();

/// Why SDL could not open the X display.
enum class unopened {
  no_server,    ///< no X server takes connections there
  descriptors,  ///< the process has too few file descriptors left for a connection
  other,        ///< a connection of this module's own is taken there: SDL failed for another reason
};
unopened why_not_opened();

/// The screen named in an X display name ("host:0.1" names screen 1; ":0" screen 0).
int named_screen(const char* display_name);

}  // namespace graphics::x11
