/*
 * Opens the connection to the compositor in two bounded waits, binds the globals it announces, and
 * afterwards reads events without blocking. open_connection sits in wait_for_answer, which drives
 * read_and_dispatch until a sync comes back; dispatching is what runs the listeners, and these
 * fill the connection they were handed as data. The connection's callbacks must therefore be set
 * before opening if they are to hear the first events. When a read fails, refusal and loss make a
 * message from libwayland's error and the last line it logged.
 */
#include "connection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <wayland-client.h>

#include "texts.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace graphics::wayland {
namespace {

// ---- libwayland's log --------------------------------------------------------------------

// The last line libwayland logged: for a protocol error, what the compositor said.
char last_logged[512];

void keep_log_line(const char* format, va_list args) {
  std::vsnprintf(last_logged, sizeof last_logged, format, args);
  // The line is put inside a longer message, so it is cut at its newline; text too long for the
  // buffer already ended after 511 characters.
  last_logged[std::strcspn(last_logged, "\n")] = '\0';
}

// For a connection that failed with EPROTO: what the compositor said in ending it, as
// "the Wayland compositor ended the connection for a protocol error: xdg_wm_base@22: error 4:
// ...", or "" when the compositor said nothing (libwayland could not read what came).
std::string refusal(wl_display* display) {
  const wl_interface* interface = nullptr;
  std::uint32_t id = 0;
  const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
  if (!interface) return "";
  // libwayland logged the compositor's words with the object and the code.
  const std::string object = std::string(interface->name) + "@" + std::to_string(id) + ": error ";
  // The logged line is used only if it starts with this very object, as in "xdg_wm_base@22: error
  // ", for the last line logged may be about something else. Otherwise the code stands in for the
  // words: "xdg_wm_base@22: error 4".
  const std::string said = std::strncmp(last_logged, object.c_str(), object.size()) == 0
                               ? std::string(last_logged)
                               : object + std::to_string(code);
  return formatted(texts::protocol_error, said.c_str());
}

// ---- globals -----------------------------------------------------------------------------

void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wm_base_listener = {ping};

// Outputs are looked up by proxy because the vector may move its elements as outputs come and go,
// so a pointer to one could not serve as listener data.
output* output_of(connection& c, wl_output* proxy) {
  for (output& o : c.outputs)
    if (o.proxy == proxy) return &o;
  return nullptr;
}

void output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {}
void output_mode(void* data, wl_output* proxy, std::uint32_t flags, std::int32_t w, std::int32_t h,
                 std::int32_t) {
  output* o = output_of(*static_cast<connection*>(data), proxy);
  // A compositor may also list modes that are not in use; only the current one gives the size.
  if (o && (flags & WL_OUTPUT_MODE_CURRENT)) {
    o->width = w;
    o->height = h;
  }
}
// Done closes a batch of output events, so the callback runs with size and scale both in place,
// not between them.
void output_done(void* data, wl_output*) {
  auto* c = static_cast<connection*>(data);
  if (c->outputs_changed) c->outputs_changed();
}
void output_scale(void* data, wl_output* proxy, std::int32_t factor) {
  output* o = output_of(*static_cast<connection*>(data), proxy);
  if (o) o->scale = std::max(1, static_cast<int>(factor));
}
void output_text(void*, wl_output*, const char*) {}
const wl_output_listener output_listener = {output_geometry, output_mode, output_done, output_scale,
                                            output_text, output_text};

template <class T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
  // Binding a higher version than the compositor offers is a protocol error, so the lower of the
  // two is taken: with 5 wanted, an offer of 9 gives 5 and an offer of 3 gives 3.
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  auto& c = *static_cast<connection*>(data);
  const std::string_view i = interface;
  if (i == wl_compositor_interface.name && !c.compositor) {
    // A version below 3 leaves the pointer null, which open_connection then reports as a missing
    // interface.
    if (version >= 3) c.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name && !c.shm) {
    c.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (i == xdg_wm_base_interface.name && !c.wm_base) {
    // Version 4 tells a new toplevel the bounds it should fit (configure_bounds).
    c.wm_base = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 4);
    xdg_wm_base_add_listener(c.wm_base, &wm_base_listener, nullptr);
  } else if (i == zxdg_decoration_manager_v1_interface.name && !c.decorations) {
    c.decorations = bind<zxdg_decoration_manager_v1>(registry, name, zxdg_decoration_manager_v1_interface, version, 1);
  } else if (i == wl_seat_interface.name && !c.seat) {
    c.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
    // The seat's events can be dispatched only after this handler returns, so a listener added in
    // the callback misses none.
    if (c.seat_bound) c.seat_bound(c.seat);
  } else if (i == wl_output_interface.name && version >= 2) {
    output o;
    o.name = name;
    o.proxy = bind<wl_output>(registry, name, wl_output_interface, version, 2);
    c.outputs.push_back(o);
    wl_output_add_listener(o.proxy, &output_listener, &c);
  }
}

void global_remove(void* data, wl_registry*, std::uint32_t name) {
  auto& c = *static_cast<connection*>(data);
  auto gone = std::find_if(c.outputs.begin(), c.outputs.end(), [&](const output& o) { return o.name == name; });
  if (gone == c.outputs.end()) return;
  wl_output_destroy(gone->proxy);
  c.outputs.erase(gone);
  if (c.outputs_changed) c.outputs_changed();
}

