// The connection to a Wayland compositor: opened with a bounded wait for its first answer, the
// globals the window needs bound, and every later read done without blocking, so that the
// only wait of the program stays the key wait's poll. libwayland's own log lines are kept for
// the messages here, never printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/result.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace graphics::wayland {

/// An output (a monitor) as the compositor describes it.
struct output {
  wl_output* proxy = nullptr;
  std::uint32_t name = 0;  // the global's name in the registry
  int scale = 1;           // how many buffer pixels make one surface pixel there
  int width = 0, height = 0;  // its current mode, in pixels; 0 until known
};

/// How long the connection waits for each answer of the compositor while it opens.
inline constexpr int answer_seconds = 3;

/// The connection and the globals bound on it; closed, with all of them, when it goes.
struct connection {
  connection() = default;
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;
  ~connection();

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;  // where the compositor draws decorations
  wl_seat* seat = nullptr;
  std::vector<output> outputs;
  std::function<void()> outputs_changed;      // called when an output's scale or size is known anew
  std::function<void(wl_seat*)> seat_bound;  // called as the seat is bound, before its first event
};

/// The display's name as libwayland takes it: WAYLAND_DISPLAY, or "wayland-0".
std::string display_name();

/// Connects to the compositor and binds its globals, waiting at most answer_seconds for each
/// answer; `c` must stay where it is, for its listeners are handed its address. The reason of a
/// failure is the detail for "cannot open the Wayland display": the compositor is not running,
/// is not a compositor, or lacks what the window needs.
support::result<void> open_connection(connection& c);

/// Waits, at most answer_seconds, until the compositor has answered every request sent so
/// far and its answers are handled; false when the connection failed or nothing answered.
bool round_trip(wl_display* display);

/// Reads what the compositor has sent, without blocking, and handles it; false once the
/// connection has failed.
bool read_and_dispatch(wl_display* display);

/// Sends what is buffered, and returns the descriptor that becomes
/// readable when the compositor sends more.
int descriptor_to_watch(wl_display* display);

/// True once the connection has failed.
bool broken(wl_display* display);

/// The message for a failed connection: the compositor went away, ended it for a protocol
/// error (named as the compositor gave it), or something else.
std::string loss(wl_display* display);

}  // namespace graphics::wayland
