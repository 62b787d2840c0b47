// What the window on X11 needs from the X connection itself, beyond SDL: the handling of X
// errors, which Xlib would otherwise report with a dump and exit(1) (a connection that breaks
// ends the program with a message, a window destroyed from outside is known as such, any other
// error is kept to be told); why SDL could not open the display; and the screen that DISPLAY
// names, for SDL to open.
#pragma once

#include <cstddef>
#include <string>

#include "graphics/window/backend.h"
#include "handles.h"

namespace graphics::x11 {

/// The messages for a connection that broke: the X server went away (it was stopped, or the
/// network between it and the program), or it is still there and closed the connection (as
/// it does for xkill).
inline constexpr const char* lost_x_server = "lost the connection to the display (the X server went away)";
inline constexpr const char* closed_connection =
    "lost the connection to the display (the connection was closed)";

/// The one place where the handlers of X errors are installed, for every connection of the
/// process: called before SDL opens the display (prepare_for_sdl), and again by open_display
/// once it has, over the safety net that SDL puts in place then.
///
/// A connection that breaks ends the program through `end`, with one of the messages above:
/// Xlib cannot go on after it. A protocol error is only recorded: one that says the window is
/// gone (it was destroyed from outside) marks it destroyed (window_destroyed); one that comes
/// while SDL has a handler of its own in place (around a request it expects may fail, and
/// recovers from) is SDL's and is left alone; any other is kept for error() to tell.
void handle_errors(ending end);

/// Before SDL opens the display: the handlers above, and, where DISPLAY names a screen other
/// than the first, SDL told to keep to it.
void prepare_for_sdl(ending end);

/// Remembers the window, so that errors about it are known for what they are, and forgets what
/// was recorded about another; 0 for none.
void watch_window(Display* display, Window window);

/// True once the X server has said that the window no longer exists. Asks the server first
/// when `ask` is true (one round trip): a window destroyed while nothing was drawn in it is
/// only known that way.
bool window_destroyed(bool ask = false);

/// The first protocol error that was not the window's or SDL's, as one line ("the display
/// reported an error: BadAlloc (insufficient resources for operation) (request 72.0, resource
/// 0x...)"); "" while there was none.
const std::string& error();

/// Errors of the MIT-SHM extension's requests (those of major opcode `major`) are the
/// presenter's, which goes on without shared memory once the server refuses it: they are
/// kept apart as a refusal, and error() never tells them.
void take_shared_memory_errors(int major);

/// True once the X server refused a request of MIT-SHM (since take_shared_memory_errors).
bool shared_memory_refused();

/// How many bytes the connection's socket takes now without a write waiting for the X server
/// to read (Xlib's own buffer flushed first): what a present may send at once, so that a
/// server that reads nothing (stopped, or behind a network) never holds the program up.
std::size_t room_to_send(Display* display);

/// Waits at most `ms` milliseconds for the X server to read enough of what was sent that
/// `bytes` more fit (room_to_send); true once they do.
bool wait_for_room(Display* display, std::size_t bytes, int ms);

/// True when the X server answers within `ms` milliseconds: an event sent to the window comes
/// back (the window gone, its error does). A server that is stopped, or stuck, answers nothing;
/// then every request that waits for its answer would wait for ever, and Xlib's closing of the
/// connection is one. Reads what the connection has into Xlib's queue, and takes that event
/// out of it.
bool answers_within(Display* display, Window window, int ms);

/// How long the X server that DISPLAY names has to answer a new connection.
inline constexpr int answer_seconds = 3;

/// What is said when it does not, the detail after "cannot open the X display "NAME": ": "no
/// answer within 3 seconds: ...", with the time above.
std::string no_answer();

/// Whether the X server that DISPLAY names answers a connection within answer_seconds: a stopped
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