const wl_registry_listener registry_listener = {global, global_remove};

// ---- waiting for an answer ---------------------------------------------------------------

void done(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener sync_listener = {done};

enum class answer { came, broken, none };

// Sends a sync and handles what comes in until its answer, at most answer_seconds.
answer wait_for_answer(wl_display* display) {
  bool answered = false;
  wl_callback* sync = wl_display_sync(display);
  if (!sync) return answer::broken;
  // The callback writes to a local variable, so every way out of the loop must reach the destroy
  // below before this function returns.
  wl_callback_add_listener(sync, &sync_listener, &answered);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(answer_seconds);
  answer a = answer::came;
  for (;;) {
    // Reading comes before the deadline check, so an answer already in the socket counts even when
    // the time is up.
    if (!read_and_dispatch(display)) {
      a = answer::broken;
      break;
    }
    if (answered) break;
    // Worked out anew each time round, so other events and interrupted polls do not extend the
    // wait. It is rounded down to whole milliseconds: 0.4 ms left counts as 0 and ends it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      a = answer::none;
      break;
    }
    // descriptor_to_watch flushes first; an unsent sync would get no answer, and the poll would
    // sleep out its time.
    pollfd p{descriptor_to_watch(display), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      a = answer::broken;
      break;
    }
  }
  // An answer that comes after this is dropped with the callback.
  wl_callback_destroy(sync);
  return a;
}

}  // namespace

std::string display_name() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name ? name : "wayland-0";
}

support::result<void> open_connection(connection& c) {
  wl_log_set_handler_client(keep_log_line);
  // libwayland finds a relative name in XDG_RUNTIME_DIR, and without it says only that the
  // variable is invalid, on standard error.
  if (display_name()[0] != '/') {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) return support::failed(texts::no_runtime_dir);
    if (dir[0] != '/') return support::failed(texts::relative_runtime_dir);
  }
  c.display = wl_display_connect(nullptr);
  if (!c.display) return support::failed(texts::not_running);
  c.registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(c.registry, &registry_listener, &c);
  // The registry's globals, then the first events of those bound (the outputs' scale).
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass has its own limit, so the two together may wait about 2 x 3 = 6 seconds. The
    // second is needed because the binds are made only while the first handles the globals.
    switch (wait_for_answer(c.display)) {
      case answer::came: break;
      case answer::none: return support::failed(formatted(texts::no_answer, answer_seconds));
      case answer::broken: {
        // A closed socket has its own message, and EPROTO may carry the compositor's words; any
        // other error, or an EPROTO without words, gets texts::not_wayland.
        const int error = wl_display_get_error(c.display);
        if (error == EPIPE || error == ECONNRESET) return support::failed(texts::closed_at_once);
        const std::string refused = error == EPROTO ? refusal(c.display) : "";
        return support::failed(refused.empty() ? std::string(texts::not_wayland) : refused);
      }
    }
  }
  // These three are required; the seat, the decorations and the outputs may be absent without
  // failing the opening.
  if (!c.compositor) return support::failed(formatted(texts::lacks_interface, "wl_compositor (version 3)"));
  if (!c.shm) return support::failed(formatted(texts::lacks_interface, "wl_shm"));
  if (!c.wm_base) return support::failed(formatted(texts::lacks_interface, "xdg_wm_base"));
  return {};
}

bool round_trip(wl_display* display) { return wait_for_answer(display) == answer::came; }

bool read_and_dispatch(wl_display* display) {
  // A read can be prepared only while no events are queued, so those are handled first, until the
  // queue is empty.
  while (wl_display_prepare_read(display) != 0)
    if (wl_display_dispatch_pending(display) < 0) return false;
  pollfd p{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    // A hang-up is read as the end of the connection, which sets its error.
    if (wl_display_read_events(display) < 0) return false;
  } else {
    // A prepared read must end in a read or a cancel; left open, it would hold up a read by
    // another thread.
    wl_display_cancel_read(display);
  }
  return wl_display_dispatch_pending(display) >= 0;
}

int descriptor_to_watch(wl_display* display) {
  wl_display_flush(display);
  return wl_display_get_fd(display);
}

bool broken(wl_display* display) { return wl_display_get_error(display) != 0; }

std::string loss(wl_display* display) {
  const int error = wl_display_get_error(display);
  if (error == EPIPE || error == ECONNRESET) return texts::lost;
  if (error != EPROTO) return formatted(texts::connection_failed, std::strerror(error));
  const std::string refused = refusal(display);
  return refused.empty() ? std::string(texts::garbled) : refused;
}

connection::~connection() {
  // Without a display nothing was bound. Otherwise the proxies go first, since they belong to the
  // display that disconnecting frees.
  if (!display) return;
  for (output& o : outputs) wl_output_destroy(o.proxy);
  if (seat) wl_seat_destroy(seat);
  if (decorations) zxdg_decoration_manager_v1_destroy(decorations);
  if (wm_base) xdg_wm_base_destroy(wm_base);
  if (shm) wl_shm_destroy(shm);
  if (compositor) wl_compositor_destroy(compositor);
  if (registry) wl_registry_destroy(registry);
  wl_display_disconnect(display);
}

}  // namespace graphics::wayland
