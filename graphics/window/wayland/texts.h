// What the Wayland window says when its connection fails: at opening, the detail that follows
// "cannot open the Wayland display "NAME": " (toplevel.cpp gives the rest of the message);
// later, the whole line of the message that ends the program.
#pragma once

#include <cstdio>
#include <string>

namespace graphics::wayland::texts {

// ---- opening -----------------------------------------------------------------------------

/// Nothing answers at the socket's path (the usual case: no compositor runs there).
inline constexpr const char* not_running = "is a Wayland compositor running there?";

/// The socket is looked for in XDG_RUNTIME_DIR, which is not there to look in.
inline constexpr const char* no_runtime_dir =
    "its socket is looked for in the folder XDG_RUNTIME_DIR names, and XDG_RUNTIME_DIR is not set";
inline constexpr const char* relative_runtime_dir =
    "its socket is looked for in the folder XDG_RUNTIME_DIR names, and XDG_RUNTIME_DIR is not an "
    "absolute path";

/// Something accepted the connection and closed it again before saying anything.
inline constexpr const char* closed_at_once =
    "the connection was closed before any answer: is a Wayland compositor running there?";

/// Something accepted the connection and then said nothing for as long as the connection
/// waits (printf format: the seconds, answer_seconds of connection.h).
inline constexpr const char* no_answer = "no answer within %d seconds: is a Wayland compositor running there?";

/// What came back is not the Wayland protocol.
inline constexpr const char* not_wayland =
    "what answers there does not speak the Wayland protocol: is a Wayland compositor running there?";

/// The compositor lacks an interface the window needs (printf format: the interface's name).
inline constexpr const char* lacks_interface = "the compositor does not offer %s, which the window needs";

/// The window's decorations could not be set up (printf format: libdecor's reason).
inline constexpr const char* decorations_failed = "the window's decorations failed: %s";

// ---- a connection that ends ----------------------------------------------------------------

/// The compositor is gone: it was stopped, or it crashed.
inline constexpr const char* lost = "lost the connection to the display (the Wayland compositor went away)";

/// The compositor ended the connection because of a request it refused (printf format: what
/// it said, as "xdg_wm_base@22: error 4: ...").
inline constexpr const char* protocol_error =
    "the Wayland compositor ended the connection for a protocol error: %s";

/// The connection failed in another way (printf format: the system's reason).
inline constexpr const char* connection_failed =
    "lost the connection to the display (the Wayland connection failed: %s)";

/// The compositor sent something that is not the Wayland protocol.
inline constexpr const char* garbled =
    "lost the connection to the display (the Wayland compositor sent a message that cannot be read)";

}  // namespace graphics::wayland::texts

namespace graphics::wayland {

/// One of the texts above that is a printf format, with `value` for its one conversion.
template <class Value>
std::string formatted(const char* format, Value value) {
  const int length = std::snprintf(nullptr, 0, format, value);
  if (length <= 0) return "";
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value);
  return text;
}

}  // namespace graphics::wayland
