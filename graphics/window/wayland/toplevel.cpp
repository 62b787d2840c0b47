#include "toplevel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <libdecor.h>
#include <wayland-client.h>

#include "buffers.h"
#include "connection.h"
#include "graphics/window/fit.h"
#include "keyboard.h"
#include "texts.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace graphics::wayland {
namespace {

// The window, owned here alone. Its size is kept in surface pixels (the compositor's logical
// pixels); the buffers have `scale` times as many in each direction.
struct window_state {
  connection c;
  const graphics::surface* picture = nullptr;
  wl_surface* surface = nullptr;
  // Decorations drawn by the compositor: the toplevel is the window's own.
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  // Decorations drawn here, by libdecor's plugin, which then owns the toplevel.
  libdecor* decor = nullptr;
  libdecor_frame* frame = nullptr;
  std::string decor_error;  // what libdecor reported, when it failed

  int width = 0, height = 0;                    // the content now
  int floating_width = 0, floating_height = 0;  // the content when neither maximised nor fullscreen
  int pending_width = 0, pending_height = 0;    // from the toplevel's configure, until acknowledged
  bool pending_floating = true;
  int bounds_width = 0, bounds_height = 0;      // where the compositor would have the window fit; 0: not said
  int scale = 1;
  std::vector<wl_output*> entered;  // the outputs the window is on
  bool configured = false, shown = false, closed = false, redraw = false;
  buffers pixels;
  std::string lost;  // the message, once the connection failed
};

window_state w;

// ---- drawing -----------------------------------------------------------------------------

// Hands the picture to the compositor at the window's size and scale; when the compositor
// still holds both buffers, again as soon as it releases one.
void draw() {
  if (!w.shown || !w.configured || w.closed) return;
  wl_buffer* b = w.pixels.draw(w.c.shm, *w.picture, w.width * w.scale, w.height * w.scale);
  w.redraw = b == nullptr;
  if (!b) return;
  wl_surface_set_buffer_scale(w.surface, w.scale);
  wl_surface_attach(w.surface, b, 0, 0);
  if (wl_surface_get_version(w.surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(w.surface, 0, 0, INT32_MAX, INT32_MAX);
  else
    wl_surface_damage(w.surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(w.surface);
  wl_display_flush(w.c.display);
}

// A new size: drawn at once when the window shows, else the acknowledged state committed.
void resized(int width, int height, bool floating) {
  if (width <= 0 || height <= 0) {
    width = w.floating_width;
    height = w.floating_height;
  }
  if (floating) {
    w.floating_width = width;
    w.floating_height = height;
  }
  w.width = width;
  w.height = height;
  w.configured = true;
  if (w.shown)
    draw();
  else
    wl_surface_commit(w.surface);
}

// ---- scale -------------------------------------------------------------------------------

// The largest scale of the outputs the window is on; before it is on any, of all of them.
void rescale() {
  int s = 0;
  for (const output& o : w.c.outputs)
    if (std::find(w.entered.begin(), w.entered.end(), o.proxy) != w.entered.end()) s = std::max(s, o.scale);
  if (s == 0)
    for (const output& o : w.c.outputs) s = std::max(s, o.scale);
  s = std::max(s, 1);
  if (s == w.scale) return;
  w.scale = s;
  draw();
}

void enter(void*, wl_surface*, wl_output* o) {
  w.entered.push_back(o);
  rescale();
}
void leave(void*, wl_surface*, wl_output* o) {
  w.entered.erase(std::remove(w.entered.begin(), w.entered.end(), o), w.entered.end());
  rescale();
}
const wl_surface_listener surface_listener = {enter, leave};

// ---- the window's first size ------------------------------------------------------------

// The room the window has: the bounds the compositor gave the toplevel, else the first
// output's size in surface pixels (panels and the like unknown); empty when neither is known.
box room() {
  if (w.bounds_width > 0 && w.bounds_height > 0) return {0, 0, w.bounds_width, w.bounds_height};
  for (const output& o : w.c.outputs)
    if (o.width > 0 && o.height > 0) return {0, 0, o.width / o.scale, o.height / o.scale};
  return {};
}

// Sizes the window, floating, for the room it has with `decorations` round it: the largest
// whole multiple of the picture that fits, scaled down where not even the picture fits (the
// compositor's placement is its own: a toplevel cannot ask for a place). True when the picture
// fits, so that it can be the window's minimum size.
bool choose_floating_size(frame_extents decorations) {
  const box r = room();
  if (r.w <= 0 || r.h <= 0) {
    w.floating_width = width;
    w.floating_height = height;
    return true;
  }
  const window_place place = place_window(r, decorations);
  w.floating_width = place.window.w;
  w.floating_height = place.window.h;
  return place.picture_fits;
}

// ---- decorations by the compositor -------------------------------------------------------

void toplevel_configure(void*, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
  w.pending_width = width;
  w.pending_height = height;
  w.pending_floating = true;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
    if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN)
      w.pending_floating = false;
}
void toplevel_close(void*, xdg_toplevel*) { w.closed = true; }
void toplevel_bounds(void*, xdg_toplevel*, std::int32_t bounds_w, std::int32_t bounds_h) {
  w.bounds_width = bounds_w;
  w.bounds_height = bounds_h;
}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close, toplevel_bounds,
                                                 toplevel_capabilities};

void surface_configure(void*, xdg_surface* s, std::uint32_t serial) {
  // The bounds come before the first configure, where the compositor sends them; its own
  // decorations lie outside the window.
  if (!w.configured) {
    const bool fits = choose_floating_size({});
    xdg_toplevel_set_min_size(w.toplevel, fits ? width : 0, fits ? height : 0);
  }
  xdg_surface_ack_configure(s, serial);
  resized(w.pending_width, w.pending_height, w.pending_floating);
}
const xdg_surface_listener xdg_listener = {surface_configure};

// The compositor's answer to the mode asked for; the window takes what it gets.
void decoration_configure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
const zxdg_toplevel_decoration_v1_listener decoration_listener = {decoration_configure};

void make_toplevel() {
  w.xdg = xdg_wm_base_get_xdg_surface(w.c.wm_base, w.surface);
  xdg_surface_add_listener(w.xdg, &xdg_listener, nullptr);
  w.toplevel = xdg_surface_get_toplevel(w.xdg);
  xdg_toplevel_add_listener(w.toplevel, &toplevel_listener, nullptr);
  xdg_toplevel_set_app_id(w.toplevel, "plomet");
  xdg_toplevel_set_title(w.toplevel, "plomet");
  w.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(w.c.decorations, w.toplevel);
  zxdg_toplevel_decoration_v1_add_listener(w.decoration, &decoration_listener, nullptr);
  zxdg_toplevel_decoration_v1_set_mode(w.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  wl_surface_commit(w.surface);
}

// ---- decorations drawn here --------------------------------------------------------------

void decor_failed(libdecor*, libdecor_error, const char* message) {
  w.decor_error = message ? message : "libdecor gave no reason";
}
libdecor_interface decor_interface = {decor_failed, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

void commit_content(libdecor_frame* frame, int cw, int ch, libdecor_configuration* configuration) {
  libdecor_state* state = libdecor_state_new(cw, ch);
  libdecor_frame_commit(frame, state, configuration);
  libdecor_state_free(state);
}

void frame_configure(libdecor_frame* frame, libdecor_configuration* configuration, void*) {
  const bool first = !w.configured;
  int cw = 0, ch = 0;
  const bool given = libdecor_configuration_get_content_size(configuration, frame, &cw, &ch);
  if (!given) {
    cw = w.floating_width;
    ch = w.floating_height;
  }
  commit_content(frame, cw, ch, configuration);
  int want_w = cw, want_h = ch;
  if (first) {
    // Only now that a state is committed does libdecor know its decorations: the content's
    // offset in the frame is the title bar above it (and borders as wide as its left one).
    int left = 0, top = 0;
    libdecor_frame_translate_coordinate(frame, 0, 0, &left, &top);
    const bool fits = choose_floating_size({left, left, top, left});
    libdecor_frame_set_min_content_size(frame, fits ? width : 0, fits ? height : 0);
    if (!given) {
      want_w = w.floating_width;
      want_h = w.floating_height;
    }
  }
  // libdecor 0.1.1 works the content size out with the decorations of the state the window
  // leaves, not of the one it enters: from fullscreen to maximised it leaves out the title
  // bar, adds it to the geometry it sets, and the compositor ends the connection for a
  // geometry that does not match; into fullscreen the content falls short of the output by
  // the title bar. Asked again after the commit, it knows the new state: the right size.
  int fixed_w = 0, fixed_h = 0;
  if (given && libdecor_configuration_get_content_size(configuration, frame, &fixed_w, &fixed_h)) {
    want_w = fixed_w;
    want_h = fixed_h;
  }
  // The size the window takes, committed before the surface is; the first time also its
  // minimum size.
  if (want_w != cw || want_h != ch || first) {
    cw = want_w;
    ch = want_h;
    commit_content(frame, cw, ch, nullptr);
  }
  resized(cw, ch, libdecor_frame_is_floating(frame));
}
void frame_close(libdecor_frame*, void*) { w.closed = true; }
void frame_commit(libdecor_frame*, void*) { wl_surface_commit(w.surface); }
void frame_dismiss_popup(libdecor_frame*, const char*, void*) {}
libdecor_frame_interface frame_interface = {frame_configure, frame_close, frame_commit, frame_dismiss_popup,
                                            {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

support::result<void> make_frame() {
  w.decor = libdecor_new(w.c.display, &decor_interface);
  if (w.decor) w.frame = libdecor_decorate(w.decor, w.surface, &frame_interface, nullptr);
  if (!w.frame) return support::failed(formatted(texts::decorations_failed, w.decor_error.empty() ? "libdecor could not start" : w.decor_error.c_str()));
  libdecor_frame_set_app_id(w.frame, "plomet");
  libdecor_frame_set_title(w.frame, "plomet");
  libdecor_frame_map(w.frame);
  return {};
}

}  // namespace

support::result<void> open(const surface& picture) {
  w.c.seat_bound = listen_to_keyboard;
  w.c.outputs_changed = rescale;
  support::result<void> connected = open_connection(w.c);
  if (!connected) {
    close();
    return connected;
  }
  w.picture = &picture;
  rescale();
  choose_floating_size({});  // until the compositor has said more
  w.surface = wl_compositor_create_surface(w.c.compositor);
  wl_surface_add_listener(w.surface, &surface_listener, nullptr);
  if (w.c.decorations) {
    make_toplevel();
  } else if (support::result<void> framed = make_frame(); !framed) {
    close();
    return framed;
  }
  // The first configure, which the window needs before it can show anything. libdecor asks
  // for it only after an answer of its own.
  for (int i = 0; i < 3 && !w.configured; ++i)
    if (!round_trip(w.c.display)) break;
  if (!w.decor_error.empty() || !w.configured) {
    std::string why = !w.decor_error.empty() ? formatted(texts::decorations_failed, w.decor_error.c_str())
                      : failed(w.c.display)  ? loss(w.c.display)
                                             : texts::no_answer;
    close();
    return support::failed(why);
  }
  return {};
}

void show() {
  if (!w.surface) return;
  w.shown = true;
  draw();
}

void set_title(const char* title) {
  if (w.frame) libdecor_frame_set_title(w.frame, title);
  if (w.toplevel) xdg_toplevel_set_title(w.toplevel, title);
}

void present() { draw(); }

support::key_news take_events() {
  if (!w.surface) return support::key_news::nothing;
  const bool read = read_and_dispatch(w.c.display);
  if (read && w.redraw) draw();  // returns at once while the compositor still holds both buffers
  if (!read || failed(w.c.display)) {
    w.lost = loss(w.c.display);
    return support::key_news::lost;
  }
  if (!w.decor_error.empty()) {
    w.lost = formatted(texts::decorations_failed, w.decor_error.c_str());
    return support::key_news::lost;
  }
  if (w.closed) return support::key_news::closed;
  if (take_key_press()) return support::key_news::key;
  return support::key_news::nothing;
}

int descriptor() { return w.c.display ? descriptor_to_watch(w.c.display) : -1; }

const char* lost_message() { return w.lost.empty() ? texts::lost : w.lost.c_str(); }

void close() {
  stop_listening();
  w.pixels.release_all();
  if (w.frame) libdecor_frame_unref(w.frame);
  if (w.decor) libdecor_unref(w.decor);
  if (w.decoration) zxdg_toplevel_decoration_v1_destroy(w.decoration);
  if (w.toplevel) xdg_toplevel_destroy(w.toplevel);
  if (w.xdg) xdg_surface_destroy(w.xdg);
  if (w.surface) wl_surface_destroy(w.surface);
  close_connection(w.c);
  w.frame = nullptr;
  w.decor = nullptr;
  w.decoration = nullptr;
  w.toplevel = nullptr;
  w.xdg = nullptr;
  w.surface = nullptr;
  w.picture = nullptr;
  w.entered.clear();
  w.configured = w.shown = w.closed = w.redraw = false;
  w.bounds_width = w.bounds_height = 0;
  w.decor_error.clear();
  w.scale = 1;
}

}  // namespace graphics::wayland
